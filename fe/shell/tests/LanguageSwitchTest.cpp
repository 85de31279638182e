// Switching the language on the demo's language bundles: the labels read the new language's
// texts, the profile keeps the language, the number format follows, the current language again
// changes nothing, and a language whose bundle is missing is refused with the language shown
// kept.
#include "base/bPrintf.h"
#include "base/files/QueuedFile.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/TestDataFolder.h"
#include "base/StringHash.h"
#include "feng/FEDatabase.h"
#include "feng/text/LanguageSwitch.h"
#include "feng/text/LocalisedText.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoLanguageData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The game's loader, counted.
int sLoads = 0, sReleases = 0;
// Holds the loader that ResetLanguageSwitchLinks installs, so that the counting wrapper can pass
// its calls on. It is null until the first SetUp, and the wrapper must not run before that.
void (*sGameResources)(int, bool) = nullptr;
void CountingResources(int load, bool race)
{
    (load ? sLoads : sReleases)++;
    sGameResources(load, race);
}

// Each test starts with no language current, both counters at zero and player 1 unnamed, over
// bundles written to a folder of its own.
struct LanguageSwitch : ::testing::Test
{
    TestDataFolder Folder;

    void SetUp() override
    {
        ASSERT_TRUE(Folder.Create("language"));
        std::vector<DemoFile> files;
        AppendDemoLanguageFiles(files);
        for (const DemoFile &f : files)
            ASSERT_TRUE(Folder.Write(f.Name.c_str(), f.Data.data(), f.Data.size()));
        InstallChunkLoaderTable();
        InitQueuedFiles();
        InitResourceFiles();
        SetCurrentLanguage(-1);
        ResetLanguageSwitchLinks();
        // The reset has to come before this line. Otherwise the second test would save
        // CountingResources itself, and the wrapper would call itself without end.
        sGameResources = gLanguageSwitchLinks.Resources;
        gLanguageSwitchLinks.Resources = CountingResources;
        sLoads = sReleases = 0;
        // With the name cleared, the first switch has to fill in the language's default name and
        // set NameSet.
        TheFEDatabase.PlayerSettings[0].NameSet = 0;
        TheFEDatabase.PlayerSettings[0].Name[0] = 0;
    }
    void TearDown() override
    {
        // The language is dropped while the resource and queued files it may use are still set up.
        SetLanguage(-1);
        ResetLanguageSwitchLinks();
        ClearResourceFiles();
        ClearQueuedFiles();
        // The number format outlives the fixture, so the point, the comma and groups of three are
        // put back for later tests.
        bPrintfSetNumberFormat('.', ',', 3);
    }
    // Formats through "%$d", which follows the current number format: 1234567 gives "1,234,567"
    // under language 0 and "1.234.567" under language 2.
    static std::string Number(int value)
    {
        char text[32];
        bSPrintf(text, "%$d", value);
        return text;
    }
};

const uint32_t kOff = 0x9CCE9F86u, kCancel = 0x541389E5u;

TEST_F(LanguageSwitch, TheLabelsReadTheNewLanguageAndTheProfileKeepsIt)
{
    ASSERT_EQ(SetLanguage(0), LANGUAGE_SWITCH_DONE);
    ASSERT_NE(FindLanguageString(kOff), nullptr) << "the English bundle is loaded";
    EXPECT_STREQ(FindLanguageString(kOff), "OFF");
    EXPECT_STREQ(FindLanguageString(kCancel), "CANCEL");
    EXPECT_STREQ(TheFEDatabase.PlayerSettings[0].Name, "PLAYER 1") << "the language's default name";
    EXPECT_EQ(TheFEDatabase.PlayerSettings[0].NameSet, 1);
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 0);
    EXPECT_EQ(Number(1234567), "1,234,567");

    ASSERT_EQ(SetLanguage(2), LANGUAGE_SWITCH_DONE);
    EXPECT_EQ(GetCurrentLanguage(), 2);
    EXPECT_STREQ(FindLanguageString(kOff), "AUS");
    EXPECT_STREQ(FindLanguageString(kCancel), "ABBRECHEN");
    EXPECT_EQ(FindResourceFile(GetLanguageBundleName(0)), nullptr) << "the English bundle went";
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 1);
    EXPECT_EQ(TheFEDatabase.LanguageId, 2);
    EXPECT_EQ(Number(1234567), "1.234.567");
    // Two switches make two loads but one release, since the first began at -1 with nothing to
    // release.
    EXPECT_EQ(sReleases, 1);
    EXPECT_EQ(sLoads, 2);

    // The current language again: nothing is released or loaded.
    EXPECT_EQ(SetLanguage(2), LANGUAGE_SWITCH_ALREADY_CURRENT);
    EXPECT_EQ(sReleases, 1);
    EXPECT_EQ(sLoads, 2);
    EXPECT_STREQ(FindLanguageString(kOff), "AUS");
}

TEST_F(LanguageSwitch, AMissingBundleIsRefusedAndTheLanguageStays)
{
    ASSERT_EQ(SetLanguage(2), LANGUAGE_SWITCH_DONE);
    // Taken after the successful switch, so equal counts below prove that both refusals come
    // before the loader is called at all.
    const int loads = sLoads, releases = sReleases;
    EXPECT_EQ(SetLanguage(1), LANGUAGE_SWITCH_MISSING_FILE) << "no French bundle in the data";
    EXPECT_STREQ(DescribeLanguageSwitch(LANGUAGE_SWITCH_MISSING_FILE), "language bundle missing");
    EXPECT_EQ(SetLanguage(11), LANGUAGE_SWITCH_UNKNOWN_LANGUAGE);
    EXPECT_EQ(GetCurrentLanguage(), 2);
    EXPECT_EQ(sLoads, loads);
    EXPECT_EQ(sReleases, releases);
    EXPECT_STREQ(FindLanguageString(kOff), "AUS") << "the German texts are still shown";
    EXPECT_EQ(TheFEDatabase.LanguageId, 2);
}

TEST_F(LanguageSwitch, EachLanguageHasItsNumberFormat)
{
    const struct
    {
        int Language;
        char Point, Separator;
    } cases[] = {{0, '.', ','}, {1, ',', ' '}, {2, ',', '.'}, {5, ',', '.'}, {7, ',', '.'}, {8, '.', ','}, {10, '.', ','}};
    for (const auto &c : cases)
    {
        // Zero is no expected character, so a language whose format is left unwritten fails the
        // comparison.
        char point = 0, separator = 0;
        GetLanguageNumberFormat(c.Language, &point, &separator);
        EXPECT_EQ(point, c.Point) << c.Language;
        EXPECT_EQ(separator, c.Separator) << c.Language;
    }
}

} // namespace
