#include "base/StringHash.h"
#include "cars/parts/CarSlots.h"
#include "customization/paint/PaintSwatches.h"
#include "customization/shops/ShopSlotMaps.h"
#include "feng/widgets/OnlineRaceOptionRows.h"
#include "tools/DemoData.h"
#include "tools/DemoLanguageData.h"
#include "tools/DemoStyleData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

// Every demo writer adds its own texts; the language writer refuses a label given two texts (the
// game would show only the first of them), so each label is written once.
TEST(DemoLanguageTest, EachLabelHasOneTextAndTheTableLoads)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        const LanguageDesc language = DemoLanguage(name);
        std::map<uint32_t, int> uses;
        for (const LanguageStringDesc &s : language.Strings)
            uses[s.Label]++;
        for (const auto &[label, count] : uses)
            EXPECT_EQ(1, count) << name << " label 0x" << std::hex << label;
        const LanguageTableFixture table(language);
        EXPECT_TRUE(table.Loaded()) << name;
    }
}

// A label that is the hash of a word (the game asks for "ACCEPT", "BACK", "SELECT" by their hashes,
// as it does for any text of the table) reads that word in English.
TEST(DemoLanguageTest, ALabelThatIsAWordsHashReadsThatWord)
{
    const LanguageDesc language = DemoLanguage("ENGLISH");
    std::map<uint32_t, std::string> texts;
    std::set<std::string> words = {"ACCEPT", "BACK", "SELECT", "CANCEL", "CONTINUE", "YES", "NO", "OK"};
    for (const LanguageStringDesc &s : language.Strings)
    {
        texts[s.Label] = s.Text;
        words.insert(s.Text);
    }
    int checked = 0;
    for (const std::string &word : words)
    {
        const auto found = texts.find(FEHashUpper(word.c_str()));
        if (found == texts.end())
            continue;
        EXPECT_EQ(found->second, word) << "label 0x" << std::hex << found->first;
        checked++;
    }
    EXPECT_GE(checked, 3);
}

// The buttons of one dialog read in one case: the challenge screen's and the messenger's
// three-button answer (accept, decline and block, decline) stand beside "ACCEPT".
TEST(DemoLanguageTest, TheButtonsOfOneDialogShareOneCase)
{
    const struct
    {
        const char *Dialog;
        std::vector<uint32_t> Labels;
    } dialogs[] = {
        {"invitation answer", {0x4F876B6Fu, 0x308DB484u, 0x2C119933u}},
        {"yes or no", {0xF770u, 0x061Cu}},
    };
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        std::map<uint32_t, std::string> texts;
        for (const LanguageStringDesc &s : DemoLanguage(name).Strings)
            texts[s.Label] = s.Text;
        for (const auto &dialog : dialogs)
        {
            std::set<bool> capitals;
            for (uint32_t label : dialog.Labels)
            {
                const auto found = texts.find(label);
                ASSERT_TRUE(found != texts.end()) << name << " 0x" << std::hex << label;
                bool upper = true;
                for (unsigned char c : found->second)
                    upper = upper && std::toupper(c) == c;
                capitals.insert(upper);
            }
            EXPECT_EQ(capitals.size(), 1u) << name << " " << dialog.Dialog;
        }
    }
}

// The demo's tables pass the writer's checks of their texts: every text is one the game reads
// and shows, and no label has two texts.
TEST(DemoLanguageTest, TextsPassTheWritersChecks)
{
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        LanguageDesc language = DemoLanguage(name);
        std::string error;
        EXPECT_TRUE(CheckLanguageTexts(&language, &error)) << name << ":\n" << error;
    }
}

