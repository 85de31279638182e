/*
 * Pins the string hashes and the CRC to exact values, since a changed result would no longer match
 * hashes stored or compared elsewhere. The string hash starts at 0xFFFFFFFF and takes hash * 33 +
 * byte, modulo 2 to the power 32.
 */
#include "base/StringHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StringHash, KnownValues)
{
    EXPECT_EQ(bStringHash(""), 0xFFFFFFFFu);
    // 0xFFFFFFFF * 33 wraps to -33, and -33 + 65 = 32, which is 0x20.
    EXPECT_EQ(bStringHash("A"), 0x00000020u);
    EXPECT_EQ(bStringHash("abc"), 0x00011D45u);
    EXPECT_NE(bStringHash("abc"), bStringHash("ABC"));
    // Bytes above 0x7F count as 128..255.
    EXPECT_EQ(bStringHash("\xFF"), 0xFFFFFFFFu * 33u + 255u);
}

TEST(StringHash, AppendContinuesTheHash)
{
    EXPECT_EQ(bStringHashAppend("_t", bStringHash("WHEEL")), bStringHash("WHEEL_t"));
    EXPECT_EQ(bStringHashAppend("", 1234u), 1234u);
}

TEST(StringHash, UpperFoldsLettersOnly)
{
    EXPECT_EQ(FEHashUpper("Main_Menu"), bStringHash("MAIN_MENU"));
    // The brackets and braces sit just past Z and z, so a range check that is off by one would
    // change them.
    EXPECT_EQ(FEHashUpper("a{[}"), bStringHash("A{[}"));
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
}

TEST(StringHash, Crc32MatchesCksum)
{
    // Values printed by the POSIX cksum tool for the same bytes.
    struct Case
    {
        const char *text;
        uint32_t cksum;
    } cases[] = {
        {"abc", 1219131554u},
        {"123456789", 930766865u},
        {"The quick brown fox jumps over the lazy dog", 2074844392u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bCrc32(c.text, (int)std::strlen(c.text), 0), c.cksum) << c.text;
    EXPECT_EQ(bCrc32("abc", 0, 0), 0xFFFFFFFFu);
    // A negative length counts as empty, leaving just the complement of the starting value.
    EXPECT_EQ(bCrc32("abc", -5, 0x12345678u), ~0x12345678u);
    EXPECT_NE(bCrc32("abc", 3, 1), bCrc32("abc", 3, 0));
}

} // namespace
