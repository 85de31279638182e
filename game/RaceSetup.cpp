#include "game/RaceSetup.h"

#include "cars/ride/DriverInfo.h"
#include "cars/garage/GarageLinks.h"
#include "fe/career/CareerRecords.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "world/TrackInfo.h"

#include <cstring>

void GetProfileRaceOptions(int index, RaceOptions *out)
{
    memcpy(out, TheFEDatabase.Profiles[index == 1 ? 1 : 0].RaceOptions, sizeof(RaceOptions));
}

static int ModeFromKind(int kind)
{
    switch (kind)
    {
    case 2:
        return 3;
    case 4:
        return 1;
    case 5:
        return 2;
    default:
        return 0;
    }
}

static void AddRacer(int kind, GarageCar *car, int player, const char *name)
{
    RideInfo ride;
    if (car != nullptr)
        car->BuildRide(player, &ride, 0);
    const DriverInfo driver(0, kind, &ride, name, 0, 0);
    TheRaceParameters.AddDriver(driver);
}

DriverInfo *SetupRaceFromDatabase(int index, const RaceOptions &options, bool full)
{
    RaceParameters &race = TheRaceParameters;
    memcpy(race.OptionWords, options.Header, sizeof(race.OptionWords));
    race.Started = 1;
    const TrackInfo *track = TrackInfo::GetTrackInfo(options.TrackNumber);
    race.TrackOption = track != nullptr ? track->TrackOption : 0;
    race.TrackNumber = options.TrackNumber;
    race.LapCount = options.Laps;
    race.Direction = options.Direction;
    race.RaceFlags[0] = options.Kind == 2 ? 1 : 0;
    race.RaceFlags[1] = options.Kind == 4 ? 1 : 0;
    race.ModeValue = ModeFromKind(options.Kind);
    if (full)
    {
        race.ClearDrivers();
        PlayerGarage &garage = TheFEDatabase.Profiles[index == 1 ? 1 : 0].Garage;
        AddRacer(RACE_DRIVER_HUMAN, garage.FindCar(gGarageLinks.GetCurrentCarKey()), index,
                 TheFEDatabase.GetPlayerNameOrDefault(index));
        for (uint32_t key : options.OpponentKeys)
        {
            if (key != 0)
                AddRacer(RACE_DRIVER_COMPUTER, garage.FindCar(key), 1, "");
        }
        race.NumRacers = race.NumDrivers;
        race.SecondModeValue = options.Kind == 2 || options.Kind == 5 ? 2 : (options.Kind == 3 ? 1 : 3);
    }
    if (options.Kind == 5)
        race.ThirdModeWord = 4;
    else if (race.ThirdModeWord == 4)
        race.ThirdModeWord = 3;
    return race.GetDriverInfo(0);
}

void MatchOpponentPerformance(const RaceOptions &options)
{
    RaceParameters &race = TheRaceParameters;
    DriverInfo *reference = nullptr;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *driver = race.GetDriverInfo(i);
        if (driver->GetKind() != RACE_DRIVER_HUMAN)
            continue;
        // With two human players the better rated one is the reference.
        if (reference == nullptr || driver->GetRide().GetPerformance().GetPerformanceIndex(true, -1.0f) >
                                        reference->GetRide().GetPerformance().GetPerformanceIndex(true, -1.0f))
            reference = driver;
    }
    const bool matchNitrous = race.RaceFlags[1] != 0 || options.Kind == 2;
    int n = 0;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *driver = race.GetDriverInfo(i);
        if (driver->GetKind() != RACE_DRIVER_COMPUTER)
            continue;
        n++;
        int target = -1;
        if (options.AllOpponentsRating > -1)
            target = options.AllOpponentsRating;
        else if (n <= RACE_OPTIONS_OPPONENTS && options.OpponentRatings[n - 1] > -1)
            target = options.OpponentRatings[n - 1];
        CarPerformance &performance = driver->GetRide().GetPerformance();
        if (target > 0)
            performance.MatchScore((float)target, true, -1.0f);
        else if (reference != nullptr)
            performance.MatchPerformance(reference->GetRide().GetPerformance(), matchNitrous, true);
        driver->GetRide().UpdatePerformance(true, 1, 1, 1);
    }
}

DriverInfo *SetupEngageRace(int index, const RaceOptions &options)
{
    TheCareerState.EngageState = ENGAGE_STATE_STARTING;
    DriverInfo *first = SetupRaceFromDatabase(index, options, true);
    memcpy(TheCareerState.EngageRacerKeys, options.OpponentKeys, sizeof(TheCareerState.EngageRacerKeys));
    TheCareerState.EngageStarted = 1;
    return first;
}
