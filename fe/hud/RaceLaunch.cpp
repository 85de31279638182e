#include "fe/hud/RaceLaunch.h"

#include "base/core/PrintChannels.h"
#include "ai/traffic/TrafficModels.h"
#include "ai/traffic/TrafficPlacement.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/garage/GarageLinks.h"
#include "cars/ride/RideInfo.h"
#include "feng/FEDatabase.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "runstate/GameFlowLinks.h"
#include "runstate/JoylogConfig.h"
#include "world/TrackInfo.h"

#include <cstdio>

static const int kBootOpponentFirstId = 100;
static const int kBootTrafficLevel = 1;
static const int kBootTrafficDrivers = 16;

// The boot race's event when the settings name none: the test track in free
// roam, the circuit test track in a race.
static int DefaultBootEvent(int gameMode) { return gameMode == RACE_MODE_FREE_ROAM ? 4000 : 4021; }

// The event the boot race runs on. An event whose track the loaded data does
// not hold cannot be raced: the first track of the track table stands in, so
// a boot to race always reaches a track when the data has one.
static int ChooseBootEvent(int gameMode)
{
    int event = TheJoylogConfig.BootRaceEventId;
    if (event == -1) event = DefaultBootEvent(gameMode);
    if (TrackInfo::GetTrackInfo(event) != nullptr) return event;
    const TrackInfo *first = TrackInfo::GetTrackInfoByIndex(0);
    if (first == nullptr) return event;
    SysPrintAlert("SkipFE: no track %d in the data; the race runs on track %d\n", event, (int)first->TrackNumber);
    return first->TrackNumber;
}

// A human's ride: the player's current garage car, or a stock car of the
// first car type when the garage has none, on the player's dummy skin as a
// garage car's ride is.
static void BuildHumanRide(int player, RideInfo *ride)
{
    GarageCar *car = TheFEDatabase.Profiles[player == 1 ? 1 : 0].Garage.FindCar(gGarageLinks.GetCurrentCarKey());
    if (car != nullptr && car->BuildRide(player, ride, 0) != nullptr && ride->GetCarType() >= 0) return;
    ride->Init(0, 1, 0, 0);
    ride->SetStockParts(player != 0);
    ride->SetDummySkin(player + 1);
}

// The boot settings' lap count: 0 (or none) is one lap; a count beyond what a
// race keeps laps for, or below 0, is refused and one lap is raced.
static int ChooseBootLapCount(int32_t laps)
{
    if (laps >= 0 && laps < RACE_MAX_LAPS) return laps > 0 ? laps : 1;
    SysPrintAlert("SkipFE: the start-up lap count %d is refused (a race has 1 to %d laps); the race runs 1 lap\n",
                  (int)laps, RACE_MAX_LAPS - 1);
    return 1;
}

// The boot settings' human count: 2 for two players, 0 or 1 for one; other
// values are refused and one player races.
static int ChooseBootHumans(int32_t racers)
{
    if (racers >= 0 && racers <= 2) return racers == 2 ? 2 : 1;
    SysPrintAlert("SkipFE: the start-up racer count %d is refused (1 or 2 players race); one player races\n",
                  (int)racers);
    return 1;
}

// The boot settings' computer opponent count (their fourth value): as many
// as the grid holds beside the humans; other values are refused and the
// humans race alone.
static int ChooseBootOpponents(int32_t opponents, int humans)
{
    const int room = RACE_GRID_SLOTS - humans;
    if (opponents >= 0 && opponents <= room) return opponents;
    SysPrintAlert("SkipFE: the start-up opponent count %d is refused (0 to %d beside the players); no computer racers\n",
                  (int)opponents, room);
    return 0;
}

// The loaded racing car types that name a car (the table's unnamed records
// hold none; the traffic car types follow the racing ones), at least one.
static int CountCarTypes()
{
    int n = 0;
    while (GetCarTypeInfoByIndex(n) != nullptr && GetCarTypeInfoByIndex(n)->Name[0] != 0 &&
           !GetCarTypeInfoByIndex(n)->IsTraffic())
        n++;
    return n > 0 ? n : 1;
}

// Computer opponent i of n: id 100 + i, its skill spread over 0..9 (the
// first the weakest, the last the strongest), the loaded car types in turn
// from the second on, on the grid behind the humans.
static void AddBootOpponent(int i, int n, int humans, int carTypes)
{
    RideInfo ride;
    ride.Init((i + 1) % carTypes, 1, 0, 0);
    ride.SetStockParts(i % 2 != 0);
    const int skill = n > 1 ? i * 9 / (n - 1) : 9;
    char name[DRIVER_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), "RACER %d", i + 1);
    DriverInfo driver(0, RACE_DRIVER_COMPUTER, &ride, name, skill, 0);
    driver.SetId(kBootOpponentFirstId + i);
    driver.SetGridSlot(humans + i + 1);
    TheRaceParameters.AddDriver(driver);
}

