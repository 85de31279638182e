#pragma once
// The text metrics and layout of String objects in a package font: character advances with
// kerning, line widths with word wrap, the widest line, line counts and heights, justification
// offsets, and the layout of a text into glyph quads.
//
// Text flags (the object's flags): 0x20 newlines ('\n' and '^') are ordinary characters; 0x80 a
// no-break space (160) is a space with no kerning; 0x100 glyphs take the object's z; 0x200 wrap
// at any character rather than at spaces; 0x20 or 0x800 switch inline tokens ("$name$", which
// take no space) off. Justification: bit 0 centre, bit 1 right-align, bit 2 centre vertically,
// bit 3 bottom-align.
#include "base/bString.h"
#include "feng/FEFileFormat.h"

#include <cstdint>

struct FEFont;
struct FEObject;

enum : uint32_t
{
    FE_TEXT_NEWLINE_IS_CHAR = 0x20,
    FE_TEXT_NBSP_IS_SPACE = 0x80,
    FE_TEXT_USE_Z = 0x100,
    FE_TEXT_WRAP_ANYWHERE = 0x200,
    FE_TEXT_NO_TOKENS = 0x820,
    FE_TEXT_BUFFER = 2048,
};

// The character a glyph is looked up by: from 0xFF00 on the low byte (0xFF41 is 'A'), 153 the trade-mark sign, 156
// the ligature oe, and with flag 0x80 the no-break space a space.
uint32_t FEMapTextChar(uint32_t c, uint32_t flags);
// The font's glyph of a (mapped) character; false when it has none.
bool FEFontGetGlyph(const FEFont *font, uint32_t c, FEGlyphRecord *out);
// The kerning between two (mapped) characters; 0 when the font has no such pair.
int FEFontGetKerning(const FEFont *font, uint32_t first, uint32_t second);
// The length of the inline token at text ('$', a non-empty name, and the closing '$' or the end
// of the text), 0 when none starts there.
int FETokenLength(const wchar16 *text);

// The advance of a character (0 for a newline unless flag 0x20, for '\r' and for characters the
// font lacks), with the kerning after the previous character when one is given (not 0).
float FEngCharAdvance(const FEFont *font, uint32_t c, uint32_t previous, uint32_t flags);
// The width of the line that starts at text. With a wrap width, a line whose sum reaches it
// before its last character ends early (wrapped set): at the last space, or with flag 0x200 before
// the character that reached it; with no space seen, the whole sum.
float FEngLineWidth(const FEFont *font, const wchar16 *text, uint32_t flags, int wrapWidth, bool *wrapped);
float FEngWidestLine(const FEFont *font, const wchar16 *text, uint32_t flags);
// Newlines x (leading + line height), plus a line height when the last line shows a glyph; an
// empty text is one line height.
float FEngTextHeight(const FEFont *font, const wchar16 *text, int leading);
int FEngLineCount(const FEFont *font, const wchar16 *text, uint32_t flags, int wrapWidth);
float FEngJustifyX(uint32_t justification, float width);
float FEngJustifyY(uint32_t justification, float height);

// One glyph's quad in the object's space.
struct FEGlyphQuad
{
    float X0, Y0, X1, Y1, Z;
    float U0, V0, U1, V1;
};
typedef void (*FEGlyphSink)(void *context, const FEGlyphQuad &quad);

// The text a String object shows: its own text with flag 0x2, else its label's language text
// converted into buffer (FE_TEXT_BUFFER characters), else its own text. Never null.
const wchar16 *FEngStringText(const FEObject *object, wchar16 *buffer);
// Lays the text out as the object's justification, leading and wrap width say, handing each
// glyph's quad (texture corners on a texture of the given size) to the sink.
void FEngLayoutString(const FEFont *font, int textureWidth, int textureHeight, const wchar16 *text,
                      const FEObject *object, FEGlyphSink sink, void *context);
