// Look-ups in the language table, its checks on load, and the conversions to 16-bit text.
#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"

#include "base/files/bChunk.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

LanguageDesc Strings(std::vector<LanguageStringDesc> strings)
{
    LanguageDesc l;
    l.Strings = std::move(strings);
    return l;
}

TEST(LocalisedTextTest, BisectionFindsEveryLabelAndNothingBetween)
{
    EXPECT_EQ(FindLanguageString(5), nullptr) << "no table loaded: nothing is read";
    {
        LanguageTableFixture one(Strings({{500, "ONLY"}}));
        ASSERT_TRUE(one.Loaded());
        EXPECT_STREQ(FindLanguageString(500), "ONLY");
        EXPECT_EQ(FindLanguageString(499), nullptr);
        EXPECT_EQ(FindLanguageString(501), nullptr);
    }
    {
        LanguageTableFixture two(Strings({{0x90000000u, "HIGH"}, {100, "LOW"}}));
        EXPECT_STREQ(FindLanguageString(100), "LOW");
        EXPECT_STREQ(FindLanguageString(0x90000000u), "HIGH") << "labels compare unsigned";
        EXPECT_EQ(FindLanguageString(200), nullptr) << "between the two";
    }
    std::vector<LanguageStringDesc> many;
    for (uint32_t i = 0; i < 37; i++)
        many.push_back({i * 7 + 3, std::string(1, (char)('A' + i % 26))});
    LanguageTableFixture table(Strings(many));
    for (uint32_t i = 0; i < 37; i++)
    {
        ASSERT_NE(FindLanguageString(i * 7 + 3), nullptr) << i;
        EXPECT_EQ(FindLanguageString(i * 7 + 3)[0], 'A' + (int)(i % 26)) << i;
        EXPECT_EQ(FindLanguageString(i * 7 + 4), nullptr) << i;
    }
    EXPECT_EQ(FindLanguageString(0), nullptr);
    EXPECT_EQ(FindLanguageString(0xFFFFFFFFu), nullptr);
}

TEST(LocalisedTextTest, MissingLabelsGiveTheFallbackAndCopiesAreBounded)
{
    {
        LanguageTableFixture noFallback(Strings({{7, "SEVEN"}}));
        EXPECT_EQ(GetLanguageString(8), nullptr);
        char buffer[4] = {'x', 'x', 'x', 'x'};
        CopyLanguageString(buffer, 4, 8);
        EXPECT_STREQ(buffer, "");
    }
    LanguageTableFixture table(Strings({{7, "SEVEN"}, {LANGUAGE_FALLBACK_LABEL, "MISSING"}, {0xBCDD9448u, "TH"}}));
    EXPECT_STREQ(GetLanguageString(7), "SEVEN");
    EXPECT_STREQ(GetLanguageString(8), "MISSING");
    char buffer[4];
    CopyLanguageString(buffer, 4, 7);
    EXPECT_STREQ(buffer, "SEV");
    EXPECT_EQ(GetOrdinalSuffixLabel(10), 0xBCDD9448u);
    EXPECT_EQ(GetOrdinalSuffixLabel(1), 0xBC4CE12Fu);
    EXPECT_EQ(GetOrdinalSuffixLabel(21), 0xBC4CE12Fu);
    EXPECT_EQ(GetOrdinalSuffixLabel(20), 0x7447C0E3u);
    EXPECT_EQ(GetOrdinalSuffixLabel(-3), 0xBD498562u) << "no index outside the ten";
    EXPECT_STREQ(GetOrdinalSuffix(9), "TH");
    EXPECT_STREQ(GetOrdinalSuffix(2), "MISSING");
    EXPECT_STREQ(GetLanguageName(2), "GERMAN");
    EXPECT_STREQ(GetLanguageName(11), "UNKNOWN");
    EXPECT_STREQ(GetLanguageName(-1), "UNKNOWN");
}

// A payload whose one field is spoiled is refused, and the table loaded before stays.
TEST(LocalisedTextTest, ChunksWithFieldsOutsideThemAreRefused)
{
    LanguageDesc good = Strings({{1, "A"}, {2, "B"}});
    good.Map.SetLead(0x81, 1);
    const std::vector<uint8_t> base = BuildLanguagePayload(good);
    LanguageTable parsed = {};
    ASSERT_TRUE(ReadLanguageChunk(base.data(), (uint32_t)base.size(), &parsed));
    EXPECT_EQ(parsed.Count, 2u);
    struct Case
    {
        const char *What;
        uint32_t Offset;
        uint32_t Value;
    };
    const uint32_t mapOffset = base[0] | base[1] << 8;
    const Case cases[] = {
        {"label table beyond the end", 8, (uint32_t)base.size()},
        {"count beyond the table", 4, 0x20000000u},
        {"string data beyond the end", 12, (uint32_t)base.size() + 1},
        {"string offset beyond the data", 16 + 4, 0x7FFFFFFFu},
        {"labels out of order", 16, 3},
        {"map beyond the end", 0, (uint32_t)base.size() - 8},
        {"lead byte naming a row outside", mapOffset + 4 + 256 + 2 * (0x90 - 128), 40},
    };
    LanguageTableFixture before(Strings({{42, "KEPT"}}));
    for (const Case &c : cases)
    {
        std::vector<uint8_t> chunk(8 + base.size());
        bChunk *header = (bChunk *)chunk.data();
        header->SetID(BCHUNK_LANGUAGE);
        header->SetSize((uint32_t)base.size());
        std::memcpy(chunk.data() + 8, base.data(), base.size());
        std::memcpy(chunk.data() + 8 + c.Offset, &c.Value, 4);
        EXPECT_EQ(LanguageChunk::Load(header), 1) << c.What;
        EXPECT_STREQ(FindLanguageString(42), "KEPT") << c.What;
        LanguageChunk::Unload(header);
        EXPECT_STREQ(FindLanguageString(42), "KEPT") << c.What << ": a refused chunk clears nothing";
    }
    std::vector<uint8_t> other(8, 0);
    ((bChunk *)other.data())->SetID(0x39001);
    EXPECT_EQ(LanguageChunk::Load((bChunk *)other.data()), 0);
    EXPECT_EQ(LanguageChunk::Unload((bChunk *)other.data()), 0);
}

