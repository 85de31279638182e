// The installer's settings and the territory: read at start-up from the
// settings store (the registry's stand-in), with the territory taken from the
// locale. Other subsystems read them through the getters below.
#pragma once

#include <cstdint>

enum
{
    INSTALL_PATH_LENGTH = 260,
    TERRITORY_COUNT = 14,
    TERRITORY_AMERICA = 0,
    TERRITORY_UK = 5,
};

struct InstallSettings
{
    char InstallDirectory[INSTALL_PATH_LENGTH];
    char DiscDrivePath[INSTALL_PATH_LENGTH];
    int32_t NotFirstTime;
    int64_t CacheSize;
    int64_t SwapSize;
    int32_t InstallLanguage;  // -1 when the language name is not known
    uint8_t StreamingInstall;
    int32_t Territory;
};

struct TerritoryInfo
{
    const char *Name;
    const char *RegionCode;
    int32_t European;
    const char *LocalisationSuffix;  // "_EU" or null
    const char *ProductCode;
};

extern const TerritoryInfo TerritoryInfoTable[TERRITORY_COUNT];

// The settings key under the local machine.
extern const char *const InstallSettingsKey;

// Start-up: error mode, settings, territory, disc drive, file-system
// settings and the file system itself; the streaming-install flag ends cleared.
void InitInstallSettings();
void ReadInstallSettings();
void ReadLocaleTerritory();
void ApplyFileSystemSettings();

const InstallSettings *GetInstallSettings();
int GetTerritory();
// The install language; -1 (not known) reads as 0.
int GetInstallLanguage();
// Whether the settings name a language the game knows (otherwise the user's locale chooses).
bool InstallSettingsNameLanguage();
uint8_t IsStreamingInstall();
bool IsNotFirstTime();
// Two-letter codes for online play; null when the territory and language give none.
const char *GetTerritoryLanguageCode();
const char *GetTerritoryCountryCode();
// Writes the version, "1.0".
void GetVersionText(char *destination, int size);
// Opens the patch web page in the default browser.
bool OpenPatchWebSite();
// The language id of an installer language name ("English UK", "French", ...), or -1.
int InstallLanguageFromName(const char *name);
