/*
 * Pins down the edge cases of the base string routines: null input, missing terminators, case
 * folding, signed characters and the limits of number parsing. The tests share no state and can
 * run in any order, each working on literals or local buffers. The pointer probe also takes a
 * block from the memory pool and hands it back itself.
 */
#include "base/MemoryPool.h"
#include "base/bString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

TEST(bString, CopiesAndLengths)
{
    EXPECT_EQ(bStrLen(nullptr), 0);
    EXPECT_EQ(bStrLen("abcd"), 4);
    char buffer[16];
    // The fill makes an untouched byte show as 'z', so the checks can tell it from a written
    // terminator.
    std::memset(buffer, 'z', sizeof(buffer));
    bStrNCpy(buffer, "abc", 3);
    EXPECT_EQ(std::memcmp(buffer, "abcz", 4), 0) << "n equal to the length leaves no terminator";
    bStrNCpy(buffer, "ab", 8);
    EXPECT_EQ(std::memcmp(buffer, "ab\0z", 4), 0) << "no padding after the terminator";
    bStrCpy(buffer, "head");
    bStrCat(buffer, buffer, "tail");
    EXPECT_STREQ(buffer, "headtail");
    bStrCat(buffer, "x", "y");
    EXPECT_STREQ(buffer, "xy");
    // The size counts the terminator: 16 leaves room for 15 characters and the zero, exactly
    // filling the buffer.
    EXPECT_STREQ(bSafeStrCpy(buffer, "0123456789abcdefXYZ", 16), "0123456789abcde");
}

TEST(bString, Compares)
{
    EXPECT_EQ(bStrCompare("abc", "abc"), 0);
    EXPECT_LT(bStrCompare("abc", "abd"), 0);
    EXPECT_GT(bStrCompare("abcd", "abc"), 0);
    EXPECT_LT(bStrCompare("\x80", "a"), 0) << "characters compare as signed";
    EXPECT_NE(bStrCompare("abc", "ABC"), 0);
    EXPECT_EQ(bStrICmp("abc", "ABC"), 0);
    // '[' (0x5B) and '{' (0x7B) differ by 0x20, just as 'A' and 'a' do, so folding must be limited
    // to letters.
    EXPECT_NE(bStrICmp("[", "{"), 0);
    EXPECT_EQ(bStrNCmp("abcdef", "abcxyz", 3), 0);
    EXPECT_NE(bStrNCmp("abcdef", "abcxyz", 4), 0);
    EXPECT_EQ(bStrNCmp("ab", "ab", 10), 0);
    EXPECT_NE(bStrNICmp("ABcdef", "abCXyz", 4), 0);
    EXPECT_EQ(bStrNICmp("ABcdef", "abCDyz", 4), 0);
    EXPECT_NE(bStrNICmp("ab", "abc", 3), 0);
}

TEST(bString, SearchAndCase)
{
    const char *s = "path/file";
    EXPECT_EQ(bStrChr(s, '/'), s + 4);
    EXPECT_EQ(bStrChr(s, 0), s + 9);
    EXPECT_EQ(bStrChr(s, 'q'), nullptr);
    EXPECT_EQ(bStrChr(nullptr, 'a'), nullptr);
    char buffer[] = "Mixed_case{1}";
    EXPECT_EQ(bStrUpr(buffer), buffer + 13);
    EXPECT_STREQ(buffer, "MIXED_CASE{1}");
}

TEST(bString, AtoI)
{
    struct Case
    {
        const char *text;
        int32_t value;
    } cases[] = {
        {"0x10", 16}, {"0X10", 0}, {"0x1g", 1}, {"0xFFffFFff", -1}, {"-12ab", -12}, {"+7", 7},
        {" 5", 0},    {"", 0},     {"4294967297", 1},
    };
    // Parsing stops at the first character that doesn't fit, so "0X10" ends at the capital X with
    // 0. 4294967297 is 2^32 + 1 and wraps to 1.
    for (const Case &c : cases)
        EXPECT_EQ(bAtoI(c.text), c.value) << c.text;
}

TEST(bString, AtoF)
{
    uint32_t bits;
    float half = bAtoF("0.5");
    std::memcpy(&bits, &half, 4);
    // 0.5 is exactly 0x3F000000, so the expected bits are the next float up.
    EXPECT_EQ(bits, 0x3F000001u) << "a non-zero fraction is nudged up one unit";
    EXPECT_EQ(bAtoF("2"), 2.0f);
    EXPECT_EQ(bAtoF("-2"), -2.0f);
    EXPECT_FLOAT_EQ(bAtoF("1e-2"), 0.01f);
    EXPECT_FLOAT_EQ(bAtoF("-1.5E2"), -150.0f);
    EXPECT_EQ(bAtoF("x"), 0.0f);
    // Exponents far out of range end at once in infinity or zero.
    EXPECT_EQ(bAtoF("1e2000000000"), HUGE_VALF);
    EXPECT_EQ(bAtoF("1e-2000000000"), 0.0f);
}

TEST(bString, Wide)
{
    wchar16 wide[8];
    bStrCpyToWide(wide, "A\xE9");
    EXPECT_EQ(wide[0], 0x41);
    EXPECT_EQ(wide[1], 0xFFE9) << "bytes widen with their sign";
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(bWideStrLen(wide), 2);
    EXPECT_EQ(bWideStrLen(nullptr), 0);
}

TEST(bString, PointerProbe)
{
    int local = 0;
    EXPECT_TRUE(bIsPointerAccessible(&local));
    EXPECT_FALSE(bIsPointerAccessible(nullptr));
    EXPECT_FALSE(bIsPointerAccessible((void *)16));
    void *block = bMalloc(64, 0);
    EXPECT_TRUE(bIsPointerAccessible(block));
    bFree(block);
}

} // namespace
