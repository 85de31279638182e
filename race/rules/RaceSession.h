#pragma once
// What the coordinator and the players use of the race rules: the race's
// stage, its start and end, and the race set-up's kind. One place, so the
// coordinator's states read as the race's own steps.
#include <cstdint>

#include "race/rules/Race.h"

class Car;

// TheRace: made at Begin, destroyed at End; the rest forward to it.
void RaceSessionCreate();
void RaceSessionDestroy();
bool RaceSessionExists();
int RaceGetStage();
void RaceSetStage(int stage);
void RaceStart(int stage);
void RaceFinishAll();
// The finish time-out no longer runs (the race's end is being shown).
void RaceDisarmFinishTimeout();
void RaceResetRacers();
void RaceReturnToFreeRoam();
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
bool RaceIsQuickLaunch();
bool RaceIsTutorial();
bool RaceIsReplayStart();
bool RaceIsQuickRaceGetAway();
bool RaceIsOnline();
// Online: the match goes on to a rematch (its race opens with the fly-by again).
bool RaceOnlineRematch();
// Online or over the network: every racer of the match is done (the online race manager's answer).
bool RaceIsOnlineOrNetworked();
bool RaceOnlineAllRacersDone();
// Online: this machine's racer leaves the race instead of seeing the post-race
// screens: it was stuck, or outside a lobby race it was disconnected.
bool RaceOnlineEndsBeforePostRace();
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
