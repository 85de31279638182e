// The language writer's checks of the texts it writes: UTF-8 texts become the map's bytes, texts
// already in those bytes stay, and anything the game could not read or show is refused naming its
// label.
#include "tools/LanguageWriter.h"

#include "feng/text/LanguageChunk.h"
#include "feng/text/LocalisedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const uint32_t kLabel = 0x0000002Au;

// A map like the demo's: row 1 names a trade-mark sign and an ellipsis, lead byte 0x81 opens row 2
// with one double-byte character.
LanguageMapDesc TestMap()
{
    LanguageMapDesc map;
    map.SetSingle(0x85, 0x2026);
    map.SetLead(0x81, 2);
    map.Set(2, 0xA1, 0x3042);
    return map;
}

LanguageDesc OneText(const std::string &text)
{
    LanguageDesc l;
    l.Strings = {{7, "BEFORE"}, {kLabel, text}, {9, "AFTER"}};
    l.Map = TestMap();
    return l;
}

TEST(LanguageWriterTest, TextsTheMapCanShowAreWrittenInItsBytes)
{
    struct Case
    {
        const char *What;
        std::string Text;
        std::string Written;
    };
    const Case cases[] = {
        {"plain ASCII", "PLAYER 1", "PLAYER 1"},
        {"UTF-8 O umlaut", "L\xc3\x96SCHEN", "L\xd6SCHEN"},
        {"UTF-8 a umlaut, sharp s, e acute", "\xc3\xa4 \xc3\x9f \xc3\xa9", "\xe4 \xdf \xe9"},
        {"UTF-8 sign the map names", "\xe2\x80\xa6", "\x85"},
        {"UTF-8 trade mark the layout draws for 0x99", "TM\xe2\x84\xa2", "TM\x99"},
        {"UTF-8 ligature oe the layout draws for 0x9C", "\xc5\x93", "\x9c"},
        {"UTF-8 double-byte character", "\xe3\x81\x82!", "\x81\xa1!"},
        {"Latin-1 bytes stay", "W\xc4HLE", "W\xc4HLE"},
        {"a mapped byte 0x80-0x9F stays", "\x85", "\x85"},
        {"a layout byte 0x80-0x9F stays", "\x9c\x99", "\x9c\x99"},
        {"a double-byte pair stays", "\x81\xa1", "\x81\xa1"},
    };
    for (const Case &c : cases)
    {
        LanguageDesc l = OneText(c.Text);
        std::string error;
        EXPECT_TRUE(CheckLanguageTexts(&l, &error)) << c.What << ": " << error;
        EXPECT_EQ(l.Strings[1].Text, c.Written) << c.What;
        EXPECT_EQ(l.Strings[0].Text, "BEFORE") << c.What;
    }
}

TEST(LanguageWriterTest, TextsTheGameCannotReadOrShowAreRefusedNamingTheLabel)
{
    struct Case
    {
        const char *What;
        std::string Text;
        const char *Says;
    };
    const Case cases[] = {
        {"UTF-8 sign not in the map", "5 \xe2\x82\xac", "U+20AC"},
        {"UTF-8 beyond 16 bits", "\xf0\x9f\x98\x80", "U+1F600"},
        {"UTF-8 control character", "\xc3\x96\n", "control byte 0x0A"},
        {"a byte 0x80-0x9F neither map nor layout shows", "A\x80", "byte 0x80 at 1"},
        {"the UTF-8 bytes of O umlaut read as 8-bit when broken", "\xc3\x96\xc3", "byte 0x96 at 1"},
        {"a lead byte at the end", "A\x81", "lead byte 0x81 at 1 without its second byte"},
        {"a lead byte before ASCII", "\x81" "A", "lead byte 0x81 at 0 without its second byte"},
        {"a pair the row does not hold", "\x81\xa2", "pair 0x81 0xA2"},
        {"a tab", "A\tB", "control byte 0x09"},
        {"a delete byte", "A\x7f", "control byte 0x7F"},
        {"a zero byte", std::string("A\0B", 3), "zero byte at 1"},
    };
    for (const Case &c : cases)
    {
        LanguageDesc l = OneText(c.Text);
        std::string error;
        EXPECT_FALSE(CheckLanguageTexts(&l, &error)) << c.What;
        EXPECT_NE(error.find("label 0x0000002A"), std::string::npos) << c.What << ": " << error;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.What << ": " << error;
        EXPECT_EQ(error.find("0x00000007"), std::string::npos) << c.What << ": only the label at fault";
        EXPECT_EQ(l.Strings[1].Text, c.Text) << c.What << ": a refused language is left as it was";
        std::vector<uint8_t> payload = {1, 2, 3};
        EXPECT_FALSE(BuildLanguagePayload(l, &payload, &error)) << c.What;
        EXPECT_EQ(payload.size(), 3u) << c.What << ": nothing written";
    }
}

// Two texts for one label made the game's reader refuse the whole table once; the writer refuses
// them and names the label and both texts, and the test fixture loads nothing.
TEST(LanguageWriterTest, ALabelGivenTwoTextsIsRefused)
{
    LanguageDesc l = OneText("L\xc3\x96SCHEN");
    l.Strings.push_back({kLabel, "DELETE"});
    std::string error;
    EXPECT_FALSE(CheckLanguageTexts(&l, &error));
    EXPECT_NE(error.find("label 0x0000002A (\"DELETE\") is given a second text; the first is \"L\\xC3\\x96SCHEN\""),
              std::string::npos)
        << error;
    ChunkWriter w;
    EXPECT_FALSE(AddLanguageChunk(w, l, &error));
    EXPECT_EQ(w.Bytes().Size(), 0u);
    const LanguageTableFixture table(l);
    EXPECT_FALSE(table.Loaded());
    EXPECT_NE(table.Error().find("0x0000002A"), std::string::npos) << table.Error();
    EXPECT_EQ(GetLanguageTable().Count, 0u);
}

// What the writer converts the game reads back as the characters meant.
TEST(LanguageWriterTest, ConvertedTextsReadBackAsTheirCharacters)
{
    LanguageDesc l = OneText("L\xc3\x96SCHEN \xe2\x84\xa2 \xe3\x81\x82");
    const LanguageTableFixture table(l);
    ASSERT_TRUE(table.Loaded()) << table.Error();
    wchar16 out[16];
    ASSERT_TRUE(ConvertLanguageTextToFE(out, 16, kLabel));
    const std::vector<wchar16> expected = {'L', 0xD6, 'S', 'C', 'H', 'E', 'N', ' ', 0x99, ' ', 0x3042, 0};
    EXPECT_EQ(std::vector<wchar16>(out, out + expected.size()), expected);
    EXPECT_TRUE(ConvertTextToFE(out, 16, FindLanguageString(kLabel))) << "every character known to the map";
}

} // namespace
