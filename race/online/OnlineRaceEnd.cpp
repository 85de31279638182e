// The end of an online race: a racer's end reported and sent, racers that
// leave or drop retired, the race seen over, the rematch or the end of the
// match, and the local racer's stuck and time-limit watch.
#include "race/online/OnlineRaceManager.h"

#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "base/core/SysTrace.h"
#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"
#include "race/online/OnlineNetLinks.h"
#include "race/rules/Race.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacerInfo.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

static const float kHostDropWindow = 0.3f;
static const float kStuckSpeed = 10.0f;
static const int32_t kPresetRaceFirst = 4091;
static const int kPresetRaceCount = 4;
// Points of the get-away match by place.
static const int32_t kGetAwayPoints[ONLINE_MAX_RACERS] = {10, 6, 4, 3, 2, 1};

// A racer that has left the match or dropped (or is empty).
static bool IsGone(int state) { return state == 0 || state == 4 || state == 5 || state == 6; }

// Whether a racer still counts as in the race for the end of its race: taking
// part, and in state 1 only while the match is not over.
static bool CountsAsRacing(const OnlineRaceManager &m, const OnlineRacer *r)
{
    return r->State == 2 || (r->State == 1 && m.State < ONLINE_STATE_OVER);
}

// The racing record of a racer's car while it is in the race.
static RacingCar *RaceRecordOf(const OnlineRacer *r)
{
    if (TheRace == nullptr || TheWorld == nullptr) return nullptr;
    return TheRace->FindRacer(r->GetCar());
}

float OnlineRacer::GetStuckTimeLeft(int *stuck) const
{
    if (stuck != nullptr) *stuck = Stuck;
    return StuckTimers[1].GetSeconds();
}

void OnlineRacer::FillResult()
{
    const RacingCar *rc = RaceRecordOf(this);
    if (rc == nullptr) return;
    RacerInfo info;
    std::memcpy(&info, StateBuffer, sizeof(info));
    info.SetFromCar(rc, true);
    std::memcpy(StateBuffer, &info, sizeof(info));
}

void OnlineRacer::SendFinish(int place, bool fade, int kind)
{
    FillResult();
    uint8_t buffer[4 + sizeof(Problems) + ONLINE_RESULT_RECORD];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(DriverIndex, 8);
    w.WriteBits((uint32_t)place & 0xFF, 8);
    w.WriteBits(fade || kind == RACING_CAR_TIMEUP ? 1 : 0, 8);
    w.WriteBits((uint32_t)kind & 0xFF, 8);
    uint8_t problems[ONLINE_PROBLEM_KINDS * 2];
    for (int k = 0; k < ONLINE_PROBLEM_KINDS; k++)
    {
        problems[2 * k] = (uint8_t)(Problems[k] & 0xFF);
        problems[2 * k + 1] = (uint8_t)(Problems[k] >> 8);
    }
    w.WriteRaw(problems, sizeof(problems));
    w.WriteRaw(StateBuffer, ONLINE_RESULT_RECORD);
    if (TheOnlineRaceManager.IsOnline()) OnlineSendMessage(R_BI_DRIVERFINISH, w, true);
    SetState(3);
}

void OnlineRacer::Retire(int newState, int kind)
{
    if (IsCompeting()) SetState(newState);
    RacingCar *rc = RaceRecordOf(this);
    if (rc != nullptr && (rc->Status == RACING_CAR_NOT_FINISHED || TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM))
        TheRace->FinishCar(rc->TheCar, 0, rc->TheCar->IsRemote(), kind);
    FillResult();
}

bool OnlineRaceManager::ReportFinish(int slot, int place, bool fade, int kind)
{
    OnlineRacer *r = GetRacer(slot);
    if (r == nullptr) return false;
    if (r->IsOut() || !CountsAsRacing(*this, r)) return true;
    if (r != LocalRacer) return false;  // a remote racer's end arrives in its own message
    const RaceParameters &p = TheRaceParameters;
    if (CountsProblems() && SlowFrames == 0 && kind == RACING_CAR_NORMAL_COMPLETION && !p.IsDriftRace() &&
        !p.IsDragRace() && !p.IsPointToPoint())
    {
        const RacingCar *rc = RaceRecordOf(r);
        const int laps = rc != nullptr ? rc->LapsCompleted : 0;
        if (laps < p.LapCount || laps < RaceOptions.Laps)
        {
            r->CountProblem(ONLINE_PROBLEM_LAPS);
            return false;
        }
    }
    r->SendFinish(place, fade, kind);
    if (kind == RACING_CAR_TIMEUP && r->Problems[ONLINE_PROBLEM_STUCK] != 0)
    {
        for (OnlineRacer *other : Racers)
            if (other != nullptr && other != r) other->Retire(0, RACING_CAR_ONLINE_DISCONNECT);
    }
    return true;
}

