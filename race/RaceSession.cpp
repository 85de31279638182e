/*
 * Answers questions about the current race from the race set-up record, the race object and the
 * online manager, and changes its stage. RaceSetStage takes the time stamps that the elapsed-time
 * functions later subtract from the world clock, so a stage change has to pass through it for
 * those times to be right. Several functions are empty or return a fixed answer.
 */
#include "race/RaceSession.h"

#include "base/WorldTime.h"
#include "cars/DriverInfo.h"
#include "race/OnlineRaceManager.h"
#include "race/Race.h"
#include "race/RaceParameters.h"

// STAND-IN: the race rules' Race replaces this session record: the stage and its two
// stamps are kept here, no racers are made and finishing, resetting and spawning do nothing.
static bool sRaceExists;
// Both stamps are in ticks of 1/4000 second, and 0 means not set.
static int32_t sGoTime;
static int32_t sCountdownTime;

void RaceSessionCreate()
{
    sRaceExists = true;
    // With both stamps cleared, the elapsed times read 0 until a stage change sets one.
    sGoTime = sCountdownTime = 0;
    TheRace.State = RACE_STAGE_NONE;
}

void RaceSessionDestroy()
{
    sRaceExists = false;
    TheRace.State = RACE_STAGE_NONE;
}

bool RaceSessionExists() { return sRaceExists; }
int RaceGetStage() { return TheRace.State; }

void RaceSetStage(int stage)
{
    if (stage == RACE_STAGE_COUNTDOWN) sCountdownTime = gWorldTime.Ticks4000;
    if (stage == RACE_STAGE_RACING)
    {
        sGoTime = gWorldTime.Ticks4000;
        // Zeroing the countdown stamp makes RaceSecondsSinceCountdown return 0 once racing begins.
        sCountdownTime = 0;
    }
    SetRaceState(stage);
}

void RaceStart(int stage) { RaceSetStage(stage); }
void RaceFinishAll() {}
void RaceResetRacers() {}
void RaceReturnToFreeRoam() { TheRaceParameters.GameMode = 0; }
void RaceSpawnRacers() {}

// One tick is 0.00025 s, so 6000 ticks after the start signal give 1.5 s.
float RaceSecondsSinceGo() { return sGoTime != 0 ? (gWorldTime.Ticks4000 - sGoTime) * 0.00025f : 0.0f; }
float RaceSecondsSinceCountdown()
{
    return sCountdownTime != 0 ? (gWorldTime.Ticks4000 - sCountdownTime) * 0.00025f : 0.0f;
}
float RaceCountdownStep() { return 0.9f; }

int RaceGameMode() { return TheRaceParameters.GameMode; }
int RaceTrackNumber() { return TheRaceParameters.TrackNumber; }
int RaceEventId() { return TheRaceParameters.EventId; }
int RacePlayerCount() { return TheRaceParameters.NumPlayers; }
bool RaceIsDrag() { return TheRaceParameters.IsDragRace(); }
bool RaceIsDrift() { return TheRaceParameters.IsDriftRace(); }
bool RaceIsTutorial() { return false; }
bool RaceIsReplayStart() { return false; }
bool RaceIsQuickRaceGetAway() { return false; }
bool RaceIsOnline() { return TheOnlineRaceManager.IsOnline(); }
float RaceRollingStart() { return 0.0f; }
int RaceLapCount() { return TheRaceParameters.Laps; }
int RacePlayerPort(int player) { return player; }

int RacePlayerDriverId(int player)
{
    // A player number with no matching human driver in the set-up yields the id -1.
    const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(player);
    return driver != nullptr ? driver->GetId() : -1;
}

// An index outside 0..5 reads as 0 instead of running past the array.
uint8_t RaceKindFlag(int n) { return n >= 0 && n < 6 ? TheRaceParameters.RaceKindFlags[n] : 0; }

int RaceRacerTotal() { return TheRaceParameters.NumDrivers; }
bool RaceIsPointToPoint() { return false; }
bool RaceTargetTimeUnset() { return true; }
Car *RaceGetLeaderCar() { return nullptr; }
float RaceGetAwayGap(const Car *) { return 0.0f; }
float RaceTimeSeconds() { return RaceSecondsSinceGo(); }
