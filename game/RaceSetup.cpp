/*
 * Fills TheRaceParameters from a profile's race options and builds the drivers, human first and
 * computer racers after. SetupRaceFromDatabase has to run with its full flag before
 * MatchOpponentPerformance, which walks the drivers that it added and reads a race flag that it
 * set. SetupEngageRace wraps the full set-up with the career's engage state but leaves the
 * matching to its caller.
 */
#include "game/RaceSetup.h"

#include "cars/ride/DriverInfo.h"
#include "cars/garage/GarageLinks.h"
#include "fe/career/CareerRecords.h"
#include "fe/career/CareerSaveData.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "world/TrackInfo.h"

#include <cstring>

RaceOptions GetProfileRaceOptions(int index)
{
    return RaceOptions(TheFEDatabase.Profiles[index == 1 ? 1 : 0].RaceOptions);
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
    // A car missing from the garage still yields a driver, whose ride stays as constructed.
    if (car != nullptr)
        car->BuildRide(player, &ride, 0);
    const DriverInfo driver(0, kind, &ride, name, 0, 0);
    TheRaceParameters.AddDriver(driver);
}

DriverInfo *SetupRaceFromDatabase(int index, const RaceOptions &options, const RaceOpponentSettings &opponents,
                                  bool full)
{
    RaceParameters &race = TheRaceParameters;
    const int kind = options.GetRaceType();
    race.OptionWords[0] = kind;
    race.OptionWords[1] = (int32_t)options.GetSelectedCar(0);
    race.OptionWords[2] = (int32_t)options.GetSelectedCar(1);
    race.Started = 1;
    const RaceTrackSettings settings = options.GetTrackSettings();
    const TrackInfo *track = TrackInfo::GetTrackInfo(settings.GetTrackNumber());
    // An unknown track only loses its option; its number is still stored below.
    race.TrackOption = track != nullptr ? track->TrackOption : 0;
    race.TrackNumber = settings.GetTrackNumber();
    race.LapCount = settings.GetLaps();
    race.Direction = settings.GetReversed();
    race.RaceFlags[0] = kind == 2 ? 1 : 0;
    race.RaceFlags[1] = kind == 4 ? 1 : 0;
    race.ModeValue = ModeFromKind(kind);
    if (full)
    {
        // Clearing first keeps a repeated set-up from piling up drivers and puts the human at
        // index 0, which the return value relies on.
        race.ClearDrivers();
        PlayerGarage &garage = TheFEDatabase.Profiles[index == 1 ? 1 : 0].Garage;
        AddRacer(RACE_DRIVER_HUMAN, garage.FindCar(gGarageLinks.GetCurrentCarKey()), index,
                 TheFEDatabase.GetPlayerNameOrDefault(index));
        for (uint32_t key : opponents.OpponentKeys)
        {
            // Empty keys are skipped without leaving a gap among the drivers: keys at positions 0
            // and 2 become drivers 1 and 2.
            if (key != 0)
                AddRacer(RACE_DRIVER_COMPUTER, garage.FindCar(key), 1, "");
        }
        race.NumRacers = race.NumDrivers;
        race.SecondModeValue = kind == 2 || kind == 5 ? 2 : (kind == 3 ? 1 : 3);
    }
    // This word outlives a set-up, so a 4 left by race type 5 is taken back to 3 for other types,
    // while other values stay untouched.
    if (kind == 5)
        race.ThirdModeWord = 4;
    else if (race.ThirdModeWord == 4)
        race.ThirdModeWord = 3;
    return race.GetDriverInfo(0);
}

void MatchOpponentPerformance(const RaceOpponentSettings *opponents, int raceKind)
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
    // RaceFlags[1] is set by the set-up for race type 4, so nitrous is matched there as well as in
    // race kind 2.
    const bool matchNitrous = race.RaceFlags[1] != 0 || raceKind == 2;
    int n = 0;
    for (int i = 0; i < race.NumDrivers; i++)
    {
        DriverInfo *driver = race.GetDriverInfo(i);
        if (driver->GetKind() != RACE_DRIVER_COMPUTER)
            continue;
        // Ratings go by the count of computer drivers, not by the position of their key: with keys
        // at 0 and 2, the second opponent uses OpponentRatings[1].
        n++;
        int target = -1;
        if (opponents == nullptr)
            target = 0;
        else if (opponents->AllOpponentsRating > -1)
            target = opponents->AllOpponentsRating;
        else if (n <= RACE_SETUP_OPPONENTS && opponents->OpponentRatings[n - 1] > -1)
            target = opponents->OpponentRatings[n - 1];
        CarPerformance &performance = driver->GetRide().GetPerformance();
        // Both 0 and -1 end up matching the reference human, since only a rating above 0 is built
        // for. Without a human racer the performance keeps its values.
        if (target > 0)
            performance.MatchScore((float)target, true, -1.0f);
        else if (reference != nullptr)
            performance.MatchPerformance(reference->GetRide().GetPerformance(), matchNitrous, true);
        driver->GetRide().UpdatePerformance(true, 1, 1, 1);
    }
}

DriverInfo *SetupEngageRace(int index, const RaceOptions &options, const RaceOpponentSettings &opponents)
{
    TheCareerSaveData.Engage.State = ENGAGE_STATE_STARTING;
    DriverInfo *first = SetupRaceFromDatabase(index, options, opponents, true);
    // Guards the copy below, which takes its size from the destination: were the arrays to differ,
    // it would read past the keys or drop some.
    static_assert(sizeof(TheCareerState.EngageRacerKeys) == sizeof(opponents.OpponentKeys), "one key per opponent");
    memcpy(TheCareerState.EngageRacerKeys, opponents.OpponentKeys, sizeof(TheCareerState.EngageRacerKeys));
    TheCareerState.EngageStarted = 1;
    return first;
}
