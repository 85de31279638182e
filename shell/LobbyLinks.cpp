#include "shell/LobbyLinks.h"

#include "cars/ride/DriverInfo.h"
#include "customization/tuning/TuningLinks.h"
#include "fe/career/CareerStages.h"
#include "feng/FEDatabase.h"
#include "feng/text/LocalisedText.h"
#include "net/Lobby.h"
#include "net/lobby/LobbyGameLinks.h"
#include "platform/Settings.h"
#include "race/online/OnlineCarState.h"
#include "shell/InstallSettings.h"

static const TerritoryInfo *Territory()
{
    const int t = GetTerritory();
    return t >= 0 && t < TERRITORY_COUNT ? &TerritoryInfoTable[t] : nullptr;
}

// A persona's car description is the online race's car description with
// its parts, written from a copy of the car and read into one. Without a
// writer or a car nothing is written; without a reader or a car to read
// into the read fails.
static void PackLobbyCar(BitWriter *writer, const RideInfo *car)
{
    if (writer == nullptr || car == nullptr) return;
    DriverInfo driver(0, 0, car, nullptr, 0, 0);
    WriteCarDescription(&driver, *writer, true);
}

static bool ReadLobbyCar(BitReader *reader, RideInfo *car, int skin)
{
    if (reader == nullptr || car == nullptr) return false;
    DriverInfo driver(0, 0, car, nullptr, 0, 0);
    if (!ReadCarDescription(&driver, *reader, skin, nullptr)) return false;
    *car = driver.GetRide();
    return true;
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
    gLobbyGameLinks.PackCar = PackLobbyCar;
    gLobbyGameLinks.ReadCar = ReadLobbyCar;
}
