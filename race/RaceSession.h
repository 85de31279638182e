#pragma once
// What the coordinator and the players use of the race rules: the race's
// stage, its start and end, and the race set-up's kind. One place, so the
// coordinator's states read as the race's own steps.
#include <cstdint>

class Car;

enum RaceStage
{
    RACE_STAGE_NONE = 0,
    RACE_STAGE_FLYBY = 1,
    RACE_STAGE_PRERACE = 2,
    RACE_STAGE_COUNTDOWN = 3,
    RACE_STAGE_RACING = 4,
};

// The race object of a session: made at Begin, destroyed at End.
void RaceSessionCreate();
void RaceSessionDestroy();
bool RaceSessionExists();
int RaceGetStage();
void RaceSetStage(int stage);
void RaceStart(int stage);
void RaceFinishAll();
void RaceResetRacers();
void RaceReturnToFreeRoam();
void RaceSpawnRacers();
// Seconds since the start signal (0 before it).
float RaceSecondsSinceGo();
// Seconds since the countdown began (0 outside it).
float RaceSecondsSinceCountdown();
float RaceCountdownStep();

// The race set-up.
int RaceGameMode();
int RaceTrackNumber();
int RaceEventId();
int RacePlayerCount();
bool RaceIsDrag();
bool RaceIsDrift();
bool RaceIsTutorial();
bool RaceIsReplayStart();
bool RaceIsQuickRaceGetAway();
bool RaceIsOnline();
float RaceRollingStart();
int RaceLapCount();
int RacePlayerPort(int player);
int RacePlayerDriverId(int player);
uint8_t RaceKindFlag(int n);
// Players, opponents and remote drivers together.
int RaceRacerTotal();
bool RaceIsPointToPoint();
bool RaceTargetTimeUnset();
// The get-away race's leader and a car's gap behind it (0 without a race).
Car *RaceGetLeaderCar();
float RaceGetAwayGap(const Car *car);
// The race time in seconds (0 before the start).
float RaceTimeSeconds();
