/*
 * Turns a career event record into the race set-up held in the global TheRaceParameters, and notes
 * in TheCareerSaveData how the race was started. Both public set-up calls share one helper and
 * differ just in the from-map flag. The helper calls the launch first, then adds what depends on
 * its result, such as the racer count. The launch itself goes from defaults to event values to
 * drivers, and assigns the grid last, once the player, opponents and traffic have been added.
 */
#include "fe/race/launch/CareerEventLaunch.h"

#include "base/core/PrintChannels.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRaceEntrants.h"
#include "fe/career/CareerSaveData.h"
#include "fe/race/launch/RaceSetup.h"
#include "feng/FEDatabase.h"
#include "race/rules/RaceParameters.h"
#include "world/TrackInfo.h"

static const int kDefaultCircuitLaps = 2;

// The laps of the event's first race: one on a track that does not loop (or forces one lap), the
// race entry's value on a circuit, two when the entry gives none.
static int EventLaps(const CareerEventRecord &event, const TrackInfo *track)
{
    // The race kind is tested first, so drag and sprint give one lap even without track data.
    // Other kinds, drift included, fall through to the track and then to the entry's value.
    if (event.RaceKind == CAREER_RACE_DRAG || event.RaceKind == CAREER_RACE_SPRINT)
        return 1;
    if (track != nullptr && (track->PointToPoint != 0 || track->OneLap == 1))
        return 1;
    return event.Races[0].Value != 0 ? event.Races[0].Value : kDefaultCircuitLaps;
}

void LaunchCareerEventRace(const CareerEventRecord *event)
{
    if (event == nullptr)
        return;
    RaceParameters &race = TheRaceParameters;
    race.SetDefaults();
    race.Online = 0;
    const int track = event->Races[0].TrackNumber;
    const TrackInfo *info = TrackInfo::GetTrackInfo(track);
    race.EventId = track;
    race.TrackNumber = track;
    // Bit 0 of the flags is the direction: flags 5 give 1, flags 4 give 0.
    race.Direction = event->Races[0].Flags & 1;
    race.PointToPoint = info != nullptr && info->PointToPoint != 0 ? 1 : 0;
    race.LapCount = EventLaps(*event, info);
    // Levels 0 to 3 pass unchanged; anything else, such as -1 or 4, becomes 0 and is not clamped
    // to the nearest level.
    race.TrafficLevel = event->TrafficLevel >= 0 && event->TrafficLevel <= 3 ? event->TrafficLevel : 0;
    race.GameMode = RACE_MODE_RACE;
    race.NumPlayers = 1;
    race.AiSkill = TheFEDatabase.PlayerSettings[0].Difficulty;
    race.DamageOn = 1;
    race.DragRace = event->RaceKind == CAREER_RACE_DRAG ? 1 : 0;
    race.DriftTypeRace = event->RaceKind == CAREER_RACE_DRIFT ? 1 : 0;
    if (race.DriftTypeRace)
        race.DamageOn = 0;
    race.ClearDrivers();
    int tuningSet = TUNING_SET_CIRCUIT;
    if (race.DragRace)
        tuningSet = TUNING_SET_DRAG;
    else if (race.DriftTypeRace)
        tuningSet = TUNING_SET_DRIFT;
    RideInfo ride;
    // The career car is preferred; the tuning set chosen above matters just for the fallback ride,
    // when no career car can be built.
    if (!TheCareerSaveData.BuildEventRideInfo(&ride, 0))
        BuildPlayerRide(0, tuningSet, &ride);
    const char *name = TheFEDatabase.GetPlayerNameOrDefault(0);
    DriverInfo driver(0, RACE_DRIVER_HUMAN, &ride, name, DRIVER_LEVEL_HUMAN, 0);
    race.AddDriver(driver);
    AddCareerEventOpponents(*event);
    AddTrafficRacers();
    AssignGridPositions(GRID_HUMANS_FIRST);
}

// The career race's set-up; a race started from the crib's world map is marked so (it pays no
// reward), one engaged in free roam is not.
static void SetUpCareerRaceStarted(const CareerEventRecord *event, bool fromMap)
{
    // Returns before anything is written, so a null event leaves the save data and the previous
    // race set-up as they were.
    if (event == nullptr)
    {
        SysPrintAlert("SetUpCareerRace: no event; no race is set up\n");
        return;
    }
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] = 0;
    LaunchCareerEventRace(event);
    RaceParameters &race = TheRaceParameters;
    race.PlayerPorts[0] = TheFEDatabase.PlayerSettings[0].Port;
    race.PlayerPorts[1] = TheFEDatabase.PlayerSettings[1].Port;
    // Has to follow the launch, which resets the record and adds the drivers counted here.
    race.NumRacers = race.NumHumanDrivers + race.NumComputerDrivers;
    race.RaceKind = 1;
    race.LaunchFlag = 1;
    TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_RACE_RUNNING] = 1;
    TheCareerSaveData.Entrants.Flags[CAREER_ENTRANTS_FROM_MAP] = fromMap ? 1 : 0;
}

void SetUpCareerRace(const CareerEventRecord *event)
{
    SetUpCareerRaceStarted(event, true);
}

void SetUpEngagedCareerRace(const CareerEventRecord *event)
{
    SetUpCareerRaceStarted(event, false);
}
