// Look-ups in the language table, its checks on load, and the conversions to 16-bit text.
#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"

#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The strings may be listed in any order: a test below gives 0x90000000 before 100 and still finds
// both.
LanguageDesc Strings(std::vector<LanguageStringDesc> strings)
{
    LanguageDesc l;
    l.Strings = std::move(strings);
    return l;
}

TEST(LocalisedTextTest, BisectionFindsEveryLabelAndNothingBetween)
{
    // Needs to run before the first fixture. The inner scopes then end each table's life before
    // the next one is made.
    EXPECT_EQ(FindLanguageString(5), nullptr) << "no table loaded: nothing is read";
    {
        LanguageTableFixture one(Strings({{500, "ONLY"}}));
        ASSERT_TRUE(one.Loaded());
        EXPECT_STREQ(FindLanguageString(500), "ONLY");
        EXPECT_EQ(FindLanguageString(499), nullptr);
        EXPECT_EQ(FindLanguageString(501), nullptr);
    }
    {
        // As a signed number 0x90000000 is negative and would compare below 100, sending the
        // bisection to the wrong half.
        LanguageTableFixture two(Strings({{0x90000000u, "HIGH"}, {100, "LOW"}}));
        EXPECT_STREQ(FindLanguageString(100), "LOW");
        EXPECT_STREQ(FindLanguageString(0x90000000u), "HIGH") << "labels compare unsigned";
        EXPECT_EQ(FindLanguageString(200), nullptr) << "between the two";
    }
    std::vector<LanguageStringDesc> many;
    // Labels run 3, 10, 17 up to 255, so label + 1 always lands in a gap. The odd count makes the
    // halves uneven, and the letters start again at A after 26 entries.
    for (uint32_t i = 0; i < 37; i++)
        many.push_back({i * 7 + 3, std::string(1, (char)('A' + i % 26))});
    LanguageTableFixture table(Strings(many));
    for (uint32_t i = 0; i < 37; i++)
    {
        ASSERT_NE(FindLanguageString(i * 7 + 3), nullptr) << i;
        EXPECT_EQ(FindLanguageString(i * 7 + 3)[0], 'A' + (int)(i % 26)) << i;
        EXPECT_EQ(FindLanguageString(i * 7 + 4), nullptr) << i;
    }
    // Below the first label and above the last, where a bisection could step outside the table.
    EXPECT_EQ(FindLanguageString(0), nullptr);
    EXPECT_EQ(FindLanguageString(0xFFFFFFFFu), nullptr);
}

