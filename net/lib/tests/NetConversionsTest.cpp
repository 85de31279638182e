/*
 * These tests check conversions between text and binary values: socket addresses and ports, UTF-8
 * and code pages, and HTTP dates. They call the functions directly, keep no state between tests
 * and need no network. Many checks concern the edges: outputs after a failed parse, buffers one
 * unit too small, and whether a returned count includes the terminator.
 */
#include "net/lib/HttpDate.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetText.h"
#include "net/lib/TagFieldTime.h"

#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(NetAddress, AddressesAndPortsParseFromText)
{
    struct Case
    {
        const char *Text;
        int Result;
        uint32_t Address;
        uint16_t Port;
        uint16_t Second;
    };
    // The result is a sum of what was found: 1 for the address, 2 for the first port, 4 for the
    // second. ":1024:2048" has both ports and no address, so 2 + 4 = 6. Addresses are in host
    // order.
    const Case cases[] = {
        {":1024:2048", 6, 0, 1024, 2048},
        {"1.2.3.4:80", 3, 0x01020304u, 80, 0},
        {"  10.0.0.1", 1, 0x0A000001u, 0, 0},
        {":99", 2, 0, 99, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        // Starting from 7 shows that parts missing from the text are set to 0 and not left alone.
        uint32_t address = 7;
        uint16_t port = 7, second = 7;
        EXPECT_EQ(ParseAddressPort(&address, &port, &second, c.Text), c.Result);
        EXPECT_EQ(address, c.Address);
        EXPECT_EQ(port, c.Port);
        EXPECT_EQ(second, c.Second);
    }

    PlatformSocketAddress a;
    // The fill pattern shows that a failed parse clears the address bytes.
    std::memset(&a, 0xAB, sizeof(a));
    EXPECT_EQ(ParseDottedAddress(&a, "1.2.3"), -1);
    EXPECT_EQ(a.Address[0] | a.Address[1] | a.Address[2] | a.Address[3], 0);
    std::memset(&a, 0xAB, sizeof(a));
    EXPECT_EQ(ParseDottedAddress(&a, "1.2.3.4.5"), -1);
    EXPECT_EQ(a.Address[0] | a.Address[1] | a.Address[2] | a.Address[3], 0);
    // A part above 255 is not an error; only its low byte is kept, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(ParseDottedAddress(&a, "192.168.1.300"), 0);
    EXPECT_EQ(a.Address[3], 300 % 256);
    char text[16];
    EXPECT_STREQ(FormatDottedAddress(&a, text, sizeof(text)), "192.168.1.44");
    // The text needs just 13 bytes, yet 15 is refused: room is required for the longest address,
    // 15 characters and a terminator. The buffer is left empty.
    EXPECT_EQ(FormatDottedAddress(&a, text, 15), nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(DottedAddressText(0x7F000001u), "127.0.0.1");
    EXPECT_EQ(DottedAddressValue("10.0.0.2"), 0x0A000002u);

    EXPECT_EQ(SocketAddressFromText(&a, "127.0.0.1:3658"), 3);
    EXPECT_EQ(a.Family, 2);
    EXPECT_EQ(a.Address[0], 127);
    // The port is stored in network order, so a little-endian host has to swap it before
    // comparing.
    EXPECT_EQ(Swap16(a.Port), 3658);
    PlatformSocketAddress b = a;
    EXPECT_EQ(CompareSocketAddresses(&a, &b), 0);
    b.Address[3] = 2;
    EXPECT_LT(CompareSocketAddresses(&a, &b), 0);
    EXPECT_EQ(CompareBytes("abc", "abd", -1), 'c' - 'd');

    // The alignment matters: AddressToText accepts the aligned start and returns 0 for the address
    // one byte further on.
    alignas(4) uint8_t network[4] = {10, 0, 0, 1};
    char hex[12];
    EXPECT_EQ(AddressToText(hex, (const uint32_t *)network), 1);
    EXPECT_STREQ(hex, "$0a000001");
    EXPECT_EQ(AddressToText(hex, (const uint32_t *)(network + 1)), 0);
    uint8_t back[4];
    EXPECT_EQ(AddressFromText(back, 4, "$0a000001"), 1);
    EXPECT_EQ(std::memcmp(back, network, 4), 0);
    // Three bytes cannot hold the four that the text describes.
    EXPECT_EQ(AddressFromText(back, 3, "$0a000001"), 0);
    EXPECT_EQ(Swap32(0x01020304u), 0x04030201u);
}

TEST(NetText, Utf8DecodesCountsAndConverts)
{
    uint16_t code = 0;
    EXPECT_EQ(Utf8DecodeChar("A", &code), 1);
    EXPECT_EQ(Utf8DecodeChar("\xC3\xA9", &code), 2);
    EXPECT_EQ(code, 0xE9);
    EXPECT_EQ(Utf8DecodeChar("\xE2\x82\xAC", &code), 3);
    EXPECT_EQ(code, 0x20AC);
    // Only the length is checked, since this code point is above 0xFFFF and does not fit in 16
    // bits.
    EXPECT_EQ(Utf8DecodeChar("\xF0\x9F\x98\x80", &code), 4);
    EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC"), 3);
    EXPECT_EQ(Utf8Length("\xE2"), 1);  // a cut sequence never runs past the terminator

    uint16_t wide[4];
    // The count includes the terminator: three characters and a zero fill the four units, and "yz"
    // is cut.
    EXPECT_EQ(Utf8ToWide(wide, 4, "a\xC3\xA9xyz"), 4);
    EXPECT_EQ(wide[1], 0xE9);
    EXPECT_EQ(wide[3], 0);

    uint16_t table[256];
    for (int i = 0; i < 256; i++) table[i] = (uint16_t)i;
    table[0x80] = 0x20AC;
    char utf8[8];
    // One byte for the letter, three for the euro, two for the accented letter and the terminator
    // make 7.
    EXPECT_EQ(CodePageToUtf8(utf8, sizeof(utf8), "a\x80\xE9", table), 7);
    EXPECT_STREQ(utf8, "a\xE2\x82\xAC\xC3\xA9");
    EXPECT_EQ(CodePageToUtf8(utf8, 4, "a\x80", table), 2);  // the euro does not fit whole

    // One range: 0xE9..0xEA to bytes 0xE9 and 255 (no byte).
    const uint16_t ranges[] = {0xE9, 0xEA, 0xFFE9, 0, 0};
    char cp[8];
    // The first character maps to 0xE9. The second is in the range but has no byte, and the euro
    // is outside it, so both become '?'. With the terminator that is 4.
    EXPECT_EQ(Utf8ToCodePage(cp, sizeof(cp), "\xC3\xA9\xC3\xAA\xE2\x82\xAC", '?', ranges), 4);
    EXPECT_STREQ(cp, "\xE9??");
    // A substitute of 0 drops the character, so only the terminator is written.
    EXPECT_EQ(Utf8ToCodePage(cp, sizeof(cp), "\xE2\x82\xAC", 0, ranges), 1);

    const char *text = "Hello World";
    EXPECT_EQ(FindTextNoCase(text, "WORLD"), text + 6);
    EXPECT_EQ(FindTextNoCase(text, ""), text);
    EXPECT_EQ(FindTextNoCase(text, "xyz"), nullptr);
}

TEST(HttpDate, TheThreeFormsAndTwoDigitYears)
{
    struct Case
    {
        const char *Text;
        int Year, Month, Day, Hour, Minute, Second, Weekday;
    };
    // Years count from 1900, months from 0 and weekdays from Sunday as 0. Two-digit years are
    // split between centuries: 99 stays 99 and 05 becomes 105. The weekday comes from the text and
    // is not computed, since 6 November 1999 was a Saturday.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 94, 10, 6, 8, 49, 37, 0},
        {"Sunday, 06-Nov-99 08:49:37 GMT", 99, 10, 6, 8, 49, 37, 0},
        {"Sun Nov  6 08:49:37 2005", 105, 10, 6, 8, 49, 37, 0},
        {"Wed, 09 Mar 05 10:00:00 GMT", 105, 2, 9, 10, 0, 0, 3},
        {"nonsense", -1, -1, -1, -1, -1, -1, -1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        BrokenDownTime t;
        // Unreadable text also returns 0, so a caller has to look for -1 in the fields.
        EXPECT_EQ(HttpDateParse(c.Text, &t), 0);
        EXPECT_EQ(t.Year, c.Year);
        EXPECT_EQ(t.Month, c.Month);
        EXPECT_EQ(t.Day, c.Day);
        EXPECT_EQ(t.Hour, c.Hour);
        EXPECT_EQ(t.Minute, c.Minute);
        EXPECT_EQ(t.Second, c.Second);
        EXPECT_EQ(t.Weekday, c.Weekday);
    }
}
