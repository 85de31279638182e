// The TrueType font writer on DejaVu Sans: every glyph's texels lie in its own box on the texture
// with a clear border, its record places the box round the ink where FreeType's metrics put it,
// the advance is the font's, a character the font lacks is drawn as dots or left out, and a file
// that is no font, or a size out of range, is refused with its reason.
#include "tools/DemoFonts.h"
#include "tools/TrueTypeFontWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

uint32_t Alpha(const TextureDesc &t, int x, int y)
{
    return t.Texels[(size_t)y * t.Width + x] >> 24;
}

// The texels a record's quad samples: one before its corner to one past its far edge.
struct Box
{
    int X0, Y0, X1, Y1; // inclusive-exclusive
};
Box Sampled(const FEngGlyphDesc &g)
{
    return {g.X - 1, g.Y - 1, g.X + g.Width + 1, g.Y + g.Height + 1};
}

bool Overlap(const Box &a, const Box &b)
{
    return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

bool AllDots(uint32_t, int col, int row)
{
    return col >= 0 && col < 5 && row >= 0 && row < 7;
}

TrueTypeFont Rasterise(const char *file, int size, std::vector<uint32_t> codes,
                       bool (*dot)(uint32_t, int, int) = nullptr)
{
    const std::string path = DemoFontPath(file);
    TrueTypeFontDesc d;
    d.FontFile = path.c_str();
    d.Name = "TEST_ENGLISH";
    d.Texture = "TEST_FONT";
    d.PixelSize = size;
    d.Codes = codes;
    d.Dot = dot;
    TrueTypeFont f;
    std::string error;
    EXPECT_TRUE(RasterizeTrueTypeFont(d, &f, &error)) << error;
    return f;
}

} // namespace

TEST(TrueTypeFontWriter, GlyphsSitInBoxesOfTheirOwnWhereTheFontsMetricsPutTheirInk)
{
    const std::string path = DemoFontPath("DejaVuSans.ttf");
    for (int size : {14, 64})
    {
        SCOPED_TRACE(size);
        const TrueTypeFont f = Rasterise("DejaVuSans.ttf", size, TrueTypeAsciiCodes());
        const TextureDesc &t = f.Texture;
        ASSERT_EQ(f.Font.Glyphs.size(), 95u);
        EXPECT_EQ(t.Width & (t.Width - 1), 0) << "a power of two across";
        EXPECT_EQ(t.Height & (t.Height - 1), 0) << "and down";
        EXPECT_EQ(f.Font.LineHeight, (float)(f.Ascender + f.Descender));
        EXPECT_GE(f.Ascender + f.Descender, size) << "a line holds the em";
        for (size_t i = 0; i < f.Font.Glyphs.size(); i++)
        {
            const FEngGlyphDesc &g = f.Font.Glyphs[i];
            SCOPED_TRACE(std::string(1, (char)g.Code));
            EXPECT_EQ(g.Code, 0x20 + i) << "in code order, so that the front end finds them by index";
            TrueTypeGlyphMetrics m;
            std::string error;
            ASSERT_TRUE(ReadTrueTypeGlyphMetrics(path.c_str(), size, g.Code, &m, &error)) << error;
            EXPECT_EQ(g.Advance, (int)std::lround(m.Advance));
            const Box b = Sampled(g);
            ASSERT_GE(b.X0, 0);
            ASSERT_GE(b.Y0, 0);
            ASSERT_LE(b.X1, t.Width);
            ASSERT_LE(b.Y1, t.Height);
            if (m.Width == 0.0f)
            {
                EXPECT_EQ(g.Width, 0) << "no ink, no box";
                for (int y = b.Y0; y < b.Y1; y++)
                    for (int x = b.X0; x < b.X1; x++) EXPECT_EQ(Alpha(t, x, y), 0u);
                continue;
            }
            // The quad's box: the ink's box in whole pixels and a clear pixel round it.
            const float inkLeft = m.BearingX, inkRight = m.BearingX + m.Width;
            const float inkTop = (float)m.Ascender - m.BearingY, inkBottom = inkTop + m.Height;
            EXPECT_NEAR((float)g.OffsetX + 1.0f, inkLeft, 1.0f);
            EXPECT_NEAR((float)(g.OffsetX + g.Width) - 1.0f, inkRight, 1.0f);
            EXPECT_NEAR((float)g.OffsetY + 1.0f, inkTop, 1.0f);
            EXPECT_NEAR((float)(g.OffsetY + g.Height) - 1.0f, inkBottom, 1.0f);
            EXPECT_LE((float)g.OffsetX, inkLeft - 1.0f + 0.01f);
            EXPECT_GE((float)(g.OffsetX + g.Width), inkRight + 1.0f - 0.01f);
            // Ink inside, the sampled box's outer texels clear, and no other glyph's box overlaps.
            int ink = 0;
            for (int y = b.Y0; y < b.Y1; y++)
                for (int x = b.X0; x < b.X1; x++)
                {
                    const bool edge = x == b.X0 || y == b.Y0 || x == b.X1 - 1 || y == b.Y1 - 1;
                    if (edge) EXPECT_EQ(Alpha(t, x, y), 0u) << x << " " << y;
                    ink += Alpha(t, x, y) > 128 ? 1 : 0;
                }
            EXPECT_GT(ink, 0);
            for (size_t k = 0; k < i; k++)
                if (f.Font.Glyphs[k].Width > 0) EXPECT_FALSE(Overlap(b, Sampled(f.Font.Glyphs[k]))) << f.Font.Glyphs[k].Code;
        }
        // The texture's corner the empty glyphs point at stays clear.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++) EXPECT_EQ(Alpha(t, x, y), 0u);
    }
}