void OnlineRaceManager::OnRacerLeft(int slot, bool quit)
{
    OnlineRacer *r = GetRacer(slot);
    if (r == nullptr) return;
    r->StateChangeStamp = gWorldTime.Ticks4000;
    const bool local = r == LocalRacer;
    if (State == ONLINE_STATE_MATCH)
    {
        for (OnlineRacer *o : Racers)
        {
            if (o == nullptr || (o != r && !local)) continue;
            o->State = 0;
            TheRaceParameters.RemoveDriver(o->DriverIndex);
        }
        return;
    }
    const int newState = State == ONLINE_STATE_OVER ? 0 : quit ? 6 : 4;
    if (TheRace != nullptr)
    {
        char name[ONLINE_RACER_NAME + 1];
        std::memcpy(name, r->Name, ONLINE_RACER_NAME);
        name[ONLINE_RACER_NAME] = 0;
        gRaceHudLinks.ShowRacerLeft(name, quit);
    }
    for (OnlineRacer *o : Racers)
    {
        if (o == nullptr || (o != r && !local)) continue;
        const int s = o == r ? newState : 0;
        if (TheRace != nullptr)
            o->Retire(s, RACING_CAR_ONLINE_DISCONNECT);
        else
            o->SetState(s);
    }
    SysTracePrint(SYS_TRACE_NET, "NET: racer %d %.*s %s, state %d\n", slot, ONLINE_RACER_NAME, r->Name,
                  quit ? "quit" : "was lost", (int)r->State);
}

// On the host, remote racers that dropped within a moment of each other were
// cut off by the host's own connection: the later ones did not leave, this
// machine did.
static void DetectHostSideDrop(OnlineRaceManager &m)
{
    OnlineRacer *dropped[ONLINE_MAX_RACERS];
    int n = 0;
    for (OnlineRacer *r : m.Racers)
    {
        if (r == nullptr || r == m.LocalRacer) continue;
        const RacingCar *rc = RaceRecordOf(r);
        if (rc != nullptr && rc->Status == RACING_CAR_ONLINE_DISCONNECT) dropped[n++] = r;
    }
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && dropped[j]->StateChangeStamp < dropped[j - 1]->StateChangeStamp; j--)
        {
            OnlineRacer *t = dropped[j];
            dropped[j] = dropped[j - 1];
            dropped[j - 1] = t;
        }
    bool hostDrop = false;
    for (int i = 1; i < n; i++)
    {
        const float apart = (float)(dropped[i]->StateChangeStamp - dropped[i - 1]->StateChangeStamp) * 0.00025f;
        if (apart > kHostDropWindow) continue;
        dropped[i]->State = 0;
        hostDrop = true;
    }
    if (hostDrop && m.LocalRacer != nullptr) m.LocalRacer->State = 4;
}

