#pragma once
// Rasterises a TrueType (or OpenType) font file with FreeType into a front-end font: a glyph
// texture (white, the coverage in alpha, drawn blended) and the font's glyph records, advances
// and kerning pairs. Only the data tools link FreeType; the game reads the written records.
//
// The front end draws a glyph of record width W and height H as a quad W x H units whose texture
// corners lie one texel outside the record's box, moved half a texel inward again as every polygon's
// are: its W pixels sample W + 1 texels. Each glyph is therefore drawn into its texels stretched
// by (W + 1) / W across and (H + 1) / H down, so that each pixel of the quad shows the pixel of the
// glyph it covers at the font's own size, its ink where the font's metrics put it. Every record's
// box keeps a clear pixel round the ink, so the filtered edges fade out inside the quad.
#include "tools/FEngPackageWriter.h"
#include "tools/TexturePackWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct TrueTypeFontDesc
{
    const char *FontFile = nullptr; // path of the font file
    const char *Name = nullptr;     // the font's name, may end in "_<LANGUAGE>"
    const char *Texture = nullptr;  // the glyph texture's name (must outlive the texture)
    int PixelSize = 16;             // the em in pixels
    std::vector<uint32_t> Codes;    // the characters, ascending (printable ASCII first)
    // Characters the font lacks drawn as 5 x 7 dots at the capital height: whether the dot at
    // column 0-4 (from the left), row 0-6 (from the top) is inked. Null: such characters are left out.
    bool (*Dot)(uint32_t code, int col, int row) = nullptr;
};

struct TrueTypeFont
{
    FEngFontDesc Font;
    TextureDesc Texture;
    int Ascender = 0;  // pixels above the baseline a line holds (the line's top to its baseline)
    int Descender = 0; // pixels below it
};

// The font and its texture; false with the reason in *error when the file cannot be read as a
// font, the size is out of 4..256, or the glyphs do not fit a 2048 x 2048 texture.
bool RasterizeTrueTypeFont(const TrueTypeFontDesc &desc, TrueTypeFont *out, std::string *error);

// A glyph as the font file describes it at a pixel size (FreeType's metrics, hinted): its ink box
// from the pen on the baseline in pixels (x right, y up) and its advance.
struct TrueTypeGlyphMetrics
{
    float BearingX = 0, BearingY = 0, Width = 0, Height = 0, Advance = 0;
    int Ascender = 0;    // the size's ascender, rounded up to whole pixels
    float Coverage = 0;  // the ink of FreeType's own rendering of the glyph, in whole pixels
};
bool ReadTrueTypeGlyphMetrics(const char *fontFile, int pixelSize, uint32_t code, TrueTypeGlyphMetrics *out,
                              std::string *error);

// Printable ASCII, 0x20 to 0x7E.
std::vector<uint32_t> TrueTypeAsciiCodes();

// A line of text as FreeType renders it at a pixel size (hinted, anti-aliased): the coverage of its
// ink box, rows from the top (0 clear, 255 inked).
struct TrueTypeInk
{
    int Width = 0, Height = 0;
    std::vector<uint8_t> Coverage;
};
// False with the reason when the file cannot be read as a font, the size is out of 4..256 or the
// font lacks one of the characters.
bool RenderTrueTypeText(const char *fontFile, int pixelSize, const std::vector<uint32_t> &codes, TrueTypeInk *out,
                        std::string *error);
