/*
 * Draws the demo's icons and replay glyphs and checks their texels, packed as alpha, red, green
 * and blue from the high byte down. Tiled icons are drawn in two styles: the dark tile is checked
 * for its rim, clear corner and light strokes, the one-hue tile for its colour ratios. Glyphs have
 * no tile, so white and dark texels are counted instead. The dark-tile and glyph tests also put
 * each whole texel array in a set, where a repeated picture would leave the set smaller than the
 * list of shapes.
 */
#include "tools/DemoIconTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// Both icon tests walk this list, and the distinctness check takes its expected count from its
// size, so a shape left out here goes untested without any failure.
const DemoIconShape kShapes[] = {DEMO_ICON_ROAD,    DEMO_ICON_CHECKERED_FLAG, DEMO_ICON_TROPHY,         DEMO_ICON_GLOBE,
                                 DEMO_ICON_WRENCH,  DEMO_ICON_SPEAKER,        DEMO_ICON_MONITOR,        DEMO_ICON_STEERING_WHEEL,
                                 DEMO_ICON_PLAYER,  DEMO_ICON_GAMEPAD,        DEMO_ICON_MUSIC_NOTE,     DEMO_ICON_CIRCUIT,
                                 DEMO_ICON_DRIFT,   DEMO_ICON_PLAY,           DEMO_ICON_RESTART,        DEMO_ICON_EXIT,
                                 DEMO_ICON_STATS,   DEMO_ICON_REPLAY,         DEMO_ICON_ALERT};

// Shift 16 gives red, 8 green and 0 blue: 0xFF30A0E0 with shift 8 gives 0xA0.
int Channel(uint32_t c, int shift)
{
    return (int)(c >> shift & 0xFF);
}
} // namespace

TEST(DemoIconTextures, EachShapeIsADistinctPictogramOnABlendedRoundedTile)
{
    std::set<std::vector<uint32_t>> drawn;
    for (DemoIconShape shape : kShapes)
    {
        const TextureDesc t = DemoIconTexture("ICON", 0x12345678u, 0xFF30A0E0u, shape, DEMO_ICON_DARK_TILE);
        ASSERT_EQ(t.Width, 64);
        ASSERT_EQ(t.Height, 64);
        ASSERT_EQ(t.Texels.size(), 64u * 64u);
        EXPECT_EQ(t.Hash, 0x12345678u);
        EXPECT_EQ(t.BlendMode, 1);
        EXPECT_EQ(t.Texels[0] >> 24, 0u) << "the corner outside the rounded tile is clear";
        // Row 32, column 0 is halfway down the left edge, away from the rounded corners.
        EXPECT_EQ(t.Texels[32 * 64 + 0], 0xFF30A0E0u) << "the accent rim";
        const size_t light = (size_t)std::count_if(t.Texels.begin(), t.Texels.end(), [](uint32_t c) {
            return Channel(c, 16) > 200 && Channel(c, 8) > 200 && Channel(c, 0) > 200;
        });
        EXPECT_GT(light, 200u) << "the pictogram's light strokes, shape " << shape;
        drawn.insert(t.Texels);
    }
    EXPECT_EQ(drawn.size(), sizeof(kShapes) / sizeof(kShapes[0]));
}

// A one-hue icon's every opaque texel is the accent at some brightness, never dark, so that the
// accent tells the icon apart.
TEST(DemoIconTextures, AOneHueIconIsTheAccentAtABrightnessEverywhereOnItsTile)
{
    const uint32_t accent = 0xFFE05030u;
    for (DemoIconShape shape : kShapes)
    {
        const TextureDesc t = DemoIconTexture("ICON", 0, accent, shape, DEMO_ICON_ONE_HUE);
        // Four texels are left out on each side, since the rounded corners are clear and would
        // fail the opacity check.
        for (int y = 4; y < 60; y++)
            for (int x = 4; x < 60; x++)
            {
                const uint32_t c = t.Texels[(size_t)y * 64 + x];
                ASSERT_EQ(c >> 24, 0xFFu);
                // Red sets the brightness that green and blue must match. With this accent (224,
                // 80, 48), a texel with red 168 gives 0.75, so green must be within 2 of 60 and
                // blue within 2 of 36.
                const double s = Channel(c, 16) / (double)Channel(accent, 16);
                EXPECT_GT(s, 0.5) << x << "," << y;
                for (int shift : {8, 0})
                    EXPECT_NEAR(Channel(c, shift), Channel(accent, shift) * s, 2.0) << x << "," << y;
            }
    }
}

// Each replay glyph is its own white pictogram, ringed by a dark outline, on clear: white where its
// image's colour tints it, dark round it so that it reads over a light picture.
TEST(DemoIconTextures, EachGlyphIsADistinctWhitePictogramWithADarkOutlineOnClear)
{
    const DemoGlyph glyphs[] = {DEMO_GLYPH_PLAY,         DEMO_GLYPH_PAUSE,  DEMO_GLYPH_SLOW, DEMO_GLYPH_SKIP_BACK,
                                DEMO_GLYPH_SKIP_FORWARD, DEMO_GLYPH_CAMERA, DEMO_GLYPH_EXIT, DEMO_GLYPH_HIDE};
    std::set<std::vector<uint32_t>> drawn;
    for (DemoGlyph glyph : glyphs)
    {
        const TextureDesc t = DemoGlyphTexture("GLYPH", glyph);
        ASSERT_EQ(t.Texels.size(), (size_t)t.Width * t.Height);
        EXPECT_EQ(t.BlendMode, 1);
        EXPECT_EQ(t.Texels[0] >> 24, 0u) << "a clear corner, glyph " << glyph;
        size_t white = 0, dark = 0;
        for (uint32_t c : t.Texels)
        {
            // Only pure opaque white counts, so blended edge texels fall in neither count.
            if (c == 0xFFFFFFFFu) white++;
            if (c >> 24 == 0xFF && Channel(c, 16) < 0x30) dark++;
        }
        EXPECT_GT(white, 300u) << "glyph " << glyph;
        EXPECT_GT(dark, white / 4) << "an outline round glyph " << glyph;
        drawn.insert(t.Texels);
    }
    EXPECT_EQ(drawn.size(), sizeof(glyphs) / sizeof(glyphs[0]));
}