TEST(LocalisedTextTest, LanguageTextConvertsThroughTheMap)
{
    LanguageMapDesc map;
    map.SetSingle(0x99, 0x2122);
    map.SetLead(0x81, 2);
    map.Set(2, 0xA1, 0x3042);
    const std::vector<uint16_t> &m = map.Words;
    const uint8_t *words = (const uint8_t *)m.data();
    struct Case
    {
        const char *Text;
        std::vector<wchar16> Expected;
        bool Known;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}, true},
        {"\x80", {0x80}, true},                      // entry 0 keeps the byte
        {"\x99!", {0x2122, '!'}, true},
        {"\x81\xa1x", {0x3042, 'x'}, true},          // a double-byte character
        {"\x81\xa2", {'_'}, false},                  // the row does not know the second byte
        {"\x81" "Ax", {'_', 'x'}, false},            // a second byte below 0x80 is consumed
        {"a\x81", {'a', '_'}, false},                // the terminator is never a second byte
    };
    for (const Case &c : cases)
    {
        wchar16 out[8];
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(ConvertToFEChars(words, out, 8, c.Text), c.Known) << c.Text;
        for (size_t i = 0; i < c.Expected.size(); i++)
            EXPECT_EQ(out[i], c.Expected[i]) << c.Text << " " << i;
        EXPECT_EQ(out[c.Expected.size()], 0) << c.Text;
    }
    wchar16 small[3];
    ConvertToFEChars(words, small, 3, "ABCDEF");
    EXPECT_EQ(small[1], 'B');
    EXPECT_EQ(small[2], 0) << "count includes the terminator";

    // Without a table bytes are widened; with one its map is used.
    wchar16 out[4];
    EXPECT_TRUE(ConvertLanguageText(out, 4, "\x99"));
    EXPECT_EQ(out[0], 0x99);
    LanguageDesc language = Strings({{3, "\x99"}});
    language.Map = map;
    LanguageTableFixture table(language);
    EXPECT_TRUE(GetWideLanguageString(out, 4, 3));
    EXPECT_EQ(out[0], 0x2122);
    EXPECT_FALSE(GetWideLanguageString(out, 4, 4));
    EXPECT_EQ(out[0], 0);
}

TEST(LocalisedTextTest, Utf8AndBackToEightBit)
{
    struct Case
    {
        const char *Text;
        std::vector<wchar16> Expected;
        bool Valid;
    };
    const Case cases[] = {
        {"\xc3\xa9", {0x00E9}, true},
        {"a\xc3", {'a', 0x00C3}, false},
        {"\xe3\x81\x82", {0x3042}, true},
        {"\xef\xbf\xbf", {0x00FF}, true},            // 0xFF80 and above keep the low byte
        {"\xf0\x9f\x98\x80", {0xF0, 0x9F, 0x98, 0x80}, false},
        {"\xa9z", {0xA9, 'z'}, false},
    };
    for (const Case &c : cases)
    {
        wchar16 out[8];
        EXPECT_EQ(ConvertUTF8ToFEChars(out, 8, c.Text), c.Valid) << c.Text;
        for (size_t i = 0; i < c.Expected.size(); i++)
            EXPECT_EQ(out[i], c.Expected[i]) << c.Text << " " << i;
        EXPECT_EQ(out[c.Expected.size()], 0) << c.Text;
    }
    const wchar16 wide[] = {'H', 0x00E9, 0xFF80, 0x3042, 'i', 0};
    char narrow[8];
    ConvertFEToChars(narrow, 8, wide);
    EXPECT_STREQ(narrow, "H\x80i");
    ConvertFEToChars(narrow, 2, wide);
    EXPECT_STREQ(narrow, "H");
}

TEST(LocalisedTextTest, LanguagePoolIsSizedForTheTerritory)
{
    const int latin = GetLanguageMemoryPoolSize(0);
    const int korean = GetLanguageMemoryPoolSize(2);
    EXPECT_EQ(latin % 64, 0);
    EXPECT_EQ(korean % 64, 0);
    EXPECT_GE(latin, 289784 - 63);
    EXPECT_GE(korean, 225528 - 63);
    EXPECT_NE(latin - 289784, korean - 225528) << "each sums its own language's textures";
}

} // namespace
