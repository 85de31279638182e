// Fuzz target: any bytes as a font's glyph data, searched for every glyph its
// table claims and kerned against its neighbours, and as a chain of shape
// blocks walked for every block kind. The bytes are an exact-size heap copy,
// so the sanitizer sees any read outside them.
#include "gfxlib/shape/Font.h"
#include "gfxlib/shape/Shape.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

static uint32_t gChecksum;

static uint32_t ReadU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

static void Font(const uint8_t *font, size_t size)
{
    if (size < ZJGL::FONT_HEADER_SIZE)
        return;
    const int stride = (ReadU32(font + ZJGL::FONT_FLAGS_OFFSET) & ZJGL::FONT_WIDE_GLYPHS) ? 16 : 12;
    uint16_t count;
    std::memcpy(&count, font + ZJGL::FONT_GLYPH_COUNT_OFFSET, 2);
    const uint32_t table = ReadU32(font + ZJGL::FONT_GLYPH_TABLE_OFFSET);
    if (table > size)
        return;
    // The glyphs the table claims, as far as the bytes hold them.
    const size_t fit = (size - table) / (size_t)stride;
    const int glyphs = count < fit ? count : (int)fit;
    const uint8_t *records = font + table;
    for (int i = 0; i < glyphs; i++)
    {
        uint16_t code;
        std::memcpy(&code, records + (size_t)i * stride, 2);
        const uint8_t *glyph = ZJGL::FindGlyph(code, records, glyphs, stride);
        if (glyph == nullptr)
            continue;
        uint16_t next;
        std::memcpy(&next, records + (size_t)((i + 1) % glyphs) * stride, 2);
        gChecksum += (uint32_t)ZJGL::GetKerning(font, (uint32_t)size, glyph, next);
        gChecksum += (uint32_t)ZJGL::GetKerning(font, (uint32_t)size, glyph, (uint16_t)(code + 1));
    }
    gChecksum += ZJGL::FindGlyph(0, records, glyphs, stride) != nullptr;
}

static void Chain(uint8_t *bytes, size_t size)
{
    for (int kind : {ZJGL::SHAPE_KIND_129, ZJGL::SHAPE_KIND_IMAGE, ZJGL::SHAPE_KIND_PALETTE, ZJGL::SHAPE_KIND_GRID,
                     ZJGL::SHAPE_KIND_TEXT, ZJGL::SHAPE_KIND_NAME})
    {
        ZJGL::Shape *block = ZJGL::Shape::FindBlock((ZJGL::Shape *)bytes, (uint32_t)size, kind);
        if (block != nullptr)
            gChecksum += ZJGL::Shape::BlockByteSize(block);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t *copy = (uint8_t *)std::malloc(size > 0 ? size : 1);
    std::memcpy(copy, data, size);
    Font(copy, size);
    Chain(copy, size);
    std::free(copy);
    return 0;
}
