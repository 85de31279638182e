/*
 * Checks how stored settings and the environment's locale turn into the install settings, the
 * territory, the language and the online codes. The fixture points the settings store at a fresh
 * temporary folder, so a test starts with nothing stored. A test then writes values through the
 * store or straight to its file, runs one of the read functions and looks at the getters. The
 * results are held for the whole process and change when a read function runs, so a write or a
 * change of LANG shows only after the next read.
 */
#include "shell/InstallSettings.h"

#include "base/MemoryPool.h"
#include "base/core/tests/AlertCapture.h"
#include "base/core/SysFileSystem.h"
#include "base/files/bFile.h"
#include "feng/text/LocalisedText.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

struct InstallSettingsTest : ::testing::Test
{
    std::string Root;

    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vxinstallXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        // The last argument of 1 replaces values inherited from the caller's environment, which
        // keeps the tests away from the user's own settings.
        setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
        // LC_ALL outranks LANG, so an inherited value has to go before LANG can decide the locale.
        unsetenv("LC_ALL");
        setenv("LANG", "C", 1);
        bInitMainPool();
        SysFileSystemShutdown(); // start-up sets the file system up itself
    }

    void TearDown() override
    {
        SysFileSystemShutdown();
        std::error_code error;
        // The error_code overload reports a failed removal through its argument, where the other
        // one would throw out of TearDown.
        std::filesystem::remove_all(Root, error);
    }

    void Set(const char *value, const char *text)
    {
        ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, InstallSettingsKey, value, text));
    }
};

TEST_F(InstallSettingsTest, DefaultsWhenNothingIsStoredAndFirstRunIsRemembered)
{
    ReadInstallSettings();
    const InstallSettings *settings = GetInstallSettings();
    EXPECT_EQ(settings->InstallDirectory[0], '\0');
    EXPECT_EQ(settings->DiscDrivePath[0], '\0');
    // The first read leaves 0 in memory but writes "1" to the store, so this session still counts
    // as the first run and the next read reports otherwise.
    EXPECT_EQ(settings->NotFirstTime, 0);
    EXPECT_EQ(settings->CacheSize, 0);
    EXPECT_EQ(settings->SwapSize, 0);
    EXPECT_EQ(GetInstallLanguage(), 0);
    EXPECT_FALSE(InstallSettingsNameLanguage()) << "the user's locale chooses";
    EXPECT_EQ(GetTerritory(), TERRITORY_UK);
    EXPECT_EQ(IsStreamingInstall(), 1);  // missing reads as on...

    char text[16];
    ASSERT_TRUE(PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, InstallSettingsKey, "NotFirstTime", text, 16));
    EXPECT_STREQ(text, "1");
    ReadInstallSettings();
    EXPECT_TRUE(IsNotFirstTime());

    InitInstallSettings();
    EXPECT_EQ(IsStreamingInstall(), 0);  // ...but start-up always clears it
    EXPECT_TRUE(SysFileSystemIsInitialised());
    EXPECT_EQ(SysGetFileSettings()->OpenFiles, 64);
    EXPECT_NE(SysGetFileSettings()->MemoryAllocator, nullptr);
    char version[8];
    GetVersionText(version, sizeof(version));
    EXPECT_STREQ(version, "1.0");
}

TEST_F(InstallSettingsTest, StartReadsTheSettingsFileOnce)
{
    // Written as an installer would, behind the settings store's back.
    char path[PLATFORM_SETTINGS_PATH_LENGTH];
    ASSERT_TRUE(PlatformSettingsPath(path, sizeof(path)));
    // The root is new and fopen creates no folders, so the parent has to be made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE *file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    // A section is the root key and the settings key joined by one backslash in brackets, followed
    // by Name=value lines.
    std::fprintf(file, "[HKEY_LOCAL_MACHINE\\%s]\nLanguage=French\nCacheSize=12\n", InstallSettingsKey);
    std::fclose(file);
    // The counter runs on for the life of the process, so the test compares against a value taken
    // just before start-up. One more read means all the settings came from a single pass over the
    // file.
    const int reads = PlatformSettingsFileReads();
    InitInstallSettings();
    EXPECT_EQ(PlatformSettingsFileReads(), reads + 1);
    EXPECT_EQ(GetInstallLanguage(), 1);
    EXPECT_TRUE(InstallSettingsNameLanguage());
    EXPECT_EQ(GetInstallSettings()->CacheSize, 12);
}

