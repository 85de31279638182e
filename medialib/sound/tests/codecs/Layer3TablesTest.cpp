// The Layer III tables as written: every Huffman table is a complete prefix
// code (a wrong length or code value breaks one or the other), the band edges
// rise to 576 and 192, and the synthesis window's prototype runs smoothly
// across the half that is written out and the half that follows by symmetry.
#include "medialib/sound/codecs/Layer3Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(Layer3Tables, HuffmanTablesAreCompletePrefixCodes)
{
    for (int t = 0; t < L3_HUFFMAN_TABLES; t++)
    {
        const Layer3HuffmanTable &table = kLayer3Huffman[t];
        SCOPED_TRACE(t);
        if (t == 0 || t == 4 || t == 14)
        {
            EXPECT_EQ(table.Codes, nullptr);
            continue;
        }
        ASSERT_NE(table.Codes, nullptr);
        const int n = table.Size * table.Size;
        double kraft = 0.0;
        for (int a = 0; a < n; a++)
        {
            const int la = table.Lengths[a];
            ASSERT_GE(la, 1);
            ASSERT_LE(la, 19);
            ASSERT_LT(table.Codes[a], 1u << la) << a;
            kraft += std::ldexp(1.0, -la);
            for (int b = 0; b < n; b++)
            {
                const int lb = table.Lengths[b];
                if (b == a || lb < la) continue;
                ASSERT_NE(table.Codes[b] >> (lb - la), table.Codes[a]) << a << " is a prefix of " << b;
            }
        }
        EXPECT_EQ(kraft, 1.0);
    }
    // Escape bits: none below 16; 16..23 and 24..31 rise to 13.
    EXPECT_EQ(kLayer3Huffman[15].EscapeBits, 0);
    EXPECT_EQ(kLayer3Huffman[16].EscapeBits, 1);
    EXPECT_EQ(kLayer3Huffman[23].EscapeBits, 13);
    EXPECT_EQ(kLayer3Huffman[24].EscapeBits, 4);
    EXPECT_EQ(kLayer3Huffman[31].EscapeBits, 13);
}

TEST(Layer3Tables, BandEdgesAndWindow)
{
    for (int r = 0; r < 9; r++)
    {
        EXPECT_EQ(kLayer3LongBands[r][0], 0);
        EXPECT_EQ(kLayer3LongBands[r][L3_LONG_BANDS], 576);
        EXPECT_EQ(kLayer3ShortBands[r][L3_SHORT_BANDS], 192);
        for (int b = 0; b < L3_LONG_BANDS; b++)
            EXPECT_LT(kLayer3LongBands[r][b], kLayer3LongBands[r][b + 1]) << r << " " << b;
        for (int b = 0; b < L3_SHORT_BANDS; b++)
            EXPECT_LT(kLayer3ShortBands[r][b], kLayer3ShortBands[r][b + 1]) << r << " " << b;
    }
    // The window is the prototype with every other block of 64 negated; the
    // prototype's second differences stay small everywhere, across the seam
    // at 256 too, which a wrong value or a wrong mirror rule would break.
    auto prototype = [](int i) { return (double)Layer3SynthesisWindow(i) * (((i / 64) & 1) ? -1.0 : 1.0); };
    for (int i = 1; i < 511; i++)
        ASSERT_LT(std::fabs(prototype(i - 1) - 2.0 * prototype(i) + prototype(i + 1)), 100.0) << i;
    EXPECT_EQ(Layer3SynthesisWindow(256), 75038);
    EXPECT_EQ(Layer3SynthesisWindow(480), -Layer3SynthesisWindow(32));
}
