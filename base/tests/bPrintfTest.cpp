/*
 * Pins down the formatter's output text, including where it departs from the C library: three
 * decimals by default, halves rounded away from zero, three-digit exponents, and extra conversions
 * for binary, fixed point, grouping and vectors. Most cases go through a local wrapper that also
 * checks the returned length. Number format and call statistics are global, so tests restore the
 * first and measure the second as a difference. The last test covers the check that a format
 * matches its argument kinds.
 */
#include "base/bPrintf.h"
#include "base/bFormatTakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string Format(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // Ties each case to the returned count, which must be the number of characters written without
    // the terminator.
    EXPECT_EQ(n, (int)std::strlen(buffer));
    return buffer;
}

TEST(bPrintf, Integers)
{
    EXPECT_EQ(Format("%d|%i|%u", -42, 7, 3000000000u), "-42|7|3000000000");
    // Zero padding goes between the sign and the digits, so -42 in five places is -0042.
    EXPECT_EQ(Format("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), "   42|42   |-0042|+42| 42");
    // A precision sets the number of digits and turns zero padding off, so %08.3d pads with
    // blanks.
    EXPECT_EQ(Format("%.3d|%8.3d|%08.3d", 7, 7, 7), "007|     007|     007");
    // Zero with a precision of 0 prints no digits.
    EXPECT_EQ(Format("%.0d|%.0x", 0, 0), "|");
    EXPECT_EQ(Format("%x|%X|%#x|%#x|%#X", 255, 255, 0, 255, 255), "ff|FF|0|0xff|0XFF");
    EXPECT_EQ(Format("%#06x", 255), "0x00ff");
    EXPECT_EQ(Format("%o|%#o|%#o", 8, 8, 0), "10|010|0");
    EXPECT_EQ(Format("%b|%8b", 5, 5), "101|     101");
    EXPECT_EQ(Format("%p", (void *)26), "0000001A");
    // The h modifier keeps the low 16 bits: 0x18000 becomes 0x8000, read as signed or unsigned.
    EXPECT_EQ(Format("%hd|%hu", 0x18000, 0x18000), "-32768|32768");
    EXPECT_EQ(Format("%ld|%Ld", 5, 6), "5|6");
    EXPECT_EQ(Format("%d", (int)0x80000000), "-2147483648");
    // A negative width taken from the arguments means left alignment.
    EXPECT_EQ(Format("%*d|%-*d|%*d", 4, 1, 3, 2, -3, 3), "   1|2  |3  ");
}

TEST(bPrintf, Grouping)
{
    EXPECT_EQ(Format("%$d|%$d|%$d", 1234567, -1000, 999), "1,234,567|-1,000|999");
    EXPECT_EQ(Format("%$.2f", 1234.5), "1,234.50");
    // The arguments are decimal mark, group mark and group size. They affect only conversions with
    // the $ flag, so the plain %.2f still prints a point.
    bPrintfSetNumberFormat(',', '.', 3);
    EXPECT_EQ(Format("%$.2f|%.2f|%$d", 1234567.25, 1.5, 1234), "1.234.567,25|1.50|1.234");
    bPrintfSetNumberFormat('.', ' ', 4);
    EXPECT_EQ(Format("%$u", 123456789u), "1 2345 6789");
    // The setting outlives this test, so the format the first checks relied on is put back.
    bPrintfSetNumberFormat('.', ',', 3);
}

TEST(bPrintf, Floats)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%5.1f", -2.25, " -2.3"},  {"%f", 1.0, "1.000"},         {"%.0f", 2.5, "3"},
        {"%e", 1.5, "1.500e+000"},  {"%.3f", 9.9996, "10.000"},   {"%e", 0.0, "0.000e-001"},
        {"%E", 12344.0, "1.234E+004"}, {"%.2e", 12345.0, "1.23e+004"}, {"%g", 0.00125, "1.250e-003"}, {"%f", 0.25, "0.250"},
        {"%.3f", 0.9996, "1.000"},  {"%08.2f", -3.14159, "-0003.14"}, {"%+.1f", 2.0, "+2.0"},
        {"%#.0f", 3.0, "3."},       {"%-7.1f|", 1.25, "1.3    |"}, {"%f", 123456789.0, "123456789.000"},
        {"%e", 1000.0, "1.000e+003"},  {"%e", 0.001, "1.000e-003"},   {"%.10e", 0.1, "1.0000000000e-001"},
        {"%.0e", 9.6, "10e+000"},      {"%e", 1e300, "1.000e+300"},   {"%e", 5e-324, "4.941e-324"},
    };
    // In the table, -2.25 to one decimal gives -2.3 and 2.5 to none gives 3. Rounding 9.6 with
    // %.0e carries to 10 without adjusting the exponent, and zero prints an exponent of -001.
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format << " of " << c.value;
}

TEST(bPrintf, InfinityAndNaN)
{
    EXPECT_EQ(Format("%f", -HUGE_VAL), "-1.#INF");
    EXPECT_EQ(Format("%.1f|", HUGE_VAL), "1.#INF |");
    EXPECT_EQ(Format("%e", NAN), "1.#QNAN");
    EXPECT_EQ(Format("%9f", NAN), "  1.#QNAN");
}

