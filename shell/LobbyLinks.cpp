#include "shell/LobbyLinks.h"

#include "customization/tuning/TuningLinks.h"
#include "fe/career/CareerStages.h"
#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"
#include "net/Lobby.h"
#include "net/lobby/LobbyGameLinks.h"
#include "platform/Settings.h"
#include "shell/InstallSettings.h"

static const TerritoryInfo *Territory()
{
    const int t = GetTerritory();
    return t >= 0 && t < TERRITORY_COUNT ? &TerritoryInfoTable[t] : nullptr;
}

void InstallLobbyLinks()
{
    gTuningLinks.LobbyShutdown = [](int force) { LobbyShutdown(force != 0); };
    gLobbyGameLinks.RegionCode = [] { return Territory() != nullptr ? Territory()->RegionCode : "NA"; };
    gLobbyGameLinks.CountryCode = GetTerritoryCountryCode;
    gLobbyGameLinks.LanguageCode = GetTerritoryLanguageCode;
    gLobbyGameLinks.ProductCode = []() -> const char * { return Territory() != nullptr ? Territory()->ProductCode : nullptr; };
    gLobbyGameLinks.Territory = GetTerritory;
    gLobbyGameLinks.FrontEndLanguage = GetCurrentLanguage;
    gLobbyGameLinks.VersionText = GetVersionText;
    gLobbyGameLinks.ReadSetting = [](const char *name, char *out, int size) {
        return PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, InstallSettingsKey, name, out, size);
    };
    gLobbyGameLinks.GetPlayerName = [] { return TheFEDatabase.GetPlayerName(); };
    gLobbyGameLinks.SetPlayerName = [](const char *name) { TheFEDatabase.SetPlayerName(name); };
    gLobbyGameLinks.CountEvents = [](int category, int *completed, int *events) {
        CountEventsOfType(category, events, completed);
    };
}
