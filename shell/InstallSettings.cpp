/*
 * Fills one static settings record from the settings store and the user's locale, and answers
 * questions about it through getters. InitInstallSettings drives the work: it clears the paths and
 * sizes, reads the stored values, derives a fallback drive letter, hands the disc path to the file
 * system and then starts it. The language and country codes are worked out at each call from the
 * stored territory and the current language, so they follow a language change. Until the settings
 * are read, the getters return the record's initial values.
 */
#include "shell/InstallSettings.h"

#include "base/Allocator.h"
#include "base/core/PrintChannels.h"
#include "base/core/SysFileSystem.h"
#include "base/core/Win32FileDevice.h"
#include "base/files/bFile.h"
#include "feng/text/LocalisedText.h"
#include "platform/Browser.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "render/engine/RenderOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The lobby reads its own settings under this key too.
const char *const InstallSettingsKey = "Software\\ZJ Games\\Quorvane Halvenmoor 2 Demo";

static const char *const kPatchWebPage = "https://patches.zjgames.example/quorvane-halvenmoor-2-demo";

// The product codes name this game's release in each territory for the online
// service; they are the project's own.
const TerritoryInfo TerritoryInfoTable[TERRITORY_COUNT] = {
    {"AMERICA", "NA", 0, nullptr, "VXR-A100"},      {"EUROPE", "EU", 1, "_EU", "VXR-E100"},
    {"KOREA", "KO", 0, "_EU", "VXR-K100"},          {"JAPAN", "JP", 0, nullptr, "VXR-J100"},
    {"TAIWAN", "TW", 0, "_EU", "VXR-T100"},         {"UK", "GB", 1, "_EU", "VXR-E101"},
    {"FRANCE", "FR", 1, "_EU", "VXR-E102"},         {"GERMANY", "DE", 1, "_EU", "VXR-E103"},
    {"ITALY", "IT", 1, "_EU", "VXR-E104"},          {"SPAIN", "ES", 1, "_EU", "VXR-E105"},
    {"ROA", "KO", 0, "_EU", "VXR-K101"},            {"CHINA", "CN", 0, "_EU", "VXR-C100"},
    {"THAILAND", "TH", 0, "_EU", "VXR-H100"},       {"SOUTH AMERICA", "NA", 0, "_EU", "VXR-A101"},
};

// Ties an installer language name to a language id; several names may share one id.
struct LanguageRow
{
    const char *Name;
    int Language;
    int Territory;  // carried, not used
};

// The null name ends the search, so new rows go above it. Both English rows give 0 and both
// Chinese rows give 9.
static const LanguageRow kLanguages[] = {
    {"English US", 0, 0},  {"English UK", 0, 5},
    {"French", 1, 6},      {"German", 2, 7},
    {"Italian", 3, 8},     {"Spanish", 4, 9},
    {"Swedish", 6, 5},     {"Danish", 7, 5},
    {"Dutch", 5, 5},       {"Korean", 8, 2},
    {"Chinese (Traditional)", 9, 4}, {"English China", 9, 11},
    {"Japanese", 10, 3},   {"Thai", 11, 12},
    {nullptr, 0, 0},
};

static InstallSettings sSettings = {{0}, {0}, 0, 0, 0, -1, 0, TERRITORY_UK};
// Stays true for a name that is not in the table, which is why InstallSettingsNameLanguage also
// tests the id.
static bool sLanguageNamed = false; // the settings hold a "Language" value

// Folds only A to Z by adding 32, so "OFF" equals "off" while bytes outside ASCII must match
// exactly.
static bool EqualNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b)
    {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        // This test also catches a string that ends early: "Tha" against "Thai" compares the
        // terminator with 'i' and fails.
        if (x != y)
        {
            return false;
        }
        if (x == '\0')
        {
            return true;
        }
    }
}

// Needs the whole name apart from letter case: "french" gives 1, "English" alone gives -1.
int InstallLanguageFromName(const char *name)
{
    for (int i = 0; kLanguages[i].Name != nullptr; ++i)
    {
        if (EqualNoCase(kLanguages[i].Name, name))
        {
            return kLanguages[i].Language;
        }
    }
    return -1;
}

