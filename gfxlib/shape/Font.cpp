/*
 * Finds glyph records and kerning adjustments directly in a font's raw bytes, without unpacking or
 * copying the font. A caller gets a record from GlyphTable::Find, which tries a direct index
 * before the binary search, and can pass that record to GetKerning with the code that follows.
 * Offsets read from the font are checked against its byte count before the tables behind them are
 * read.
 */
#include "gfxlib/shape/Font.h"

#include <cstring>

namespace ZJGL
{

// Copies the bytes because nothing here guarantees that p is aligned; the value is taken in the
// machine's byte order.
static uint16_t ReadU16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

static uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

const uint8_t *FindGlyph(uint16_t code, const uint8_t *records, int count, int stride)
{
    // With codes 32, 33, 40, 50, 60 a search for 50 reads index 2 (40), then index 3. A count of 0
    // makes high -1 and skips the loop.
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        const uint8_t *record = records + (intptr_t)middle * stride;
        const uint16_t key = ReadU16(record);
        if (key == code)
            return record;
        if (key < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// Fonts with wide glyphs keep each glyph's pairs as a range of the table at
// the kerning offset + 4; older fonts keep one table of every pair, with its
// entry count at the kerning offset, matched on both codes.
int GetKerning(const uint8_t *font, uint32_t fontBytes, const uint8_t *glyph, uint16_t nextCode)
{
    const uint8_t pairs = glyph[11];
    if (pairs == 0 || fontBytes < FONT_HEADER_SIZE)
        return 0;
    const bool wide = (ReadU32(font + FONT_FLAGS_OFFSET) & FONT_WIDE_GLYPHS) != 0;
    // Held in 64 bits so that adding entry offsets to a large table offset cannot wrap past the
    // checks.
    const uint64_t table = ReadU32(font + FONT_KERNING_OFFSET);
    uint64_t first = 0;
    uint64_t last = 0;
    if (wide)
    {
        first = ReadU16(glyph + 12);
        last = first + pairs;
    }
    else
    {
        if (table + 4 > fontBytes)
            return 0;
        last = ReadU32(font + table);
    }
    // An entry has one byte for the first code, so only the low byte is compared: 0x0141 matches
    // as 0x41.
    const uint8_t glyphCode = (uint8_t)ReadU16(glyph);
    for (uint64_t i = first; i < last; i++)
    {
        const uint64_t at = table + 4 + i * 4;
        // Also stops a count or range that runs past the font's end.
        if (at + 4 > fontBytes)
            return 0;
        const uint8_t *entry = font + at;
        if (ReadU16(entry) == nextCode && (wide || entry[3] == glyphCode))
            return (int8_t)entry[2];
    }
    return 0;
}

const uint8_t *NotifyFontLoaded(const uint8_t *font)
{
    return font;
}

void NotifyFontReleased(const uint8_t *)
{
}

const uint8_t *GlyphTable::Find(uint16_t code) const
{
    if (Font == nullptr || FontBytes < FONT_HEADER_SIZE)
        return nullptr;
    const uint32_t flags = ReadU32(Font + FONT_FLAGS_OFFSET);
    const int count = ReadU16(Font + FONT_GLYPH_COUNT_OFFSET);
    const uint32_t table = ReadU32(Font + FONT_GLYPH_TABLE_OFFSET);
    const int stride = (flags & FONT_WIDE_GLYPHS) != 0 ? 16 : 12;
    // The offset is tested first, since FontBytes - table is unsigned and would wrap.
    if (table > FontBytes || (uint64_t)count * (uint64_t)stride > FontBytes - table)
        return nullptr;
    const uint8_t *records = Font + table;
    // Code 65 tries index 33; the stored code is compared because a font with gaps has another
    // glyph there.
    if (code >= 32 && code - 32 < count && ReadU16(records + (code - 32) * stride) == code)
        return records + (code - 32) * stride;
    return FindGlyph(code, records, count, stride);
}

} // namespace ZJGL