// A table the writer refuses is reported as a problem naming its language (the data tool then exits
// with an error), and its bundle carries no table; the demo's own tables report nothing.
TEST(DemoLanguageTest, ARefusedTableIsAProblemOfTheDataSet)
{
    LanguageDesc twice = DemoLanguage("ENGLISH");
    twice.Strings.push_back({twice.Strings.front().Label, "A SECOND TEXT"});
    std::vector<std::string> problems;
    const std::vector<uint8_t> refused = BuildDemoLanguageBundle(twice, "ENGLISH", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("the ENGLISH language table is refused"), std::string::npos) << problems[0];
    const std::vector<uint8_t> kept = BuildDemoLanguageBundle(DemoLanguage("ENGLISH"), "ENGLISH", &problems);
    EXPECT_EQ(problems.size(), 1u) << "the demo's own table passes";
    EXPECT_LT(refused.size(), kept.size()) << "the refused table is left out of its bundle";
    problems.clear();
    BuildDemoDataFiles(&problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The online car select's questions print their label's text as the dialog's message: each has a
// text of its own in both languages (an absent label prints an empty question).
TEST(DemoLanguageTest, TheOnlineCarSelectsAndTheQuitKeysQuestionsHaveTheirTexts)
{
    const LanguageDesc english = DemoLanguage("ENGLISH"), german = DemoLanguage("GERMAN");
    auto text = [](const LanguageDesc &language, uint32_t label) {
        for (const LanguageStringDesc &s : language.Strings)
            if (s.Label == label)
                return s.Text;
        return std::string();
    };
    const struct
    {
        const char *What;
        uint32_t Label;
    } cases[] = {{"race online with this car", 0xC4F4678Eu}, {"trade the car", 0x85215BC6u},
                 {"quit the game", 0x9DE6B485u}};
    for (const auto &c : cases)
    {
        const std::string en = text(english, c.Label), de = text(german, c.Label);
        EXPECT_FALSE(en.empty()) << c.What;
        EXPECT_FALSE(de.empty()) << c.What;
        EXPECT_NE(en, de) << c.What << ": German has its own text";
    }
}

// The labels the HUD shows for the moments a race scores (each moment of the demo's table that
// some race kind counts) and for the drift gauge's too-slow warning.
std::vector<uint32_t> StyleLabels()
{
    std::vector<uint32_t> labels = {kDemoStyleTooSlowLabel};
    const StyleMomentDesc *moments = GetDemoStyleMoments();
    for (int i = 0; i < 39; i++)
        if (moments[i].RaceKinds != 0) labels.push_back(bStringHash(moments[i].Name));
    return labels;
}

// Every text the game room, its popups, the pre-race start and the challenge screen show by label
// has a text in both languages (an absent label shows an empty line or an empty dialog); so do the
// online room's option rows and the HUD's style moments.
TEST(DemoLanguageTest, TheGameRoomPreRaceAndChallengeLabelsHaveTheirTexts)
{
    const struct
    {
        const char *Screen;
        std::vector<uint32_t> Labels;
    } screens[] = {
        {"game room",
         {0x93FDEE74u, 0xDCB9F861u, 0x35102EDFu, 0xD7162CFAu, 0x75F903F4u, 0x613D3106u, 0x30DA61E1u, 0x22F254AFu,
          0x9E4C4648u, 0x7F2F7AD6u, 0xFC00D963u, 0x9A9F1336u, 0xBBF1F488u, 0xCC6C959Fu, 0xAB13CAE4u, 0x0F636A00u,
          0x4B5C9721u, 0xB881F9EAu, 0x6B87BD29u, 0x1E8D8068u, 0xD0942448u, 0x182FAD46u, 0x1A84D5E7u, 0x1CD9FE88u,
          0x9C6E60A4u, 0xD616E55Au, 0xD99CFE5Eu, 0x313F8CC5u, 0x7D162708u, 0xEA6EA8DAu, 0x9B8C9D7Au, 0x9B90975Bu,
          0xB62E143Cu, 0xC304FA53u, 0xA632EEADu, 0xACC1F7DAu, 0xF2AAB6B5u, 0x3F920248u, 0xE7440760u, 0xB419C854u,
          0x35EC190Eu, 0x7D1D448Du, 0x77FEEC35u, 0xD152ED92u, 0xFF12B5C5u, 0x7D485221u, 0x53F9FD5Cu, 0x0639u,
          0x541389E5u}},
        {"room options", {ONLINE_ROW_LABEL_PASSWORDED, ONLINE_ROW_LABEL_ENTER_PASSWORD, ONLINE_ROW_LABEL_CONFIRM_PASSWORD,
                          ONLINE_ROW_LABEL_PLAYERS, ONLINE_ROW_LABEL_COLLISIONS, ONLINE_ROW_LABEL_RACE_BREAKER}},
        {"style moments", StyleLabels()},
        {"player popups", {0x7A255162u, 0xE2D5AD1Eu, 0x69B36B15u, 0x35AAA91Cu, 0x6353F07Eu, 0x04D88D82u, 0x36422263u}},
        {"pre-race start", {0xAEB6FD26u, 0xDD68EABBu, 0x847121DDu, 0xA7DB717Fu, 0x1EB7BF0Eu, 0x4E7212D8u}},
        {"challenge",
         {0x4F876B6Fu, 0x308DB484u, 0x2C119933u, 0xFD143578u, 0x145890EEu, 0xFF1C4CFEu, 0x932538C3u, 0x480E0F39u,
          0x66CF56AEu, 0x0E1F1271u, 0xBE5039A1u, 0x88576CFFu, 0xFAC4999Eu, 0xFABFC6DCu, 0x81CAA8E6u, 0xFE407A18u,
          0x2F8344EAu, 0x542110C3u, 0x53B157FCu, 0xA53035DDu, 0xD157C200u, 0x88A7CF05u, 0x8D0A8371u, 0xC9E362A2u,
          0xF770u, 0x061Cu}},
    };
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        std::map<uint32_t, std::string> texts;
        for (const LanguageStringDesc &s : DemoLanguage(name).Strings)
            texts[s.Label] = s.Text;
        for (const auto &screen : screens)
            for (uint32_t label : screen.Labels)
            {
                const auto found = texts.find(label);
                EXPECT_TRUE(found != texts.end() && !found->second.empty())
                    << name << " " << screen.Screen << " label 0x" << std::hex << label;
            }
    }
    // The cancelled start, the unlimited points and the withdrawn invitation read in German too.
    const LanguageDesc english = DemoLanguage("ENGLISH"), german = DemoLanguage("GERMAN");
    for (uint32_t label : {0xD616E55Au, 0x2F8344EAu, 0x88A7CF05u})
    {
        std::string en, de;
        for (const LanguageStringDesc &s : english.Strings)
            if (s.Label == label)
                en = s.Text;
        for (const LanguageStringDesc &s : german.Strings)
            if (s.Label == label)
                de = s.Text;
        EXPECT_FALSE(en.empty()) << std::hex << label;
        EXPECT_NE(en, de) << std::hex << label;
    }
}

// The paint screen writes the swatches' group over them by the label "<group>_PAINT": every group
// a paint slot opens on, the one the shoulder buttons switch it to, and every finish of the demo's
// paints reads a name in each language (a missing label left the group's frame empty).
TEST(DemoLanguageTest, EveryPaintGroupHasItsName)
{
    std::set<uint32_t> groups;
    for (int slot = 0; slot <= CARSLOT_MISC; slot++)
        if (const uint32_t kind = GetPaintKindForSlot(slot)) groups.insert({kind, SwitchPaintGroup(kind)});
    for (const char *finish : {"GLOSS", "METAL", "PEARL", "VINYL"})
        if (!GetDemoPaintNames(finish).empty()) groups.insert(bStringHash(finish));
    EXPECT_GE(groups.size(), 6u) << "the body's finishes and the parts' own groups";
    for (const char *name : {"ENGLISH", "GERMAN"})
    {
        const LanguageDesc language = DemoLanguage(name);
        std::set<uint32_t> labels;
        for (const LanguageStringDesc &s : language.Strings)
            if (!s.Text.empty()) labels.insert(s.Label);
        for (uint32_t group : groups)
            EXPECT_EQ(labels.count(bStringHashAppend("_PAINT", group)), 1u) << name << " group 0x" << std::hex << group;
    }
}
