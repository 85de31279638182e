#include "base/StringHash.h"
#include "tools/DemoLanguageData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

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
TEST(DemoLanguageTest, TheOnlineCarSelectsQuestionsHaveTheirTexts)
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
    } cases[] = {{"race online with this car", 0xC4F4678Eu}, {"trade the car", 0x85215BC6u}};
    for (const auto &c : cases)
    {
        const std::string en = text(english, c.Label), de = text(german, c.Label);
        EXPECT_FALSE(en.empty()) << c.What;
        EXPECT_FALSE(de.empty()) << c.What;
        EXPECT_NE(en, de) << c.What << ": German has its own text";
    }
}