void OnlineRaceManager::EndRace(bool finished)
{
    gRaceSceneLinks.SetCameraPullBack(3.0f);
    if (State >= ONLINE_STATE_SETUP && State <= ONLINE_STATE_RACING)
    {
        if (finished)
        {
            if (LocalRacer != nullptr) LocalRacer->Retire(6, RACING_CAR_ONLINE_DISCONNECT);
            for (OnlineRacer *r : Racers)
                if (r != nullptr && r != LocalRacer && CountsAsRacing(*this, r)) r->Retire(0, RACING_CAR_ONLINE_DISCONNECT);
        }
        for (OnlineRacer *r : Racers)
            if (r != nullptr) r->RacingFlag = r->IsCompeting() ? 1 : 0;
        if (IsHost()) DetectHostSideDrop(*this);
        SortResults();
        SendResults();
        if (IsGetAwayMatchFlow())
        {
            for (OnlineRacer *r : Racers)
            {
                if (r == nullptr) continue;
                const RacingCar *rc = RaceRecordOf(r);
                const int carId = rc != nullptr ? rc->TheCar->CarId : r->DriverIndex;
                const int place = rc != nullptr ? rc->Place : 0;
                if (carId < 0 || carId >= ONLINE_MAX_RACERS || place < 1 || place > ONLINE_MAX_RACERS) continue;
                ResultPoints[carId] += kGetAwayPoints[place - 1];
                if (place == 1) GetAway.Leader = (uint8_t)carId;
            }
            const int limit = std::atoi(gOnlineNetLinks.GetLobbySetting != nullptr
                                            ? gOnlineNetLinks.GetLobbySetting("BRKTIME", "0")
                                            : "0");
            if (limit == 0 && CountActiveRemote() > 0) RematchFlag = 1;
        }
        const uint8_t leader = GetAway.Leader;
        ClearRaceFields();
        GetAway.Leader = leader;
    }
    if (!finished && State != ONLINE_STATE_OVER)
    {
        State = ONLINE_STATE_OVER;
        return;
    }
    if (State != ONLINE_STATE_SETUP)
    {
        bool remoteLeft = false;
        for (const OnlineRacer *r : Racers)
            remoteLeft |= r != nullptr && r != LocalRacer && !IsGone(r->State);
        if (!remoteLeft || LocalRacer == nullptr || IsGone(LocalRacer->State)) RematchFlag = 0;
    }
    if (RematchFlag != 0)
    {
        unsigned int seed = (unsigned int)RematchSeed;
        RematchSeed = (int32_t)bRandomSeeded(0x7FFFFFFFu, &seed);
        PrepareRematch();
        State = ONLINE_STATE_SETUP;
        // The session's restart: the clients reload (ResetLocalRacer draws the same new seed there).
        if (gOnlineNetLinks.NotifyRestart != nullptr) gOnlineNetLinks.NotifyRestart();
    }
    else
    {
        Stop(false);
    }
}

void OnlineRaceManager::PrepareRematch()
{
    RaceParameters &p = TheRaceParameters;
    p.GameMode = RACE_MODE_RACE;
    for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
    {
        OnlineRacer *r = Racers[slot];
        if (r == nullptr || r == LocalRacer) continue;
        if (r->Rematch != 0)
        {
            r->Rematch = 0;
            r->SetScore(0);
            continue;
        }
        p.RemoveDriver(r->DriverIndex);
        FreeRacer(slot);
    }
    if (!IsGetAwayMatch()) return;
    std::memset(ResultPoints, 0, sizeof(ResultPoints));
    std::memset(ResultTimes, 0, sizeof(ResultTimes));
    unsigned int seed = (unsigned int)RematchSeed ^ 0x1FE6D397u;
    for (int draw = 0; draw < 10; draw++)
    {
        const int32_t event = kPresetRaceFirst + (int32_t)bRandomSeeded(kPresetRaceCount, &seed);
        if (event == p.EventId) continue;
        p.EventId = event;
        break;
    }
}

void OnlineRaceManager::Leave()
{
    if (IsHost())
    {
        RematchFlag = 0;
        // The host's quit reaches every client, which takes its racer out as closed.
        if (gOnlineNetLinks.LeaveMatch != nullptr) gOnlineNetLinks.LeaveMatch();
        for (OnlineRacer *r : Racers)
            if (r != nullptr) r->Retire(0, RACING_CAR_ONLINE_DISCONNECT);
    }
    else if (gOnlineNetLinks.LeaveMatch != nullptr)
    {
        gOnlineNetLinks.LeaveMatch();
    }
    if (IsGetAwayMatchFlow() && ResultsState == 0) ResultsState = 3;
}

bool OnlineRaceManager::AllRacersDone() const
{
    if (State != ONLINE_STATE_OVER) return State == ONLINE_STATE_OFF;
    if (LocalRacer == nullptr || !(LocalRacer->State == 0 || LocalRacer->State == 4 || LocalRacer->State == 5))
        return true;
    return RaceOverTime != 0 && (float)(gWorldTime.Ticks4000 - RaceOverTime) * 0.00025f > 3.0f;
}

bool OnlineRaceManager::IsRaceSeenOver() const
{
    const bool paused = TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_PAUSE;
    return !paused && TheRace != nullptr && TheRace->Stage == RACE_STAGE_RACING;
}