TEST_F(InstallSettingsTest, UnusableSettingsFileGivesDefaultsAndIsNamed)
{
    char path[PLATFORM_SETTINGS_PATH_LENGTH];
    ASSERT_TRUE(PlatformSettingsPath(path, sizeof(path)));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // /dev/zero yields bytes without end, so a reader that waited for the end of the file would
    // not return. Start-up has to give up, alert with the path and go on with defaults.
    std::filesystem::create_symlink("/dev/zero", path);
    AlertCapture alerts;
    InitInstallSettings();
    EXPECT_EQ(GetInstallLanguage(), 0);
    EXPECT_EQ(GetInstallSettings()->NotFirstTime, 0);
    EXPECT_NE(alerts.Get().find(path), std::string::npos) << alerts.Get();
    EXPECT_TRUE(std::filesystem::is_symlink(path));  // left as it is
}

TEST_F(InstallSettingsTest, StoredValuesAreRead)
{
    std::filesystem::create_directories(Root + "/Games/Quorvane");
    // Stored in a different case from the folder on disk: /games/QUORVANE comes back as
    // /Games/Quorvane, the spelling the file system holds.
    Set("Install Dir", (Root + "/games/QUORVANE").c_str());
    Set("CD Drive", (Root + "/no-such-drive").c_str());
    // A negative size is passed through as it is, not clamped to zero.
    Set("CacheSize", "-5");
    Set("SwapSize", "123");
    Set("Language", "fRENCH");
    Set("StreamingInstall", "OFF");
    ReadInstallSettings();
    const InstallSettings *settings = GetInstallSettings();
    EXPECT_EQ(std::string(settings->InstallDirectory), Root + "/Games/Quorvane");
    EXPECT_EQ(settings->DiscDrivePath[0], '\0');  // no long form: not stored
    EXPECT_EQ(settings->CacheSize, -5);
    EXPECT_EQ(settings->SwapSize, 123);
    EXPECT_EQ(GetInstallLanguage(), 1);
    EXPECT_EQ(IsStreamingInstall(), 0);

    Set("Language", "Klingon");
    Set("StreamingInstall", "yes");
    ReadInstallSettings();
    // The pointer fetched before the second read shows the new values, because a read refills the
    // same record. The field keeps -1 for an unknown name, while GetInstallLanguage turns that
    // into 0.
    EXPECT_EQ(settings->InstallLanguage, -1);
    EXPECT_EQ(GetInstallLanguage(), 0);
    EXPECT_FALSE(InstallSettingsNameLanguage()) << "a language the game does not know names none";
    EXPECT_EQ(IsStreamingInstall(), 1);
}

TEST_F(InstallSettingsTest, DiscDriveGivesTheFallbackLetter)
{
    // A drive root is kept as it stands, and its letter becomes the fallback drive. Start-up also
    // hands the path to the file system as its source path.
    Set("CD Drive", "C:\\");
    InitInstallSettings();
    EXPECT_STREQ(GetInstallSettings()->DiscDrivePath, "C:\\");
    EXPECT_EQ(bGetFallbackDriveLetter(), 'C');
    EXPECT_STREQ(SysGetFileSettings()->SourcePath, "C:\\");
}

