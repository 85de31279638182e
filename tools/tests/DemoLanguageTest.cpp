#include "tools/DemoLanguageData.h"
#include "tools/LanguageWriter.h"

#include <gtest/gtest.h>

#include <map>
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
