/*
 * Rasterises a fixed table of fonts into glyph textures and font descriptions, and writes the
 * descriptions as chunks. CollectDemoFonts runs BuildDemoFont on each table row and gathers what
 * succeeds; AddDemoFontChunks writes those fonts and hands the textures back to its caller. The
 * body font also carries a sign drawn from dots through the DemoWideSignDot callback.
 */
#include "tools/DemoFonts.h"

#include <cstdio>

// Indexed by DemoFontId, so the rows must keep the enum's order.
const DemoFontSpec kDemoFonts[DEMO_FONT_COUNT] = {
    {"FONTS\\Demo_Body.ffn", "Demo_Body_ENGLISH", "FE_FONT_BODY", "DejaVuSans.ttf", 14},
    {"FONTS\\Demo_Title.ffn", "Demo_Title_ENGLISH", "FE_FONT_TITLE", "DejaVuSans-Bold.ttf", 24},
    {"FONTS\\Demo_Large.ffn", "Demo_Large_ENGLISH", "FE_FONT_LARGE", "DejaVuSans-Bold.ttf", 64},
    {"FONTS\\Demo_Small.ffn", "Demo_Small_ENGLISH", "FE_FONT_SMALL", "DejaVuSans.ttf", 12},
};

bool DemoWideSignDot(uint32_t code, int col, int row)
{
    // A hiragana-like sign, one byte a row from the top, bit 4 the leftmost dot.
    static const uint8_t kRows[7] = {0x04, 0x1F, 0x04, 0x0E, 0x15, 0x19, 0x06};
    // The range tests come first so that kRows is not read out of bounds; column 2 tests bit 0x10
    // >> 2 = 0x04.
    return code == 0x3042 && col >= 0 && col < 5 && row >= 0 && row < 7 && (kRows[row] & (0x10 >> col)) != 0;
}

std::string DemoFontPath(const char *file)
{
    return std::string(VX_DEJAVU_FONT_DIR) + "/" + file;
}

bool BuildDemoFont(DemoFontId id, TrueTypeFont *out, std::string *error)
{
    const DemoFontSpec &spec = kDemoFonts[id];
    // A named local, because desc.FontFile points into it until the rasteriser returns.
    const std::string path = DemoFontPath(spec.File);
    TrueTypeFontDesc desc;
    desc.FontFile = path.c_str();
    desc.Name = spec.Name;
    desc.Texture = spec.Texture;
    desc.PixelSize = spec.PixelSize;
    // Printable ASCII and the Latin-1 letters and signs the European languages use.
    desc.Codes = TrueTypeAsciiCodes();
    for (uint32_t c = 0xA0; c <= 0xFF; c++) desc.Codes.push_back(c);
    if (id == DEMO_FONT_BODY)
    {
        // The body font is also the fallback: the trade-mark sign and the double-byte sign.
        desc.Codes.push_back(0x2122);
        // Must equal the code DemoWideSignDot tests, or the sign gets no dots.
        desc.Codes.push_back(0x3042);
        desc.Dot = DemoWideSignDot;
    }
    return RasterizeTrueTypeFont(desc, out, error);
}

void CollectDemoFonts(std::vector<TextureDesc> *textures, std::vector<FEngFontDesc> *fonts)
{
    for (int i = 0; i < DEMO_FONT_COUNT; i++)
    {
        TrueTypeFont font;
        std::string error;
        if (!BuildDemoFont((DemoFontId)i, &font, &error))
        {
            std::fprintf(stderr, "demo data: the font %s cannot be made from %s: %s\n", kDemoFonts[i].Name,
                         DemoFontPath(kDemoFonts[i].File).c_str(), error.c_str());
            // Nothing is pushed for a failed font, so positions in the lists need not match
            // DemoFontId.
            continue;
        }
        textures->push_back(font.Texture);
        fonts->push_back(font.Font);
        if (i == DEMO_FONT_BODY)
        {
            // A renamed copy with no texture of its own: if all four fonts succeed, the lists gain
            // four textures and five fonts.
            FEngFontDesc fallback = font.Font;
            fallback.Name = "FONT_7G3JACUP_ENGLISH";
            fonts->push_back(fallback);
        }
    }
}

void AddDemoFontChunks(ChunkWriter &w, std::vector<TextureDesc> *glyphs)
{
    std::vector<TextureDesc> textures;
    std::vector<FEngFontDesc> fonts;
    CollectDemoFonts(&textures, &fonts);
    for (const FEngFontDesc &f : fonts)
        AddFEngFontChunk(w, f);
    // Without `glyphs` the fonts are still written and the textures dropped.
    if (glyphs != nullptr)
        glyphs->insert(glyphs->end(), textures.begin(), textures.end());
}