TEST_F(InstallSettingsTest, TerritoryFromTheLocale)
{
    struct Case
    {
        const char *Nation;  // null: no Geo key stored
        const char *Locale;  // null: no International key stored
        const char *Lang;
        int Territory;
    };
    // A stored Nation beats LANG: "244" gives America under de_DE, and "242" gives the UK under
    // en_US. With neither key stored the country part of LANG decides, so fr_CA gives America, and
    // a locale such as de_DE or C falls to the UK.
    const Case cases[] = {
        {"39", nullptr, "C", TERRITORY_AMERICA},
        {"244", nullptr, "de_DE.UTF-8", TERRITORY_AMERICA},
        {"242", nullptr, "en_US.UTF-8", TERRITORY_UK},
        {nullptr, "00000409", "C", TERRITORY_AMERICA},
        {nullptr, "00000C0C", "C", TERRITORY_AMERICA},
        {nullptr, "00000809", "C", TERRITORY_UK},
        {nullptr, nullptr, "en_US.UTF-8", TERRITORY_AMERICA},
        {nullptr, nullptr, "fr_CA.UTF-8", TERRITORY_AMERICA},
        {nullptr, nullptr, "de_DE.UTF-8", TERRITORY_UK},
        {nullptr, nullptr, "C", TERRITORY_UK},
    };
    for (const Case &c : cases)
    {
        // Drops the keys of the row before. Otherwise the first row without a Nation would still
        // find "242".
        std::filesystem::remove_all(Root + "/config");
        setenv("LANG", c.Lang, 1);
        if (c.Nation != nullptr)
        {
            ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_CURRENT_USER, "Control Panel\\International\\Geo",
                                              "Nation", c.Nation));
        }
        if (c.Locale != nullptr)
        {
            ASSERT_TRUE(PlatformSettingsWrite(PLATFORM_SETTINGS_CURRENT_USER, "Control Panel\\International", "Locale",
                                              c.Locale));
        }
        ReadLocaleTerritory();
        // A null char pointer must not be streamed, so a dash takes its place in the message.
        EXPECT_EQ(GetTerritory(), c.Territory) << (c.Nation ? c.Nation : "-") << " " << (c.Locale ? c.Locale : "-")
                                               << " " << c.Lang;
    }
}

TEST_F(InstallSettingsTest, TerritoryAndLanguageGiveOnlineCodes)
{
    setenv("LANG", "en_GB.UTF-8", 1);
    ReadLocaleTerritory();
    ASSERT_EQ(GetTerritory(), TERRITORY_UK);
    struct Case
    {
        int Language;
        const char *LanguageCode;
        const char *CountryCode;
    };
    // In the UK territory both codes follow the language, so 6 gives SV and SE. Language 8 has
    // neither and gives null, which EXPECT_STREQ matches only with another null.
    const Case european[] = {{0, "EN", "GB"}, {1, "FR", "FR"}, {5, "NL", "NL"}, {6, "SV", "SE"},
                             {7, "DA", "DA"}, {8, nullptr, nullptr}};
    for (const Case &c : european)
    {
        SetCurrentLanguage(c.Language);
        const char *language = GetTerritoryLanguageCode();
        const char *country = GetTerritoryCountryCode();
        EXPECT_STREQ(language, c.LanguageCode) << c.Language;
        EXPECT_STREQ(country, c.CountryCode) << c.Language;
    }
    setenv("LANG", "en_US.UTF-8", 1);
    ReadLocaleTerritory();
    // Language 6 gave SV and SE above; in America the language has no say and the codes stay EN
    // and US.
    SetCurrentLanguage(6);
    EXPECT_STREQ(GetTerritoryLanguageCode(), "EN");
    EXPECT_STREQ(GetTerritoryCountryCode(), "US");
    // The current language outlives the test and TearDown does not reset it, so it is put back
    // here.
    SetCurrentLanguage(0);
    EXPECT_STREQ(TerritoryInfoTable[5].RegionCode, "GB");
    EXPECT_STREQ(TerritoryInfoTable[13].Name, "SOUTH AMERICA");
    EXPECT_EQ(TerritoryInfoTable[3].LocalisationSuffix, nullptr);
}

TEST(InstallLanguageTest, NamesMatchWithoutCase)
{
    EXPECT_EQ(InstallLanguageFromName("english uk"), 0);
    EXPECT_EQ(InstallLanguageFromName("Dutch"), 5);
    EXPECT_EQ(InstallLanguageFromName("CHINESE (TRADITIONAL)"), 9);
    EXPECT_EQ(InstallLanguageFromName("Thai"), 11);
    // An unknown name gives -1, the value the settings record keeps for a stored language it
    // cannot match.
    EXPECT_EQ(InstallLanguageFromName("Portuguese"), -1);
}

}  // namespace
