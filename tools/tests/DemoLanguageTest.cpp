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