// Whether a remote racer is still in the match: taking part, or finished
// (state 3) and waiting for the others. Only when every peer has left or
// dropped does the local racer's race end for want of opponents; a peer that
// finished first leaves it racing to its own finish.
static bool AnyRemoteInMatch(const OnlineRaceManager &m)
{
    for (const OnlineRacer *r : m.Racers)
        if (r != nullptr && r != m.LocalRacer && !IsGone(r->State)) return true;
    return false;
}

// The racing state of the match, each frame: a match without peers ends for
// the local racer, racers that left are taken out of the race, and once no
// racer takes part the race is over; otherwise the periodic messages run.
void OnlineRaceManager::UpdateRacing()
{
    if (!AnyRemoteInMatch(*this) && LocalRacer != nullptr && LocalRacer->IsTakingPart())
        LocalRacer->Retire(0, RACING_CAR_ONLINE_DISCONNECT);
    bool racing = false;
    for (OnlineRacer *r : Racers)
    {
        if (r == nullptr) continue;
        if (CountsAsRacing(*this, r))
        {
            racing = true;
            break;
        }
        const RacingCar *rc = RaceRecordOf(r);
        if (rc != nullptr && (rc->Status == RACING_CAR_NOT_FINISHED || TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM))
            r->Retire(r->State, RACING_CAR_ONLINE_DISCONNECT);
    }
    if (racing)
        RunPeriodicTasks();
    else
    {
        bool allGone = true;
        for (const OnlineRacer *r : Racers)
            allGone &= r == nullptr || IsGone(r->State);
        if (allGone) AllFinished = 1;
        EndRace(false);
    }
    if (LocalRacer == nullptr || IsGone(LocalRacer->State)) return;
    UpdateLocalRacer(TheFrameClock.TimeStep);
    if (!IsLobbyRace() || !(LocalRacer->TimeLeft < -3.0f)) return;
    for (OnlineRacer *r : Racers)
    {
        if (r == nullptr || !r->IsTakingPart()) continue;
        r->CountProblem(ONLINE_PROBLEM_TIME_LIMIT);
        r->Retire(3, RACING_CAR_TIMEUP);
    }
}

// The race's time limit in seconds: the room's get-away limit ("BRKTIME" 1..4), else none.
int OnlineTimeLimitSeconds()
{
    static const int kMinutes[5] = {0, 2, 5, 8, 10};
    if (gOnlineNetLinks.GetLobbySetting == nullptr) return 0;
    const int setting = std::atoi(gOnlineNetLinks.GetLobbySetting("BRKTIME", "0"));
    return setting >= 1 && setting <= 4 ? kMinutes[setting] * 60 : 0;
}

void OnlineRaceManager::UpdateLocalRacer(float dt)
{
    OnlineRacer *r = LocalRacer;
    if (r == nullptr) return;
    r->Stuck = 0;
    r->TimeLeft = -1.0f;
    const int limit = TheRaceParameters.GameMode == RACE_MODE_GET_AWAY ? OnlineTimeLimitSeconds() : 0;
    if (limit > 0 && TheRace != nullptr && TheRace->Stage == RACE_STAGE_RACING)
        r->TimeLeft = (float)limit - (float)(gWorldTime.Ticks4000 - TheRace->StartTime.Ticks) * 0.00025f;
    if (!IsLobbyRace() || SlowFrames != 0 || !r->IsTakingPart()) return;
    RacingCar *rc = RaceRecordOf(r);
    if (rc == nullptr) return;
    const Car *car = rc->TheCar;
    const bVector3 &v = car->Body.velocity;
    if (rc->ProgressRate < 0.0f)
        r->Stuck = 1;
    else if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= kStuckSpeed)
        r->Stuck = 2;
    else
        r->StuckTimers[0].SetTime(3.0f);
    const bool firstRunning = r->StuckTimers[0].CountDown(dt);
    const bool secondRunning = r->StuckTimers[1].CountDown(dt);
    if (r->Stuck == 0 || firstRunning || secondRunning) return;
    r->CountProblem(ONLINE_PROBLEM_STUCK);
    TheRace->FinishCar(rc->TheCar, 0, false, RACING_CAR_TIMEUP);
}
