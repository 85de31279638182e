/*
 * Checks how values are written into record fields and read back out: text, numbers, flags,
 * addresses, tags, dates, binary data, number lists and masked text. Writers run against a small
 * record whose full text is compared; readers get a value text directly, many of them with a
 * default that stands in when the text is null or cannot be read. Some buffers are short or
 * guarded, so that the tests also pin down where writing stops.
 */
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldTime.h"
#include "net/lib/TagFieldValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TagFieldValues, WritersEncodeEachKind)
{
    char record[256];
    struct Case
    {
        const char *Expected;
        int (*Write)(char *record, int capacity);
    };
    // Flag characters start at '@' for bit 0, so 'Z' is bit 26, and '0' to '3' carry bits 27 to
    // 30; bit 31 has no character, which is why 0x80000003 gives @A. Both tag values give ABC: the
    // blank at the end of one and the zero byte at the front of the other are left out.
    const Case cases[] = {
        {"S=\"a b%25%3d\"\n", [](char *r, int n) { return TagFieldSetString(r, n, "S", "a b%="); }},
        {"S=x%0a%22%3a%5e%7f\n", [](char *r, int n) { return TagFieldSetString(r, n, "S", "x\n\":^\x7f"); }},
        {"S=\n", [](char *r, int n) { return TagFieldSetString(r, n, "S", ""); }},
        {"I=-2147483648\n", [](char *r, int n) { return TagFieldSetInt(r, n, "I", INT32_MIN); }},
        {"I=0\n", [](char *r, int n) { return TagFieldSetInt(r, n, "I", 0); }},
        {"F=@A\n", [](char *r, int n) { return TagFieldSetFlags(r, n, "F", 0x80000003u); }},
        {"F=Z03\n", [](char *r, int n) { return TagFieldSetFlags(r, n, "F", (1u << 26) | (1u << 27) | (1u << 30)); }},
        {"AD=10.0.0.1\n", [](char *r, int n) { return TagFieldSetAddress(r, n, "AD", 0x0A000001u); }},
        {"T=ABC\n", [](char *r, int n) { return TagFieldSetTag(r, n, "T", 0x41424320u); }},
        {"T=ABC\n", [](char *r, int n) { return TagFieldSetTag(r, n, "T", 0x00414243u); }},
        {"D=2004.10.5 7:03:09\n", [](char *r, int n) { return TagFieldSetDate(r, n, "D", 1096959789u); }},
        {"B=$00ff10\n", [](char *r, int n) { return TagFieldSetBinary(r, n, "B", "\x00\xff\x10", 3); }},
        {"42\n", [](char *r, int n) { return TagFieldSetInt(r, n, nullptr, 42); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Expected);
        std::strcpy(record, "OLD=1\n");
        // The null name replaces the whole record, so that case keeps the old field in place to
        // show it being overwritten.
        if (std::strcmp(c.Expected, "42\n") != 0) TagFieldDelete(record, "OLD");
        EXPECT_GT(c.Write(record, sizeof(record)), 0);
        EXPECT_STREQ(record, c.Expected);
    }
    // A text that does not fit its work area or the record fails and leaves the record.
    std::string huge(5000, 'x');
    std::strcpy(record, "A=1\n");
    EXPECT_EQ(TagFieldSetString(record, sizeof(record), "S", huge.c_str()), -1);
    EXPECT_EQ(TagFieldSetInt(record, 8, "LONG", 1234), -1);
    EXPECT_STREQ(record, "A=1\n");
    EXPECT_EQ(TagFieldSetString(record, sizeof(record), "A", nullptr), 0);
    EXPECT_STREQ(record, "");
}

TEST(TagFieldValues, NumberFlagAddressAndTagReaders)
{
    EXPECT_EQ(TagFieldGetInt("-12x", 5), -12);
    EXPECT_EQ(TagFieldGetInt("+7", 5), 7);
    // A text that does not start with a number gives 0, not the default; the default is for null.
    EXPECT_EQ(TagFieldGetInt(" 7", 5), 0);
    EXPECT_EQ(TagFieldGetInt(nullptr, 5), 5);
    EXPECT_EQ(TagFieldGetFlags("@a3", 9), (1u << 0) | (1u << 1) | (1u << 30));
    EXPECT_EQ(TagFieldGetFlags("", 9), 0u);
    EXPECT_EQ(TagFieldGetFlags(nullptr, 9), 9u);
    EXPECT_EQ(TagFieldGetAddress("10.0.0.1", 0), 0x0A000001u);
    // Each part shifts the earlier ones by eight bits and missing parts are not filled in: 10.1 is
    // 10 * 256 + 1 = 2561.
    EXPECT_EQ(TagFieldGetAddress("10.1", 0), 10u * 256 + 1);
    EXPECT_EQ(TagFieldGetTag("PING", 0), 0x50494E47u);
    // Short tags sit in the low bytes with blanks above them.
    EXPECT_EQ(TagFieldGetTag("P", 0), 0x20202050u);
    EXPECT_EQ(TagFieldGetTag("AB", 0), 0x20204142u);
    EXPECT_EQ(TagFieldGetTag(" P", 77), 77u);
}

TEST(TagFieldValues, DatesReadEveryFormAndFallBackToTheDefault)
{
    struct Case
    {
        const char *Text;
        uint32_t Expected;
    };
    const Case cases[] = {
        {"2004.10.5 7:03:09", 1096959789u},
        {"2004.2.30 0:00:00", 1234u},  // no such day
        {"0", 1234u},
        {"$4000", 16384u},
        {"1096959789\n", 1096959789u},
        {"1969.1.1 0:00:00", 1234u},
        {"2000.2.29 23:59:59", 951868799u},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TagFieldGetDate(c.Text, 1234u), c.Expected);
    }
    BrokenDownTime t;
    // The largest 32-bit time falls in 2106, so seconds must be handled as unsigned; a signed
    // count would go negative in 2038.
    TagFieldTimeBreakDown(0xFFFFFFFFu, &t);
    EXPECT_EQ(t.Year + 1900, 2106);
    EXPECT_EQ(TagFieldTimeSeconds(&t), 0xFFFFFFFFu);
}