TEST(LocalisedTextTest, MissingLabelsGiveTheFallbackAndCopiesAreBounded)
{
    {
        LanguageTableFixture noFallback(Strings({{7, "SEVEN"}}));
        EXPECT_EQ(GetLanguageString(8), nullptr);
        // Filled without a terminator, so the empty string can only come from a zero that the copy
        // wrote.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        CopyLanguageString(buffer, 4, 8);
        EXPECT_STREQ(buffer, "");
    }
    LanguageTableFixture table(Strings({{7, "SEVEN"}, {LANGUAGE_FALLBACK_LABEL, "MISSING"}, {0xBCDD9448u, "TH"}}));
    EXPECT_STREQ(GetLanguageString(7), "SEVEN");
    EXPECT_STREQ(GetLanguageString(8), "MISSING");
    char buffer[4];
    CopyLanguageString(buffer, 4, 7);
    // The size of 4 includes the terminator, which leaves room for three characters.
    EXPECT_STREQ(buffer, "SEV");
    // The label does not follow from the last digit alone: 1 and 21 share one, but 10 and 20 do
    // not. Suffix 9 finds its text in this table, while the label for 2 is absent and gives the
    // fallback.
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

// What the alert channel printed while a test captured it.
std::string sAlerts;
// Appends, so an alert printed in several pieces is still found whole. Tests that check one load
// at a time must clear sAlerts before it.
void CaptureAlerts(int, const char *text)
{
    sAlerts += text;
}

const int kAlertCapture = 6;

// Captures the alerts for a test's life.
struct AlertCapture
{
    AlertCapture()
    {
        sAlerts.clear();
        SysRegisterPrintDevice(kAlertCapture, "print_dev_language_capture", CaptureAlerts);
        SysEnablePrintDevice(kAlertCapture, true);
    }
    // Disabled before the function is removed, so nothing is printed to an empty slot.
    ~AlertCapture()
    {
        SysEnablePrintDevice(kAlertCapture, false);
        SysRegisterPrintDevice(kAlertCapture, nullptr, nullptr);
    }
};

// A payload whose one field is spoiled is refused with an alert that says what is wrong, and the
// table loaded before stays.
TEST(LocalisedTextTest, ChunksWithFieldsOutsideThemAreRefused)
{
    const AlertCapture capture;
    LanguageDesc good = Strings({{1, "A"}, {2, "B"}});
    // Gives the map a lead byte and a row, so the last case below has a lead table to spoil.
    good.Map.SetLead(0x81, 1);
    std::vector<uint8_t> base;
    ASSERT_TRUE(BuildLanguagePayload(good, &base, nullptr));
    LanguageTable parsed = {};
    ASSERT_TRUE(ReadLanguageChunk(base.data(), (uint32_t)base.size(), &parsed));
    EXPECT_EQ(parsed.Count, 2u);
    struct Case
    {
        const char *What;
        uint32_t Offset;
        uint32_t Value;
        const char *Says; // what the refusal says is wrong
    };
    // Reads only the low two bytes of the little-endian offset, which is enough while the map
    // starts below 64 KB.
    const uint32_t mapOffset = base[0] | base[1] << 8;
    // The payload opens with four 32-bit words: map offset, label count, label table offset and
    // string data offset. The table follows at 16 with 8 bytes an entry, label then text offset. A
    // count of 0x20000000 times 8 wraps to 0 in 32 bits, so a size check done in that width would
    // pass it. Writing 3 over the first label puts it above the second, 2. The lead entry for 0x90
    // lies 4 + 256 + 2 * 16 = 292 bytes into the map.
    const Case cases[] = {
        {"label table beyond the end", 8, (uint32_t)base.size(), "label table does not fit"},
        {"count beyond the table", 4, 0x20000000u, "label table does not fit"},
        {"string data beyond the end", 12, (uint32_t)base.size() + 1, "string data starts past its end"},
        {"string offset beyond the data", 16 + 4, 0x7FFFFFFFu, "text starts past the end of its string data"},
        {"labels out of order", 16, 3, "labels fall"},
        {"map beyond the end", 0, (uint32_t)base.size() - 8, "character map does not fit"},
        {"lead byte naming a row outside", mapOffset + 4 + 256 + 2 * (0x90 - 128), 40, "names a row past its end"},
    };
    LanguageTableFixture before(Strings({{42, "KEPT"}}));
    for (const Case &c : cases)
    {
        // Each case starts from a fresh copy of the good payload behind an 8-byte chunk header, so
        // the overwritten word is the only thing wrong with it.
        std::vector<uint8_t> chunk(8 + base.size());
        bChunk *header = (bChunk *)chunk.data();
        header->SetID(BCHUNK_LANGUAGE);
        header->SetSize((uint32_t)base.size());
        std::memcpy(chunk.data() + 8, base.data(), base.size());
        std::memcpy(chunk.data() + 8 + c.Offset, &c.Value, 4);
        const char *refusal = nullptr;
        EXPECT_FALSE(ReadLanguageChunk(header->GetData(), header->GetSize(), &parsed, &refusal)) << c.What;
        ASSERT_NE(refusal, nullptr) << c.What;
        EXPECT_NE(std::strstr(refusal, c.Says), nullptr) << c.What << ": " << refusal;
        sAlerts.clear();
        // The 1 means that the chunk was a language chunk and was dealt with, not that its table
        // was accepted; a chunk with another id gives 0, as at the end of this test.
        EXPECT_EQ(LanguageChunk::Load(header), 1) << c.What;
        EXPECT_NE(sAlerts.find(std::string("refused: ") + refusal), std::string::npos) << c.What << ": " << sAlerts;
        EXPECT_STREQ(FindLanguageString(42), "KEPT") << c.What;
        LanguageChunk::Unload(header);
        EXPECT_STREQ(FindLanguageString(42), "KEPT") << c.What << ": a refused chunk clears nothing";
    }
    // A text whose bytes run to the chunk's end with no zero among them.
    std::vector<uint8_t> unterminated = base;
    std::memset(unterminated.data() + unterminated.size() - 4, 'A', 4);
    // Text offsets count from the string data, taken to start at 32: the 16-byte header plus two
    // 8-byte entries. This offset therefore points at the four A bytes, and the next line stores
    // it in the second entry, whose offset field is at 16 + 8 + 4 = 28.
    const uint32_t last = (uint32_t)unterminated.size() - 32 - 4;
    std::memcpy(unterminated.data() + 16 + 8 + 4, &last, 4);
    const char *refusal = nullptr;
    EXPECT_FALSE(ReadLanguageChunk(unterminated.data(), (uint32_t)unterminated.size(), &parsed, &refusal));
    EXPECT_NE(std::strstr(refusal != nullptr ? refusal : "", "without a terminator"), nullptr);
    // A bare header with size 0 and a foreign id: both calls must leave it to some other loader.
    std::vector<uint8_t> other(8, 0);
    ((bChunk *)other.data())->SetID(0x39001);
    EXPECT_EQ(LanguageChunk::Load((bChunk *)other.data()), 0);
    EXPECT_EQ(LanguageChunk::Unload((bChunk *)other.data()), 0);
}

// A table that gives a label more than one text (the writer refuses to make one) is kept: the
// look-up finds the first text wherever the bisection lands, the other labels are all found, and
// the alert names each repeated label once.
TEST(LocalisedTextTest, ARepeatedLabelKeepsTheTableAndItsFirstText)
{
    const AlertCapture capture;
    // Tries every position in tables of 1 to 24 labels, because the entry a bisection hits first
    // among equal labels depends on both the table's size and the position.
    for (uint32_t count = 1; count <= 24; count++)
    {
        for (uint32_t at = 0; at < count; at++)
        {
            // count labels 10, 20, ...; the one at index at is given three texts.
            LanguageDesc l;
            for (uint32_t i = 0; i < count; i++)
                l.Strings.push_back({(i + 1) * 10, "T" + std::to_string(i)});
            const uint32_t repeated = (at + 1) * 10;
            // Both extra texts are added after all the others, yet the one listed first must still
            // be the one found.
            l.Strings.push_back({repeated, "SECOND"});
            l.Strings.push_back({repeated, "THIRD"});
            const std::vector<uint8_t> payload = BuildUncheckedLanguagePayload(l);
            std::vector<uint8_t> chunk(8 + payload.size());
            bChunk *header = (bChunk *)chunk.data();
            header->SetID(BCHUNK_LANGUAGE);
            header->SetSize((uint32_t)payload.size());
            std::memcpy(chunk.data() + 8, payload.data(), payload.size());
            sAlerts.clear();
            ASSERT_EQ(LanguageChunk::Load(header), 1);
            // The repeats are kept as entries, not merged, hence count + 2.
            ASSERT_EQ(GetLanguageTable().Count, count + 2) << count << " " << at << ": " << sAlerts;
            for (uint32_t i = 0; i < count; i++)
            {
                ASSERT_NE(FindLanguageString((i + 1) * 10), nullptr) << count << " " << at << " " << i;
                // The std::string operand makes this compare the characters and not the addresses.
                EXPECT_EQ(FindLanguageString((i + 1) * 10), "T" + std::to_string(i)) << count << " " << at;
                EXPECT_EQ(FindLanguageString((i + 1) * 10 + 5), nullptr) << count << " " << at << " " << i;
            }
            char name[16];
            std::snprintf(name, sizeof(name), "0x%08X", repeated);
            const size_t named = sAlerts.find(name);
            EXPECT_NE(named, std::string::npos) << sAlerts;
            EXPECT_EQ(sAlerts.find(name, named + 1), std::string::npos) << "named once: " << sAlerts;
            EXPECT_EQ(sAlerts.find("refused"), std::string::npos) << sAlerts;
            // The table must be unloaded while the chunk's bytes still exist; the vector holding
            // them ends with this pass.
            LanguageChunk::Unload(header);
        }
    }
    LanguageTable table = {};
    // Deliberately smaller than the number of repeated labels: the function returns the full count
    // of 3 but writes only as many labels as fit, so 5 is counted and not stored. Label 3 occurs
    // three times and still counts once.
    uint32_t labels[2];
    std::vector<LanguageStringDesc> many;
    for (uint32_t label : {1u, 1u, 2u, 3u, 3u, 3u, 4u, 5u, 5u})
        many.push_back({label, "X"});
    const std::vector<uint8_t> payload = BuildUncheckedLanguagePayload(Strings(many));
    ASSERT_TRUE(ReadLanguageChunk(payload.data(), (uint32_t)payload.size(), &table));
    EXPECT_EQ(FindRepeatedLanguageLabels(table, labels, 2), 3u) << "labels 1, 3 and 5";
    EXPECT_EQ(labels[0], 1u);
    EXPECT_EQ(labels[1], 3u);
}

TEST(LocalisedTextTest, LanguageTextConvertsThroughTheMap)
{
    // Byte 0x99 maps by itself; byte 0x81 leads into row 2, where a second byte of 0xA1 gives
    // 0x3042.
    LanguageMapDesc map;
    map.SetSingle(0x99, 0x2122);
    map.SetLead(0x81, 2);
    map.Set(2, 0xA1, 0x3042);
    const std::vector<uint16_t> &m = map.Words;
    // Points into the map's own vector, so the map must stay alive and unchanged while the cases
    // run.
    const uint8_t *words = (const uint8_t *)m.data();
    struct Case
    {
        const char *Text;
        std::vector<wchar16> Expected;
        bool Known;
    };
    // A character the map cannot resolve becomes an underscore and makes the result false, but
    // conversion goes on with the rest. The literal \x81 is split from Ax because A would
    // otherwise be read as a further hexadecimal digit.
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
        // Filling with 0xEE proves that the closing zero checked below was written by the
        // conversion.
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
    EXPECT_TRUE(ConvertTextToFE(out, 4, "\x99"));
    EXPECT_EQ(out[0], 0x99);
    LanguageDesc language = Strings({{3, "\x99"}});
    language.Map = map;
    LanguageTableFixture table(language);
    EXPECT_TRUE(ConvertLanguageTextToFE(out, 4, 3));
    EXPECT_EQ(out[0], 0x2122);
    // Label 4 is not in the table and there is no fallback text: the call fails and also empties
    // the buffer, which still held 0x2122 from the call before.
    EXPECT_FALSE(ConvertLanguageTextToFE(out, 4, 4));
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
    // C3 A9 decodes as 3 * 64 + 0x29 = 0xE9, and E3 81 82 as 0x3042. A sequence that is cut short,
    // starts with a continuation byte or needs four bytes is not decoded: its bytes are widened
    // one by one and the result is false. EF BF BF is well formed, so it stays valid although
    // 0xFFFF is reduced to 0xFF.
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
    // On the way back 0xFF80 returns to the byte 0x80, while 0x00E9 and 0x3042 have no eight-bit
    // form here and are dropped without a substitute. A size of 2 leaves room for one character
    // and the terminator.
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
    // The pool is a multiple of 64, and the 63 allows for what rounding down to such a multiple
    // can take off.
    EXPECT_GE(latin, 289784 - 63);
    EXPECT_GE(korean, 225528 - 63);
    // Takes each language's fixed part away and compares what remains; equal remainders would mean
    // that the argument did not change the texture total.
    EXPECT_NE(latin - 289784, korean - 225528) << "each sums its own language's textures";
}

} // namespace
