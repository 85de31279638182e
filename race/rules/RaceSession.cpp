/*
 * Offers plain functions for steering and querying the race without handling the Race object.
 * Calls about the running race go to TheRace and do nothing, or answer a fixed value, when there
 * is none. Questions about the set-up read TheRaceParameters and so work before a race is created.
 * Online state comes from TheOnlineRaceManager, and the entries of gRaceRuleLinks are tested for
 * null before they are called.
 */
#include "race/rules/RaceSession.h"

#include "base/WorldTime.h"
#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceRuleLinks.h"
#include "race/rules/RaceParameters.h"

void RaceSessionCreate()
{
    // The new object's pointer is not kept here; the other functions reach it through TheRace,
    // which is left to Race to set.
    if (TheRace == nullptr) new Race;
}

// Deleting a null pointer does nothing, so this may be called without a race.
void RaceSessionDestroy() { delete TheRace; }

bool RaceSessionExists() { return TheRace != nullptr; }
int RaceGetStage() { return GetRaceStage(); }

void RaceSetStage(int stage)
{
    if (TheRace != nullptr) TheRace->SetState(stage);
}

void RaceStart(int stage)
{
    if (TheRace != nullptr) TheRace->Start(stage);
}

void RaceFinishAll()
{
    if (TheRace != nullptr) TheRace->FinishAll();
}

void RaceDisarmFinishTimeout()
{
    // Changes the running race only; the field of the same name in TheRaceParameters keeps its
    // value.
    if (TheRace != nullptr) TheRace->FinishTimeout = -1.0f;
}

void RaceResetRacers()
{
    if (TheRace != nullptr) TheRace->ResetRacers();
}

void RaceReturnToFreeRoam()
{
    if (TheRace != nullptr) TheRace->ReturnToFreeRoam();
}

static float SecondsSince(const Timer &t)
{
    // A tick is 1/4000 second, so 10000 ticks give 2.5. An unset timer gives 0, the same as one
    // that has only just started.
    return t.IsSet() ? (gWorldTime.Ticks4000 - t.Ticks) * 0.00025f : 0.0f;
}

float RaceSecondsSinceGo() { return TheRace != nullptr ? SecondsSince(TheRace->GoTime) : 0.0f; }
float RaceSecondsSinceCountdown() { return TheRace != nullptr ? SecondsSince(TheRace->CountdownStartTime) : 0.0f; }
float RaceCountdownStep() { return TheRace != nullptr ? TheRace->CountdownStep : 0.9f; }

int RaceGameMode() { return TheRaceParameters.GameMode; }
int RaceTrackNumber() { return TheRaceParameters.TrackNumber; }
int RaceEventId() { return TheRaceParameters.EventId; }
int RacePlayerCount() { return TheRaceParameters.NumPlayers; }
bool RaceIsDrag() { return TheRaceParameters.IsDragRace(); }
bool RaceIsDrift() { return TheRaceParameters.IsDriftRace(); }
bool RaceIsQuickLaunch() { return TheRaceParameters.IsQuickLaunch(); }
bool RaceIsTutorial() { return TheRaceParameters.Tutorial != 0; }
bool RaceIsReplayStart() { return TheRaceParameters.ReplayStart != 0; }
bool RaceIsQuickRaceGetAway()
{
    return gRaceRuleLinks.IsQuickRaceGetAway != nullptr && gRaceRuleLinks.IsQuickRaceGetAway();
}
bool RaceIsOnline() { return TheOnlineRaceManager.IsOnline(); }
bool RaceOnlineRematch() { return TheOnlineRaceManager.RematchFlag != 0; }
bool RaceOnlineAllRacersDone() { return TheOnlineRaceManager.AllRacersDone(); }

bool RaceIsOnlineOrNetworked()
{
    return RaceIsOnline() || (gRaceRuleLinks.IsNetworkedRace != nullptr && gRaceRuleLinks.IsNetworkedRace());
}

bool RaceOnlineEndsBeforePostRace()
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    const OnlineRacer *local = m.LocalRacer;
    if (local == nullptr) return false;
    // Tested before the lobby check, so a stuck local racer ends any online race early, while a
    // disconnect status counts only outside lobby races.
    if (local->Problems[ONLINE_PROBLEM_STUCK] != 0) return true;
    if (m.IsLobbyRace()) return false;
    const Car *car = local->GetCar();
    return car != nullptr && car->Racing != nullptr && car->Racing->Status == RACING_CAR_ONLINE_DISCONNECT;
}
float RaceRollingStart() { return TheRaceParameters.RollingStart; }
int RaceLapCount() { return TheRace != nullptr ? TheRace->GetLapCount() : TheRaceParameters.LapCount; }
int RacePlayerPort(int player) { return player; }

int RacePlayerDriverId(int player)
{
    const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(player);
    // Goes through the driver record, so an id that is set but has no record in the array also
    // gives -1.
    return driver != nullptr ? driver->GetId() : -1;
}

uint8_t RaceKindFlag(int n) { return n >= 0 && n < 6 ? TheRaceParameters.RaceKindFlags[n] : 0; }

int RaceRacerTotal()
{
    const RaceParameters &p = TheRaceParameters;
    // Adds up the set-up's counts, not the driver array: the defaults give 1 + 7 + 0 + 0 = 8 even
    // before any driver is added.
    return p.NumPlayers + p.OpponentCount + p.RemoteHumanCount + p.RemoteComputerCount;
}
bool RaceIsPointToPoint() { return TheRaceParameters.IsPointToPoint(); }
// Both 0 and the largest 32-bit signed value count as no target.
bool RaceTargetTimeUnset() { return TheRaceParameters.TargetTime == 0 || TheRaceParameters.TargetTime == 0x7FFFFFFF; }

Car *RaceGetLeaderCar()
{
    const RacingCar *leader = TheRace != nullptr ? TheRace->GetRacer(0) : nullptr;
    return leader != nullptr ? leader->TheCar : nullptr;
}

float RaceGetAwayGap(const Car *car)
{
    const RacingCar *racer = TheRace != nullptr ? TheRace->FindRacer(car) : nullptr;
    // A car that is not in the race also gives 0, so the result alone cannot tell it from a racer
    // with no gap.
    return racer != nullptr ? racer->Gap : 0.0f;
}

float RaceTimeSeconds() { return TheRace != nullptr ? TheRace->RaceTime * 0.00025f : 0.0f; }
