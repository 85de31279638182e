// The language the system chooses: the user's locale (a Windows locale id from the platform's
// settings) gives its language when the game has that language's bundle, English otherwise, and
// the start-up switch makes it current with its resources; with the platform's own settings the
// POSIX locale (LC_ALL, else LANG) decides.
#include "feng/FEDatabase.h"
#include "feng/text/LanguageSwitch.h"
#include "feng/text/LocalisedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const char *sLocale = nullptr;
std::vector<int> sLoaded;

// Takes the place of the platform's locale query. A null sLocale reports failure, which differs
// from an empty string: that one succeeds and hands back no digits. Both must end in English.
bool FixedLocale(char *out, int size)
{
    if (sLocale == nullptr)
        return false;
    std::snprintf(out, (size_t)size, "%s", sLocale);
    return true;
}

// The demo data's bundles: English and German only.
bool DemoBundles(const char *bundle)
{
    return std::strcmp(bundle, "LANGUAGES\\ENGLISH.BIN") == 0 || std::strcmp(bundle, "LANGUAGES\\GERMAN.BIN") == 0;
}

// Notes the language that is current at the moment of the call, so a switch that loaded resources
// before making the new language current would record the old one. Calls with load zero are
// ignored.
void RecordResources(int load, bool)
{
    if (load)
        sLoaded.push_back(GetCurrentLanguage());
}

struct LanguageFromSystem : ::testing::Test
{
    void SetUp() override
    {
        // Starts with no language current; otherwise the first switch of a test could answer that
        // its language is already current.
        SetCurrentLanguage(-1);
        gLanguageSwitchLinks.Resources = RecordResources;
        gLanguageSwitchLinks.BundleExists = DemoBundles;
        gLanguageSwitchLinks.SystemLocale = FixedLocale;
        sLoaded.clear();
        sLocale = nullptr;
        TheFEDatabase.PlayerSettings[0].NameSet = 1;
    }
    void TearDown() override
    {
        // Runs before the links are reset, so it still goes through the hooks the test installed.
        SetLanguage(-1);
        ResetLanguageSwitchLinks();
    }
};

TEST_F(LanguageFromSystem, TheLocalesLanguageWhenTheGameHasItElseEnglish)
{
    // The low ten bits of a locale id name the language: 0x0407 and 0x0C07 both give 7, German,
    // whatever the region bits say. A string that is not wholly a hexadecimal number, such as one
    // with a trailing x, counts as no locale.
    struct Case
    {
        const char *Locale;
        int Language;
    } cases[] = {
        {"00000407", 2}, {"00000C07", 2},  {"00000409", 0},    {"00000809", 0}, {"0000040C", 0 /* no French bundle */},
        {"00000416", 0}, {"", 0},          {"german", 0},      {"00000407x", 0}, {nullptr, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Locale != nullptr ? c.Locale : "no locale");
        sLocale = c.Locale;
        EXPECT_EQ(GetSystemLanguage(), c.Language);
    }
}

TEST_F(LanguageFromSystem, TheStartUpSwitchLoadsTheSystemsLanguage)
{
    sLocale = "00000407";
    EXPECT_EQ(SetLanguageFromSystem(), LANGUAGE_SWITCH_DONE);
    EXPECT_EQ(GetCurrentLanguage(), 2);
    EXPECT_EQ(sLoaded, std::vector<int>{2}) << "its resources loaded";
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 1);
    EXPECT_EQ(SetLanguageFromSystem(), LANGUAGE_SWITCH_ALREADY_CURRENT);
    // German is current here, so falling back to English is a real switch and answers done.
    sLocale = "0000040C";
    EXPECT_EQ(SetLanguageFromSystem(), LANGUAGE_SWITCH_DONE);
    EXPECT_EQ(GetCurrentLanguage(), 0) << "the game has no French: English";
    EXPECT_EQ(TheFEDatabase.NonDefaultLanguage, 0);
}

// The platform's settings answer from the POSIX locale while no settings file names one.
TEST_F(LanguageFromSystem, ThePlatformsLocaleIsLcAllElseLang)
{
    // SetUp installed the fixed locale; the reset brings back the platform's query but also drops
    // the bundle hook, which therefore has to be set again.
    ResetLanguageSwitchLinks();
    gLanguageSwitchLinks.BundleExists = DemoBundles;
    char pattern[] = "/tmp/vxlanguageXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const char *keptConfig = std::getenv("XDG_CONFIG_HOME");
    // The values are copied because a later setenv may invalidate what getenv returned. The
    // pointers themselves are only compared with null afterwards, to tell an unset variable from
    // an empty one.
    const std::string savedConfig = keptConfig != nullptr ? keptConfig : "";
    const char *keptAll = std::getenv("LC_ALL");
    const std::string savedAll = keptAll != nullptr ? keptAll : "";
    const char *keptLang = std::getenv("LANG");
    const std::string savedLang = keptLang != nullptr ? keptLang : "";
    // Points the settings at a fresh empty directory, so a settings file of the user running the
    // test cannot answer first.
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    struct Case
    {
        const char *All, *Lang;
        // An empty LC_ALL counts as unset, so the last case falls through to LANG and gives
        // German.
        int Language;
    } cases[] = {
        {nullptr, "de_DE.UTF-8", 2}, {"de_AT.UTF-8", "en_US.UTF-8", 2}, {"en_GB", "de_DE", 0},
        {nullptr, "C.UTF-8", 0},     {nullptr, "fr_FR.UTF-8", 0},       {"", "de_DE", 2},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.All != nullptr ? c.All : "-") + " / " + c.Lang);
        if (c.All != nullptr)
            setenv("LC_ALL", c.All, 1);
        else
            unsetenv("LC_ALL");
        setenv("LANG", c.Lang, 1);
        EXPECT_EQ(GetSystemLanguage(), c.Language);
    }
    keptConfig != nullptr ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    keptAll != nullptr ? setenv("LC_ALL", savedAll.c_str(), 1) : unsetenv("LC_ALL");
    keptLang != nullptr ? setenv("LANG", savedLang.c_str(), 1) : unsetenv("LANG");
    std::filesystem::remove_all(root);
}

} // namespace