// The long form of a path that exists: a drive path as written, a path of
// this file system with each component in its real letter case.
static bool LongPathForm(const char *path, char *out, int outSize)
{
    char native[1024];
    PlatformFileInfo info;
    // The first character is tested before the second is read, so an empty path is never read past
    // its terminator.
    if (path[0] != '\0' && path[1] == ':')
    {
        if (!SysDriveNameToPath(path, native, sizeof(native)) || !PlatformFileStat(native, &info))
        {
            return false;
        }
        // An equal length is refused as well, since the terminator needs a byte: 259 characters
        // fit a buffer of 260.
        if (int(std::strlen(path)) >= outSize)
        {
            return false;
        }
        std::strcpy(out, path);
        return true;
    }
    // The length test reads native, so it has to follow the resolve that fills it.
    if (!PlatformResolvePath(path, native, sizeof(native)) || !PlatformFileStat(native, &info) ||
        int(std::strlen(native)) >= outSize)
    {
        return false;
    }
    std::strcpy(out, native);
    return true;
}

static bool ReadValue(const char *value, char *out, int outSize)
{
    return PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, InstallSettingsKey, value, out, outSize);
}

// Yields only territory 0 or 5; the installer's values play no part in it.
void ReadLocaleTerritory()
{
    sSettings.Territory = PlatformSettingsUserInAmerica() ? TERRITORY_AMERICA : TERRITORY_UK;
}

// Each value is optional. A missing or unusable path or size leaves its field as it was, which
// after InitInstallSettings means empty or 0.
void ReadInstallSettings()
{
    ReadLocaleTerritory();
    char text[INSTALL_PATH_LENGTH];
    char path[INSTALL_PATH_LENGTH];
    if (ReadValue("Install Dir", text, sizeof(text)) && LongPathForm(text, path, sizeof(path)))
    {
        std::strcpy(sSettings.InstallDirectory, path);
    }
    if (ReadValue("CD Drive", text, sizeof(text)) && LongPathForm(text, path, sizeof(path)))
    {
        std::strcpy(sSettings.DiscDrivePath, path);
    }
    // Only the presence of the value counts, not its text. It has to be read before the write
    // below, or the first run would already look like a later one.
    sSettings.NotFirstTime = ReadValue("NotFirstTime", text, sizeof(text)) ? 1 : 0;
    TheRenderOptions.NotFirstTime = sSettings.NotFirstTime;
    PlatformSettingsWrite(PLATFORM_SETTINGS_LOCAL_MACHINE, InstallSettingsKey, "NotFirstTime", "1");
    if (ReadValue("CacheSize", text, sizeof(text)))
    {
        // Text without leading digits gives 0. The value is narrowed to 32 bits before it is
        // widened again, so "4294967295" is stored as -1.
        sSettings.CacheSize = int64_t(int32_t(std::strtoll(text, nullptr, 10)));
    }
    if (ReadValue("SwapSize", text, sizeof(text)))
    {
        sSettings.SwapSize = int64_t(int32_t(std::strtoll(text, nullptr, 10)));
    }
    sLanguageNamed = ReadValue("Language", text, sizeof(text));
    if (sLanguageNamed)
    {
        // An unknown name stores -1, while a missing value stores 0; the two cases stay distinct
        // for InstallSettingsNameLanguage.
        sSettings.InstallLanguage = InstallLanguageFromName(text);
    }
    else
    {
        sSettings.InstallLanguage = 0;
    }
    // On unless the value is present and reads "off" in any letter case: missing gives 1, "yes"
    // gives 1, "Off" gives 0.
    sSettings.StreamingInstall = !ReadValue("StreamingInstall", text, sizeof(text)) || !EqualNoCase(text, "off") ? 1 : 0;
}

// Starts from a copy of the current file settings so that the fields not set here keep their
// values.
void ApplyFileSystemSettings()
{
    static bMemoryAllocator *allocator = &TheMemoryAllocator;
    SysFileSettings settings = *SysGetFileSettings();
    settings.MemoryAllocator = allocator;
    settings.OpenFiles = 64;
    if (sSettings.DiscDrivePath[0] != '\0')
    {
        // Points into the static record, so the path outlives this function; later changes to the
        // record's path show through the pointer.
        settings.SourcePath = sSettings.DiscDrivePath;
    }
    SysSetFileSettings(&settings);
}