TEST(TagFieldValues, TextItemAndBinaryReaders)
{
    char out[32];
    EXPECT_EQ(TagFieldGetString("\"a b\"\n", out, sizeof(out), nullptr), 3);
    EXPECT_STREQ(out, "a b");
    EXPECT_EQ(TagFieldGetString("%25%%x%4", out, sizeof(out), nullptr), 5);
    EXPECT_STREQ(out, "%%x%4");
    // %25 and %% each give one percent sign, and a null output buffer only asks for the length.
    EXPECT_EQ(TagFieldGetString("%25%%", nullptr, 0, nullptr), 2);
    EXPECT_EQ(TagFieldGetString("abcdef", out, 4, nullptr), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(TagFieldGetString("abc", out, 0, nullptr), -1);
    EXPECT_EQ(TagFieldGetString(nullptr, out, sizeof(out), "dflt"), 4);
    EXPECT_STREQ(out, "dflt");
    EXPECT_EQ(TagFieldGetString(nullptr, out, sizeof(out), nullptr), -1);
    // "Hi" packed seven bits a character: 0x48 0x69 -> 0xC8 0xD2 0x81.
    EXPECT_EQ(TagFieldGetString("^\xC8\xD2\x81", out, sizeof(out), nullptr), 2);
    // The low seven bits come first: C8 gives 48; D2 gives 52, whose lowest bit is the top bit of
    // H and whose other six are the low bits of i; 81 adds the rest of i.
    EXPECT_STREQ(out, "Hi");

    EXPECT_EQ(TagFieldGetItem("A1,B2,C3", out, sizeof(out), "D", 1, ','), 2);
    EXPECT_STREQ(out, "B2");
    EXPECT_EQ(TagFieldGetItem("A1,B2,C3", out, sizeof(out), "D", 3, ','), 1);
    EXPECT_STREQ(out, "D");

    unsigned char bytes[4];
    // The odd digit at the end makes no byte.
    EXPECT_EQ(TagFieldGetBinary("$00fF1", bytes, sizeof(bytes)), 2);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(TagFieldGetBinary("$00ff10", nullptr, 0), 3);
    EXPECT_EQ(TagFieldGetBinary("00", bytes, sizeof(bytes)), -1);
    EXPECT_EQ(TagFieldGetBinary("$0102030405", bytes, sizeof(bytes)), 4);
}

TEST(TagFieldValues, UnpackFillsNumberListsAndStopsAtTheSize)
{
    struct Case
    {
        const char *List;
        int32_t Expected[4];
    };
    const Case cases[] = {
        {"a,ff,-1", {10, 255, -1, 0}},
        {"0000000a,0000000b", {10, 0, 11, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.List);
        // The sevens show that entries the list lacks are zeroed. Eight digits end a number by
        // themselves, so the comma after 0000000a reads as an empty number: 10, 0, 11, 0.
        int32_t out[5] = {7, 7, 7, 7, 99};
        EXPECT_EQ(TagFieldUnpack(c.List, out, 16, "l*"), 16);
        EXPECT_EQ(std::memcmp(out, c.Expected, 16), 0);
        EXPECT_EQ(out[4], 99);  // nothing past the size
    }
    unsigned char mixed[8] = {};
    // b takes the digits 12, w takes abcd and stores CD before AB, and the text starts at offset
    // 5.
    EXPECT_EQ(TagFieldUnpack("12abcdab", mixed, 8, "#x=bw2a3s"), 8);
    EXPECT_EQ(mixed[0], 0x12);
    EXPECT_EQ(mixed[1], 0xCD);
    EXPECT_EQ(mixed[2], 0xAB);
    EXPECT_STREQ((const char *)mixed + 5, "ab");
    EXPECT_EQ(TagFieldUnpack("1,2", nullptr, -1, "0a*"), 0);  // a repeat that moves nothing ends
}

TEST(TagFieldValues, MaskedTextsRunTheirByteThroughTheKeyAndRefuseWhatDoesNotFit)
{
    struct Case
    {
        const char *Key;
        const char *Text;
        const char *Field;
    };
    // 'A' ^ 0 = 41, rotated 0a, ^ 'a' = 6b; 'B' ^ 6b = 29, rotated 49, ^ 'b' = 2b.
    const Case cases[] = {{"ab", "AB", "PASS=$6b2b\n"}, {"ab", "", "PASS=$\n"}, {"a", "AA", "PASS=$6b30\n"}};
    // With the one-letter key, 'a' serves twice: 'A' ^ 6b = 2a, rotated left by three bits 51, ^
    // 'a' = 30.
    for (const Case &c : cases)
    {
        char record[64] = "";
        ASSERT_GT(TagFieldSetMasked(record, sizeof(record), "PASS", c.Key, c.Text), 0) << c.Text;
        EXPECT_STREQ(record, c.Field);
    }
    char withDefault[64] = "", withOther[64] = "";
    TagFieldSetMasked(withDefault, sizeof(withDefault), "PASS", nullptr, "AB");
    TagFieldSetMasked(withOther, sizeof(withOther), "PASS", "", "AB");
    EXPECT_STREQ(withDefault, withOther);

    const std::string tooLong(4300, 'x');
    char record[16] = "K=1";
    EXPECT_EQ(TagFieldSetMasked(record, sizeof(record), "PASS", "ab", tooLong.c_str()), -1);
    EXPECT_STREQ(record, "K=1");
}