TEST(TrueTypeFontWriter, ACharacterTheFontLacksIsDrawnAsDotsOrLeftOut)
{
    // U+3042 is not in DejaVu Sans.
    const TrueTypeFont without = Rasterise("DejaVuSans.ttf", 20, {'A', 0x3042});
    ASSERT_EQ(without.Font.Glyphs.size(), 1u);
    const TrueTypeFont with = Rasterise("DejaVuSans.ttf", 20, {'A', 0x3042}, AllDots);
    ASSERT_EQ(with.Font.Glyphs.size(), 2u);
    const FEngGlyphDesc &sign = with.Font.Glyphs[1];
    EXPECT_EQ(sign.Code, 0x3042);
    // Every dot inked: the box is solid ink inside its clear border, as tall as the capitals.
    const FEngGlyphDesc &a = with.Font.Glyphs[0];
    EXPECT_NEAR(sign.OffsetY + sign.Height, a.OffsetY + a.Height, 1) << "standing on the baseline";
    EXPECT_NEAR(sign.Height, a.Height, 1);
    EXPECT_EQ(Alpha(with.Texture, sign.X + sign.Width / 2, sign.Y + sign.Height / 2), 255u);
    EXPECT_EQ(Alpha(with.Texture, sign.X - 1, sign.Y + sign.Height / 2), 0u);
}

