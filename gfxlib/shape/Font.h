// The glyph and kerning look-ups of the front end's fonts. A font's glyph data
// (the front end owns its layout) has a flags word at byte 12 (bit 0x40000:
// 16-byte glyph records and per-glyph kerning ranges, else 12-byte records),
// the glyph count (16-bit) at byte 10, the glyph-table offset at byte 20 and the
// kerning-table offset at byte 24. A glyph record starts with its 16-bit code,
// has its kerning pair count at byte 11 and, in 16-byte records, its first
// pair index (16-bit) at byte 12. Kerning entries are 4 bytes: the next code
// (16-bit), the adjustment (signed 8-bit), the first code (8-bit).
#pragma once

#include <cstdint>

namespace ZJGL
{

const uint32_t FONT_FLAGS_OFFSET = 12;
const uint32_t FONT_GLYPH_COUNT_OFFSET = 10;
const uint32_t FONT_GLYPH_TABLE_OFFSET = 20;
const uint32_t FONT_KERNING_OFFSET = 24;
const uint32_t FONT_HEADER_SIZE = 28;
const uint32_t FONT_WIDE_GLYPHS = 0x40000;

// Binary search of count glyph records of stride bytes sorted by their leading
// 16-bit code; null when none has the code.
const uint8_t *FindGlyph(uint16_t code, const uint8_t *records, int count, int stride);

// The adjustment between a glyph of the font and the code that follows it; 0
// when the glyph has no pairs or none matches. fontBytes bounds the kerning
// table: entries outside the font's bytes are not read.
int GetKerning(const uint8_t *font, uint32_t fontBytes, const uint8_t *glyph, uint16_t nextCode);

// A font's glyph table: direct look-up by code - 32, else the binary search.
struct GlyphTable
{
    const uint8_t *Font;
    uint32_t FontBytes;

    // The glyph record of a code: the entry at code - 32 when it is below the glyph count and
    // carries that code, else the binary search over the records (16 bytes with the wide-glyph
    // flag, else 12). Null when the font has none, or its table does not lie inside its bytes.
    const uint8_t *Find(uint16_t code) const;
};

// The font hooks: none is installed in this system, so a loaded font is used as
// it is and a released one needs nothing.
const uint8_t *NotifyFontLoaded(const uint8_t *font);
void NotifyFontReleased(const uint8_t *font);

} // namespace ZJGL