TEST(bPrintf, FixedPoint)
{
    EXPECT_EQ(Format("%z", 0x00018000), "1.50");
    // 0x0001FFFF is just under 2, so rounding to one decimal carries into the whole part. The
    // format is 16.16, with two decimals by default.
    EXPECT_EQ(Format("%.1z", 0x0001FFFF), "2.0");
    EXPECT_EQ(Format("%z", -0x00018000), "-1.50");
    EXPECT_EQ(Format("%.3z", 0x00004000), "0.250");
    EXPECT_EQ(Format("%6.1z", 0x000A0000), "  10.0");
    EXPECT_EQ(Format("%.0z", 0x00028000), "3");
}

TEST(bPrintf, StringsAndCharacters)
{
    EXPECT_EQ(Format("%s|%.2s|%5s|%-5s|", "abc", "abc", "abc", "abc"), "abc|ab|  abc|abc  |");
    EXPECT_EQ(Format("%s", (const char *)nullptr), "(null)");
    // An address as low as 16 is reported and not read.
    EXPECT_EQ(Format("%s", (const char *)16), "(badptr)");
    EXPECT_EQ(Format("%c%3c", 'x', 'y'), "x  y");
}

TEST(bPrintf, Vectors)
{
    float v[3] = {1.0f, -2.5f, 3.25f};
    EXPECT_EQ(Format("%v2", v), "[1.000,-2.500]");
    // Width and precision apply to each component, not to the whole bracket.
    EXPECT_EQ(Format("%6.1v3!", v), "[   1.0,  -2.5,   3.3]!");
    // On a null pointer the digit after v is left in the format and printed as plain text.
    EXPECT_EQ(Format("%v2", (float *)nullptr), "bPrintf:invalid pointer2");
    EXPECT_EQ(Format("%v4", v), "bPrintf:invalid bVector4");
}

TEST(bPrintf, GrammarEdges)
{
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("a%"), "a");
    EXPECT_EQ(Format("a%5"), "a");
    // An unknown letter prints itself, and flags or precision before it are dropped.
    EXPECT_EQ(Format("%q"), "q");
    EXPECT_EQ(Format("%5.q"), "q");
    EXPECT_EQ(Format("%d%%%d", 1, 2), "1%2");
    EXPECT_EQ(Format("[%B%C%S%t%w%y]"), "[]");
    int count = -1;
    // %n prints nothing and stores the count so far, 3 after "abc"; the next conversion still gets
    // its own argument.
    EXPECT_EQ(Format("abc%n%d", &count, 5), "abc5");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Format("line\n\ttab~"), "line\n\ttab~");
}

TEST(bPrintf, OutputIsBoundedByTheDestination)
{
    char small[8];
    std::memset(small, 'z', sizeof(small));
    char guard[8];
    std::memset(guard, 'g', sizeof(guard));
    int n = bSPrintf(small, "%s-%d", "abcdef", 123456);
    // The full text has 13 characters; the result counts the 7 that fit in front of the
    // terminator.
    EXPECT_EQ(n, 7);
    EXPECT_STREQ(small, "abcdef-");
    EXPECT_EQ(guard[0], 'g');

    char buffer[16];
    // The return value is the length written, not the length needed as with the standard snprintf,
    // which would give 9 here.
    EXPECT_EQ(bSNPrintf(buffer, 4, "%$d", 1234567), 3);
    EXPECT_STREQ(buffer, "1,2");
    EXPECT_EQ(bSNPrintf(buffer, 1, "abc"), 0);
    EXPECT_STREQ(buffer, "");
    // A null target counts the whole text.
    EXPECT_EQ(bSNPrintf(nullptr, 0, "%05d|%s", 1, "xyz"), 9);
    // Huge widths are capped instead of running away.
    EXPECT_EQ(bSNPrintf(buffer, sizeof(buffer), "%999999999d", 1), 15);
}

TEST(bPrintf, Statistics)
{
    float before;
    int callsBefore;
    bGetPrintfStats(&before, &callsBefore);
    char buffer[32];
    bSPrintf(buffer, "%d", 1);
    float after;
    int callsAfter;
    bGetPrintfStats(&after, &callsAfter);
    EXPECT_EQ(callsAfter, callsBefore + 1);
    EXPECT_GE(after, before);
}

} // namespace

// A format read from data is used only when its conversions take exactly the arguments given.
TEST(bPrintf, FormatTakesMatchesConversionsInOrder)
{
    // Kinds holds one letter per expected argument: f for floating point, s for a string, d for a
    // plain integer in any base. Conversions that read more or other arguments, such as * widths,
    // %ld, %n, %z and vectors, are refused, and so is a null format.
    const struct
    {
        const char *Format;
        const char *Kinds;
        bool Takes;
    } cases[] = {
        {"%$.1f %s @ %d", "fsd", true}, {"%% %5.2e %-3s %x", "fsd", true}, {"NO ARGUMENTS 100%%", "", true},
        {"%s %s %s", "fsd", false},     {"%f %s", "fsd", false},          {"%f %s %d %d", "fsd", false},
        {"%*d", "d", false},            {"%.*f", "f", false},              {"%ld", "d", false},
        {"%n", "d", false},             {"%z", "d", false},                {"%v3", "d", false},
        {"%d", "f", false},             {nullptr, "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bFormatTakes(c.Format, c.Kinds), c.Takes) << (c.Format != nullptr ? c.Format : "(null)");
}