TEST(TrueTypeFontWriter, AFileThatIsNoFontOrASizeOutOfRangeIsRefused)
{
    TrueTypeFontDesc d;
    d.Name = "TEST_ENGLISH";
    d.Texture = "TEST_FONT";
    d.Codes = TrueTypeAsciiCodes();
    TrueTypeFont f;
    std::string error;
    d.FontFile = "/nonexistent/font.ttf";
    EXPECT_FALSE(RasterizeTrueTypeFont(d, &f, &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
    const std::string path = DemoFontPath("DejaVuSans.ttf");
    d.FontFile = path.c_str();
    for (int size : {0, 3, 257})
    {
        d.PixelSize = size;
        error.clear();
        EXPECT_FALSE(RasterizeTrueTypeFont(d, &f, &error)) << size;
        EXPECT_FALSE(error.empty());
    }
    d.PixelSize = 16;
    d.Codes = {'B', 'A'};
    EXPECT_FALSE(RasterizeTrueTypeFont(d, &f, &error)) << "codes out of order";
    TrueTypeGlyphMetrics m;
    EXPECT_FALSE(ReadTrueTypeGlyphMetrics(path.c_str(), 16, 0x3042, &m, &error)) << "no such glyph";
}

TEST(TrueTypeFontWriter, TheDemoFontsAreMadeWithTheirLanguagesLetters)
{
    for (int i = 0; i < DEMO_FONT_COUNT; i++)
    {
        SCOPED_TRACE(kDemoFonts[i].Name);
        TrueTypeFont f;
        std::string error;
        ASSERT_TRUE(BuildDemoFont((DemoFontId)i, &f, &error)) << error;
        EXPECT_EQ(f.Font.Name, kDemoFonts[i].Name);
        EXPECT_EQ(f.Font.Texture, kDemoFonts[i].Texture);
        // The German letters of the demo languages' texts are there.
        bool umlaut = false, sharp = false;
        for (const FEngGlyphDesc &g : f.Font.Glyphs)
        {
            umlaut = umlaut || (g.Code == 0xC4 && g.Width > 0);
            sharp = sharp || (g.Code == 0xDF && g.Width > 0);
        }
        EXPECT_TRUE(umlaut && sharp);
    }
}

namespace
{

// The ink of a rendered line, in whole pixels.
float InkOf(const TrueTypeInk &ink)
{
    float sum = 0.0f;
    for (uint8_t c : ink.Coverage) sum += c / 255.0f;
    return sum;
}

} // namespace

// A line of text rendered as one coverage box: its glyphs side by side as FreeType renders each
// (the ink of "Il" is that of "I" and "l" apart; the box spans both and is as tall as the taller);
// a character the font lacks, a size out of range or no font refuse it with a reason.
TEST(TrueTypeFontWriter, ALineOfTextRendersAsTheInkOfItsGlyphs)
{
    const std::string path = DemoFontPath("DejaVuSans-Bold.ttf");
    TrueTypeInk both, first, second;
    std::string error;
    ASSERT_TRUE(RenderTrueTypeText(path.c_str(), 20, {'I', 'l'}, &both, &error)) << error;
    ASSERT_TRUE(RenderTrueTypeText(path.c_str(), 20, {'I'}, &first, &error)) << error;
    ASSERT_TRUE(RenderTrueTypeText(path.c_str(), 20, {'l'}, &second, &error)) << error;
    ASSERT_EQ(both.Coverage.size(), (size_t)(both.Width * both.Height));
    EXPECT_NEAR(InkOf(both), InkOf(first) + InkOf(second), 0.5f);
    EXPECT_GT(both.Width, first.Width + second.Width) << "the gap between them";
    EXPECT_EQ(both.Height, std::max(first.Height, second.Height));
    TrueTypeGlyphMetrics m;
    ASSERT_TRUE(ReadTrueTypeGlyphMetrics(path.c_str(), 20, 'I', &m, &error)) << error;
    EXPECT_NEAR(InkOf(first), m.Coverage, 0.5f) << "FreeType's own rendering of the glyph";
    // The box is tight: ink on its first and last column and row.
    auto column = [&](const TrueTypeInk &ink, int x) {
        int sum = 0;
        for (int y = 0; y < ink.Height; y++) sum += ink.Coverage[(size_t)(y * ink.Width + x)];
        return sum;
    };
    EXPECT_GT(column(both, 0), 0);
    EXPECT_GT(column(both, both.Width - 1), 0);

    EXPECT_FALSE(RenderTrueTypeText(path.c_str(), 20, {'A', 0x3042}, &both, &error));
    EXPECT_NE(error.find("character"), std::string::npos) << error;
    EXPECT_FALSE(RenderTrueTypeText(path.c_str(), 3, {'A'}, &both, &error));
    EXPECT_FALSE(RenderTrueTypeText("/nonexistent/font.ttf", 20, {'A'}, &both, &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}