// The boot race's traffic drivers: ids 50 up, no grid slot, on the traffic
// models' default ride (none without traffic car types).
static void AddBootTraffic()
{
    BuildTrafficRideList();
    const RideInfo &ride = TheStreamingTrafficCarManager.GetDefaultRide();
    if (TheStreamingTrafficCarManager.ModelCount == 0) return;
    for (int i = 0; i < kBootTrafficDrivers; i++)
    {
        DriverInfo driver(0, RACE_DRIVER_TRAFFIC, &ride, "TRAFFIC", 0, 0);
        driver.SetId(TRAFFIC_FIRST_CAR_ID + i);
        driver.SetCarType(ride.GetCarType());
        if (!TheRaceParameters.AddDriver(driver)) return;
        // The traffic models load the car; the race's car loads leave it.
        TheRaceParameters.RacerLoads[TheRaceParameters.NumDrivers - 1].PreloadedTraffic = 1;
    }
}

// The first human's start-position override (the boot settings' sixth value,
// 0 for none): the human exchanges grid slots with the driver that holds the
// asked one. A slot beyond the race's racers is refused and the grid kept.
static void ApplyBootGridOverride(int32_t slot, int racers)
{
    if (slot == 0) return;
    if (slot < 0 || slot > racers)
    {
        SysPrintAlert("SkipFE: the start-up grid slot %d is refused (1 to %d); the first player keeps slot 1\n",
                      (int)slot, racers);
        return;
    }
    RaceParameters &race = TheRaceParameters;
    DriverInfo *human = race.GetPlayerDriverInfo(0);
    DriverInfo *holder = nullptr;
    for (int i = 0; i < race.NumDrivers && holder == nullptr; i++)
        if (race.GetDriverInfo(i)->GetGridSlot() == slot) holder = race.GetDriverInfo(i);
    if (human == nullptr || holder == nullptr || holder == human) return;
    holder->SetGridSlot(human->GetGridSlot());
    human->SetGridSlot(slot);
}

// STAND-IN: the race launch's full set-up from its debug launch record
// replaces this. The boot settings' event, human count, opponent count and
// laps make the race: each human from player i's port with its garage car,
// on the grid in player order, named "SkipFE"; the computer opponents behind
// them, unless the settings move the first human to another slot; traffic at
// level 1 with 16 traffic drivers (ids 50 up) on the traffic models' default ride.
void SkipFE()
{
    RaceParameters &race = TheRaceParameters;
    const JoylogConfig &boot = TheJoylogConfig;
    race.SetDefaults();
    race.RaceKind = boot.BootRaceKind;
    race.GameMode = boot.BootRaceKind != 0 ? RACE_MODE_RACE : RACE_MODE_FREE_ROAM;
    race.EventId = ChooseBootEvent(race.GameMode);
    race.TrackNumber = race.EventId;
    const int humans = ChooseBootHumans(boot.BootRacerCount);
    const int opponents = ChooseBootOpponents(boot.BootRaceSetting4, humans);
    race.NumRacers = humans + opponents;
    race.NumPlayers = humans;
    race.OpponentCount = opponents;
    race.LapCount = race.GameMode == RACE_MODE_FREE_ROAM ? 0 : ChooseBootLapCount(boot.BootRaceSetting5);
    const TrackInfo *track = TrackInfo::GetTrackInfo(race.EventId);
    if (track != nullptr && track->OneLap != 0 && race.LapCount > 1) race.LapCount = 1;
    race.TrafficLevel = kBootTrafficLevel;
    race.LaunchFlag = 1;
    for (int i = 0; i < humans; i++)
    {
        RideInfo ride;
        BuildHumanRide(i, &ride);
        DriverInfo driver(i, RACE_DRIVER_HUMAN, &ride, "SkipFE", 254, 0);
        driver.SetGridSlot(i + 1);
        race.PlayerPorts[i] = i;
        race.AddDriver(driver);
    }
    const int carTypes = CountCarTypes();
    for (int i = 0; i < opponents; i++) AddBootOpponent(i, opponents, humans, carTypes);
    ApplyBootGridOverride(boot.BootRaceSetting6, race.NumRacers);
    AddBootTraffic();
    gGameFlowLinks.BeginLoadingRegion();
}

void StartJoylogSnapshotRace()
{
    TheJoylogConfig.BootToRace = 1;
    gGameFlowLinks.BeginLoadingRegion();
}
