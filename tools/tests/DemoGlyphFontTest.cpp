// The demo fonts' glyph texture: every printable letter has a shape of its own, drawn white where
// its dots are and clear around them, in the cell the fonts' glyph records point at.
#include "tools/DemoGlyphFont.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

uint32_t TexelAt(const TextureDesc &t, int x, int y)
{
    return t.Texels[(size_t)y * t.Width + x];
}

// The letter's 16 x 16 cell as it stands in the texture.
std::vector<uint32_t> Cell(const TextureDesc &t, int cellX, int cellY)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            v.push_back(TexelAt(t, cellX * 16 + x, cellY * 16 + y));
    return v;
}

TEST(DemoGlyphFont, EveryLetterIsDrawnInItsCellAndNoTwoAreAlike)
{
    const TextureDesc t = DemoGlyphFontTexture("FE_FONT");
    ASSERT_EQ(t.Width, 256);
    ASSERT_EQ(t.Height, 128);
    EXPECT_EQ(t.BlendMode, 1) << "letters are blended over what lies behind";

    std::set<std::vector<uint32_t>> shapes;
    for (uint32_t c = 0x20; c <= 0x7E; c++)
    {
        const int index = (int)c - 0x20;
        const std::vector<uint32_t> cell = Cell(t, index % 16, index / 16);
        EXPECT_TRUE(shapes.insert(cell).second) << "letter 0x" << std::hex << c << " repeats another";
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++)
            {
                const uint32_t texel = TexelAt(t, (index % 16) * 16 + 1 + 2 * col, (index / 16) * 16 + 1 + 2 * row);
                EXPECT_EQ(texel >> 24, DemoGlyphDot(c, col, row) ? 0xFFu : 0u) << std::hex << c;
            }
        // The cell's margin (the right and bottom five texels) stays clear.
        for (int k = 11; k < 16; k++)
            EXPECT_EQ(TexelAt(t, (index % 16) * 16 + k, (index / 16) * 16 + 15) >> 24, 0u);
    }
    EXPECT_FALSE(shapes.count(Cell(t, 0, 6))) << "the trade-mark sign has its own shape";
    EXPECT_TRUE(DemoGlyphDot('A', 0, 1) && !DemoGlyphDot('A', 0, 0) && !DemoGlyphDot(' ', 2, 3));
    EXPECT_FALSE(DemoGlyphDot('A', 5, 0)) << "outside the 5 x 7 dots";
}

} // namespace
