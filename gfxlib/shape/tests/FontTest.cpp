// Glyph search and kerning in both font forms.
#include "gfxlib/shape/Font.h"

#include "tools/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Glyph records sorted by code: code, then the pair count at byte 11 and
// (16-byte records) the first pair index at byte 12.
struct GlyphDesc
{
    uint16_t Code;
    uint8_t Pairs;
    uint16_t FirstPair;
};

struct PairDesc
{
    uint16_t Next;
    int8_t Adjust;
    uint8_t First;
};

// A font: the 28-byte header (glyph count at 10, flags at 12, glyph table at 20,
// kerning table at 24), the glyphs, then the kerning table.
ByteWriter MakeFont(bool wide, const std::vector<GlyphDesc> &glyphs, const std::vector<PairDesc> &pairs)
{
    const int stride = wide ? 16 : 12;
    ByteWriter w;
    w.WriteFill(0, ZJGL::FONT_HEADER_SIZE);
    w.PatchU16(ZJGL::FONT_GLYPH_COUNT_OFFSET, (uint16_t)glyphs.size());
    w.PatchU32(ZJGL::FONT_FLAGS_OFFSET, wide ? ZJGL::FONT_WIDE_GLYPHS : 0);
    w.PatchU32(ZJGL::FONT_GLYPH_TABLE_OFFSET, (uint32_t)w.Size());
    for (const GlyphDesc &g : glyphs)
    {
        const size_t at = w.Size();
        w.WriteFill(0, (size_t)stride);
        w.PatchU16(at, g.Code);
        w.PatchU8(at + 11, g.Pairs);
        if (wide)
            w.PatchU16(at + 12, g.FirstPair);
    }
    w.PatchU32(ZJGL::FONT_KERNING_OFFSET, (uint32_t)w.Size());
    w.WriteU32(wide ? 0 : (uint32_t)pairs.size());
    for (const PairDesc &p : pairs)
    {
        w.WriteU16(p.Next);
        w.WriteU8((uint8_t)p.Adjust);
        w.WriteU8(p.First);
    }
    return w;
}

const uint8_t *Glyphs(const ByteWriter &font)
{
    uint32_t offset;
    std::memcpy(&offset, font.Data() + ZJGL::FONT_GLYPH_TABLE_OFFSET, 4);
    return font.Data() + offset;
}

TEST(FontTest, GlyphsAreFoundByBinarySearchAndMissesAreNull)
{
    const ByteWriter font = MakeFont(true, {{33, 0, 0}, {65, 0, 0}, {66, 0, 0}, {200, 0, 0}, {0x2019, 0, 0}}, {});
    const uint8_t *records = Glyphs(font);
    for (int i = 0; i < 5; i++)
    {
        uint16_t code;
        std::memcpy(&code, records + i * 16, 2);
        EXPECT_EQ(ZJGL::FindGlyph(code, records, 5, 16), records + i * 16) << code;
    }
    EXPECT_EQ(ZJGL::FindGlyph(32, records, 5, 16), nullptr); // below the first
    EXPECT_EQ(ZJGL::FindGlyph(67, records, 5, 16), nullptr);
    EXPECT_EQ(ZJGL::FindGlyph(0xFFFF, records, 5, 16), nullptr);
    EXPECT_EQ(ZJGL::FindGlyph(65, records, 0, 16), nullptr);
}

TEST(FontTest, WideFontsKernFromTheGlyphsOwnRange)
{
    // 'A' owns pairs 1-2, 'V' owns pair 0; pair 3 belongs to nobody.
    const ByteWriter font =
        MakeFont(true, {{'A', 2, 1}, {'B', 0, 0}, {'V', 1, 0}},
                 {{'A', -3, 0}, {'V', -4, 0}, {'W', -2, 0}, {'Y', -9, 0}});
    const uint8_t *records = Glyphs(font);
    const uint8_t *a = ZJGL::FindGlyph('A', records, 3, 16);
    const uint8_t *b = ZJGL::FindGlyph('B', records, 3, 16);
    const uint8_t *v = ZJGL::FindGlyph('V', records, 3, 16);
    const uint32_t size = (uint32_t)font.Size();
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, a, 'V'), -4);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, a, 'W'), -2);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, a, 'Y'), 0); // outside A's range
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, v, 'A'), -3);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, b, 'A'), 0); // no pairs
    // A range running past the font's bytes is read only as far as they go.
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size - 8, a, 'W'), 0);
}

TEST(FontTest, OlderFontsMatchBothCodesInOneTable)
{
    const ByteWriter font =
        MakeFont(false, {{'A', 1, 0}, {'L', 1, 0}, {'T', 0, 0}}, {{'T', -5, 'L'}, {'V', -6, 'A'}, {'T', -1, 'A'}});
    const uint8_t *records = Glyphs(font);
    const uint8_t *a = ZJGL::FindGlyph('A', records, 3, 12);
    const uint8_t *l = ZJGL::FindGlyph('L', records, 3, 12);
    const uint8_t *t = ZJGL::FindGlyph('T', records, 3, 12);
    const uint32_t size = (uint32_t)font.Size();
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, a, 'T'), -1);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, a, 'V'), -6);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, l, 'T'), -5);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, l, 'V'), 0);
    EXPECT_EQ(ZJGL::GetKerning(font.Data(), size, t, 'A'), 0);
    // An entry count beyond the font stops at its end.
    ByteWriter lying = font;
    uint32_t kerning;
    std::memcpy(&kerning, lying.Data() + ZJGL::FONT_KERNING_OFFSET, 4);
    lying.PatchU32(kerning, 0xFFFFFFFF);
    EXPECT_EQ(ZJGL::GetKerning(lying.Data(), size, a, 'Q'), 0);
}

TEST(FontTest, FontHooksLeaveTheFontAsItIs)
{
    const uint8_t bytes[4] = {};
    EXPECT_EQ(ZJGL::NotifyFontLoaded(bytes), bytes);
    ZJGL::NotifyFontReleased(bytes);
}

} // namespace

TEST(FontTest, GlyphTableTakesTheDirectEntryOrSearches)
{
    for (bool wide : {false, true})
    {
        const int stride = wide ? 16 : 12;
        // Codes 32, 33 sit at their direct places; 40 does not (its direct place holds 34).
        const ByteWriter font = MakeFont(wide, {{32, 0, 0}, {33, 0, 0}, {34, 0, 0}, {40, 0, 0}, {200, 0, 0}}, {});
        const ZJGL::GlyphTable table = {font.Data(), (uint32_t)font.Size()};
        EXPECT_EQ(table.Find(33), Glyphs(font) + stride) << wide;
        EXPECT_EQ(table.Find(40), Glyphs(font) + 3 * stride) << wide;
        EXPECT_EQ(table.Find(200), Glyphs(font) + 4 * stride) << wide;
        EXPECT_EQ(table.Find(35), nullptr) << wide;
        EXPECT_EQ(table.Find(5), nullptr) << wide;
        // A glyph table that runs past the font's bytes is not read.
        const ZJGL::GlyphTable cut = {font.Data(), (uint32_t)(ZJGL::FONT_HEADER_SIZE + stride)};
        EXPECT_EQ(cut.Find(32), nullptr) << wide;
    }
}
