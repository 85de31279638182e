// The demo fonts drawn by the front end's renderer on the software rasteriser: each glyph, laid out
// by its String at a known pen, shows its ink where the font file's own metrics put it (its box to
// a pixel) and as much of it as FreeType's own rendering at that size (to a few per cent), so the
// glyph is drawn at the font's size and proportions, neither squeezed nor stretched.
#include "feng/tests/gl/FEngGlFixture.h"

#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "tools/DemoFonts.h"

#include <cmath>
#include <string>

namespace
{

struct Cell
{
    uint32_t Code;
    int PenX, PenY; // pixels from the screen's top-left
};

} // namespace

class DemoFontGlTest : public FEngGlFixture
{
protected:
    // Loads the demo font and its texture, and a package of one left-aligned String per cell.
    void Show(DemoFontId id, const std::vector<Cell> &cells)
    {
        TrueTypeFont font;
        std::string error;
        ASSERT_TRUE(BuildDemoFont(id, &font, &error)) << error;
        const TextureDesc &t = font.Texture;
        RegisterTexture(t.Name, t.Width, t.Height, t.Texels.data(), 1);
        ChunkWriter w;
        AddFEngFontChunk(w, font.Font);
        Files.Register(w);
        FEngPackageDesc p = FEngTestPackage("UI_FontTest.fng");
        p.Resources = {{kDemoFonts[id].Resource}};
        uint32_t guid = 1;
        for (const Cell &c : cells)
        {
            FEngObjectDesc text;
            text.Type = 2;
            text.GUID = guid++;
            text.Name = "GLYPH";
            text.Flags = 0x2;
            text.ResourceIndex = 0;
            text.Start = FEngObjectStart(2, (float)c.PenX - 320.0f, (float)c.PenY - 240.0f, 5, 1, 1, 0xFFFFFFFF);
            const char s[2] = {(char)c.Code, 0};
            text.Extra.U32(0x6A53, 0).Wide(0x7453, s);
            text.Scripts.push_back(FEngInitScript());
            p.Objects.push_back(text);
        }
        Files.Add(p);
        ASSERT_TRUE(FEngPushPackage("UI_FontTest.fng", nullptr, 1, nullptr));
    }
    // Each cell's ink, measured within the cell's square, against the font file's metrics.
    void ExpectInkAsTheFontSays(DemoFontId id, const std::vector<Cell> &cells, int cellSize)
    {
        const ImageData image = Draw();
        const std::string path = DemoFontPath(kDemoFonts[id].File);
        for (const Cell &c : cells)
        {
            SCOPED_TRACE(std::string(kDemoFonts[id].Name) + " '" + std::string(1, (char)c.Code) + "'");
            TrueTypeGlyphMetrics m;
            std::string error;
            ASSERT_TRUE(ReadTrueTypeGlyphMetrics(path.c_str(), kDemoFonts[id].PixelSize, c.Code, &m, &error)) << error;
            int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
            float coverage = 0.0f;
            for (int y = c.PenY - cellSize / 4; y < c.PenY + cellSize; y++)
                for (int x = c.PenX - cellSize / 4; x < c.PenX + cellSize; x++)
                {
                    if (x < 0 || y < 0 || x >= (int)image.Width || y >= (int)image.Height) continue;
                    const uint32_t g = (RenderTestPixel(image, (uint32_t)x, (uint32_t)y) >> 8) & 0xFF;
                    coverage += (float)g / 255.0f;
                    if (g < 64) continue; // a quarter covered
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
            ASSERT_GE(right, 0) << "no ink";
            const float inkLeft = (float)c.PenX + m.BearingX, inkTop = (float)(c.PenY + m.Ascender) - m.BearingY;
            EXPECT_NEAR((float)left, inkLeft, 1.0f);
            EXPECT_NEAR((float)right, inkLeft + m.Width, 1.0f);
            EXPECT_NEAR((float)top, inkTop, 1.0f);
            EXPECT_NEAR((float)bottom, inkTop + m.Height, 1.0f);
            EXPECT_NEAR(coverage, m.Coverage, m.Coverage * 0.03f + 0.5f);
        }
    }
};

TEST_F(DemoFontGlTest, TheBodyFontsGlyphsAreDrawnAtTheFontsOwnSize)
{
    std::vector<Cell> cells;
    const char *const text = "AHOWgjxy14@%QRS";
    for (int i = 0; text[i] != 0; i++) cells.push_back({(uint32_t)(unsigned char)text[i], 40 + 36 * i, 60});
    cells.push_back({0xC4, 40, 120}); // the German capital A with its umlaut
    cells.push_back({0xDF, 76, 120});
    Show(DEMO_FONT_BODY, cells);
    ExpectInkAsTheFontSays(DEMO_FONT_BODY, cells, 30);
}

TEST_F(DemoFontGlTest, TheLargeFontsDigitsAreDrawnAtTheFontsOwnSize)
{
    std::vector<Cell> cells;
    for (int i = 0; i < 10; i++) cells.push_back({(uint32_t)('0' + i), 20 + 120 * (i % 5), 60 + 180 * (i / 5)});
    Show(DEMO_FONT_LARGE, cells);
    ExpectInkAsTheFontSays(DEMO_FONT_LARGE, cells, 100);
}