void InitInstallSettings()
{
    // The error mode that keeps critical-error dialogs away has no counterpart here.
    sSettings.InstallDirectory[0] = '\0';
    sSettings.DiscDrivePath[0] = '\0';
    sSettings.CacheSize = 0;
    sSettings.SwapSize = 0;
    ReadInstallSettings();
    // A settings file that cannot be used (not a regular file, far too large) is said once.
    if (const char *warning = PlatformSettingsTakeWarning()) SysPrintAlert("vexorun: %s\n", warning);
    // Only a drive path ("D:\\") names a drive to fall back on.
    char letter = sSettings.DiscDrivePath[0];
    // "D:\\" passes and yields 'D'; "/media/disc" fails on its first character and clears the
    // fallback letter.
    bool drive = ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && sSettings.DiscDrivePath[1] == ':';
    bSetFallbackDriveLetter(drive ? letter : '\0');
    // The settings are in place before the file system starts on the next line.
    ApplyFileSystemSettings();
    SysFileSystemInit(nullptr, 0);
    // Overrides whatever ReadInstallSettings stored, so IsStreamingInstall returns 0 after
    // start-up.
    sSettings.StreamingInstall = 0;
}

const InstallSettings *GetInstallSettings()
{
    return &sSettings;
}

int GetTerritory()
{
    return sSettings.Territory;
}

int GetInstallLanguage()
{
    return sSettings.InstallLanguage == -1 ? 0 : sSettings.InstallLanguage;
}

// False both for a missing value and for an unknown name, two cases that GetInstallLanguage
// reports alike as 0.
bool InstallSettingsNameLanguage()
{
    return sLanguageNamed && sSettings.InstallLanguage != -1;
}

uint8_t IsStreamingInstall()
{
    return sSettings.StreamingInstall;
}

bool IsNotFirstTime()
{
    return sSettings.NotFirstTime != 0;
}

// Matches the rows of TerritoryInfoTable whose European field is 1; a change to one needs the same
// change in the other.
static bool IsEuropeanTerritory(int territory)
{
    return territory == 1 || (territory >= 5 && territory <= 9);
}

// In a European territory the language id indexes the table: territory 5 with language 2 gives
// "DE", and language 8 gives null. Elsewhere the territory decides, except that territory 2 also
// looks at the language.
const char *GetTerritoryLanguageCode()
{
    static const char *const kEuropean[8] = {"EN", "FR", "DE", "IT", "ES", "NL", "SV", "DA"};
    int territory = sSettings.Territory;
    int language = GetCurrentLanguage();
    if (IsEuropeanTerritory(territory))
    {
        return language >= 0 && language < 8 ? kEuropean[language] : nullptr;
    }
    switch (territory)
    {
    case 2:
        return language == 0 ? "EN" : (language == 8 ? "KO" : nullptr);
    case 0:
    case 10:
    case 11:
        return "EN";
    case 3:
        return "JA";
    case 4:
        return "ZH";
    case 12:
        return "TH";
    default:
        return nullptr;
    }
}

// In Europe the country follows the language, not the territory: territory 5 with language 1 gives
// "FR".
const char *GetTerritoryCountryCode()
{
    static const char *const kEuropean[8] = {"GB", "FR", "DE", "IT", "ES", "NL", "SE", "DA"};
    int territory = sSettings.Territory;
    if (IsEuropeanTerritory(territory))
    {
        int language = GetCurrentLanguage();
        return language >= 0 && language < 8 ? kEuropean[language] : nullptr;
    }
    switch (territory)
    {
    case 0:
        return "US";
    case 2:
    case 10:
        return "KR";
    case 3:
        return "JP";
    case 4:
        return "TW";
    case 11:
        return "CN";
    case 12:
        return "TH";
    default:
        return nullptr;
    }
}

// A short buffer gets a cut but terminated text: size 3 receives "1.".
void GetVersionText(char *destination, int size)
{
    if (destination != nullptr && size > 0)
    {
        std::snprintf(destination, size_t(size), "%d.%d", 1, 0);
    }
}

bool OpenPatchWebSite()
{
    return PlatformOpenWebPage(kPatchWebPage);
}
