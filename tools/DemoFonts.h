#pragma once
// The demo data set's fonts, rasterised from Debian's DejaVu fonts (fonts-dejavu-core):
// - "Demo_Body": DejaVu Sans, the front end's and the HUD's texts; also the font the dialogs and
//   the fonts missing from a package fall back to ("FONT_7G3JACUP"), with the trade-mark sign and
//   the double-byte language's sign (DejaVu has no kana: a 5 x 7 dot sign stands for it);
// - "Demo_Title": DejaVu Sans Bold, the screens' titles;
// - "Demo_Large": DejaVu Sans Bold, the race's countdown;
// - "Demo_Small": DejaVu Sans, smaller, the help bar's button captions.
// A package names a font by its resource "FONTS\<name>.ffn".
#include "tools/FEngPackageWriter.h"
#include "tools/TrueTypeFontWriter.h"

#include <string>
#include <vector>

enum DemoFontId
{
    DEMO_FONT_BODY,
    DEMO_FONT_TITLE,
    DEMO_FONT_LARGE,
    DEMO_FONT_SMALL,
    DEMO_FONT_COUNT,
};

struct DemoFontSpec
{
    const char *Resource; // the package resource naming it
    const char *Name;     // the font chunk's name
    const char *Texture;  // its glyph texture
    const char *File;     // the DejaVu file, in VX_DEJAVU_FONT_DIR
    int PixelSize;        // the em in pixels
};
extern const DemoFontSpec kDemoFonts[DEMO_FONT_COUNT];

// The path of a DejaVu font file.
std::string DemoFontPath(const char *file);
// One demo font rasterised; false with the reason when the font file cannot be used.
bool BuildDemoFont(DemoFontId id, TrueTypeFont *out, std::string *error);
// The demo fonts' glyph textures and fonts, and the fallback font; a font that cannot be made is
// left out with a message on standard error (its texts then draw nothing).
void CollectDemoFonts(std::vector<TextureDesc> *textures, std::vector<FEngFontDesc> *fonts);
// Writes the demo fonts' chunks, for a front end that lays out or measures their texts; their glyph
// textures are appended to `glyphs` when given (to be registered by the caller).
void AddDemoFontChunks(ChunkWriter &w, std::vector<TextureDesc> *glyphs = nullptr);
// The double-byte language's sign as 5 x 7 dots (column 0-4 from the left, row 0-6 from the top).
bool DemoWideSignDot(uint32_t code, int col, int row);
