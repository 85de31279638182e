// The start of an online race: the race settings the host deals out, the
// local slot, the grid, the set-up, the pre-race and the synchronised start.
#include "race/online/OnlineRaceManager.h"

#include "control/CarController.h"
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "physics/collision/CarCollisionBody.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "race/online/OnlineNetLinks.h"
#include "race/rules/Race.h"
#include "race/RaceLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/style/StylePoints.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

#include <cmath>
#include <cstring>

static const char kPreRacePackage[] = "UI_OLPreRaceStart.fng";

bool OnlineRaceManager::IsGetAwayMatchFlow() const
{
    return IsGetAwayMatch() && (FlowMode == ONLINE_FLOW_MODE_LAN || FlowMode == ONLINE_FLOW_MODE_LOBBY);
}

// The game mode of an online race kind.
static int GameModeOfRaceKind(int kind, bool knockout)
{
    if (kind == 0 && knockout) return RACE_MODE_KNOCKOUT;
    if ((kind >= 0 && kind <= 3) || kind == 8) return RACE_MODE_RACE;
    if (kind == 12) return RACE_MODE_ONLINE;
    return RACE_MODE_FREE_ROAM;
}

void OnlineRaceManager::SetLocalSlot(int slot)
{
    if (slot < 0 || slot >= ONLINE_MAX_RACERS) return;
    RaceParameters &p = TheRaceParameters;
    DriverInfo *driver = p.GetPlayerDriverInfo(0);
    if (p.PlayerDriverIds[0] < 0 || driver == nullptr) return;
    p.PlayerDriverIds[0] = slot;
    p.LocalRacerNumber = (uint8_t)slot;
    driver->SetId(slot);
    driver->SetGridSlot(slot + 1);
    driver->GetRide().SetDummySkin(slot + 1);
    if (slot != 0 && Racers[0] != nullptr && Racers[slot] == nullptr)
    {
        Racers[slot] = Racers[0];
        Racers[0] = nullptr;
    }
    OnlineRacer *local = Racers[slot];
    if (local == nullptr) return;
    LocalRacer = local;
    local->DriverIndex = (uint8_t)slot;
}

void OnlineRaceManager::ApplySkinsByName()
{
    for (int k = 0; k < ONLINE_MAX_RACERS; k++)
    {
        if (SkinNames[k][0] == 0) continue;
        for (OnlineRacer *r : Racers)
            if (r != nullptr && std::strncmp(r->Name, SkinNames[k], ONLINE_RACER_NAME) == 0) r->Skin = (uint8_t)k;
    }
    std::memset(SkinNames, 0, sizeof(SkinNames));
}

void OnlineRaceManager::SetRacerNames(const char (*names)[ONLINE_RACER_NAME], int count)
{
    std::memset(SkinNames, 0, sizeof(SkinNames));
    for (int k = 0; names != nullptr && k < count && k < ONLINE_MAX_RACERS; k++)
        std::memcpy(SkinNames[k], names[k], ONLINE_RACER_NAME - 1);
}

void OnlineRaceManager::MarkPresent(int slot)
{
    OnlineRacer *r = GetRacer(slot);
    if (r == nullptr) return;
    r->SetState(1);
    ReadyMask |= (uint8_t)(1u << slot);
}

void OnlineRaceManager::FinishSetup()
{
    ApplySkinsByName();
    State = ONLINE_STATE_SETUP;
    // A race entered through the front end leaves it first, as every race launch does: its screens
    // close (the game room among them, which would otherwise stay under the race and take the pads
    // again in the front end that follows) and its data unloads. A race started outside the front
    // end loads its region at once.
    if (gGameFlowLinks.GetState != nullptr && gGameFlowLinks.GetState() == GAME_FLOW_STATE_IN_FRONTEND)
    {
        if (gGameFlowLinks.BeginUnloadingFrontEnd != nullptr) gGameFlowLinks.BeginUnloadingFrontEnd();
    }
    else if (gGameFlowLinks.BeginLoadingRegion != nullptr)
        gGameFlowLinks.BeginLoadingRegion();
    DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(0);
    const uint32_t digest = driver != nullptr ? TuningChecksum(driver->GetRide().GetPerformance().GetTuning(true)) : 0;
    if (LocalRacer != nullptr) LocalRacer->Digest = digest;
    ExpectedDigest = digest;
}

// Deals the grid slots: a shuffle seeded from the rematch seed, so that every
// machine that knows the seed deals the same grid. In a rematch of the
// get-away match the last get-away leader starts first.
void OnlineRaceManager::AssignGrid()
{
    const bool rematch = RematchFlag != 0 && IsGetAwayMatchFlow();
    int n = CountRacers() - (rematch ? 1 : 0);
    if (n < 0) n = 0;
    int order[ONLINE_MAX_RACERS];
    for (int i = 0; i < n; i++)
        order[i] = i;
    unsigned int seed = (unsigned int)RematchSeed ^ 0xE59314F2u;
    for (int k = n - 1; k >= 1; k--)
    {
        const int a = (int)bRandomSeeded((unsigned int)n, &seed);
        const int b = (int)bRandomSeeded((unsigned int)n, &seed);
        if (a != b)
        {
            const int t = order[a];
            order[a] = order[b];
            order[b] = t;
        }
    }
    int next = 0;
    for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
    {
        const OnlineRacer *r = Racers[slot];
        if (r == nullptr) continue;
        DriverInfo *driver = TheRaceParameters.FindDriver(slot);
        int grid;
        if (rematch && slot == GetAway.Leader)
            grid = 1;
        else
        {
            grid = (next < n ? order[next] : next) + 1;
            next++;
            if (rematch) grid++;
        }
        if (r == LocalRacer) TheRaceParameters.LocalRacerNumber = (uint8_t)(grid - 1);
        if (driver != nullptr) driver->SetGridSlot(grid);
    }
}

void OnlineRaceManager::ClearRaceFields()
{
    StartTime = 0.0f;
    RaceOverTime = 0;
    AllFinished = 0;
    ReadyMask = 0;
    ResultsSent = 0;
    std::memset(&GetAway, 0, sizeof(GetAway));
}

// Both sides deal the same grid from the rematch seed the host's welcome
// carried; the race has loaded, which the session passes on.
void OnlineRaceManager::BeginRace()
{
    if (State != ONLINE_STATE_SETUP) return;
    ClearRaceFields();
    WaitStamp = TheFrameClock.RealTime4000;
    AssignGrid();
    // The cars go out with the room's collision setting from their first
    // state on, which every machine checks against its own room.
    for (OnlineRacer *r : Racers)
    {
        Car *car = r != nullptr ? r->GetCar() : nullptr;
        if (car != nullptr && car->CarBody != nullptr) car->CarBody->CollidesWithCars = RoomCollisions != 0 ? 1 : 0;
    }
    if (TheRaceParameters.IsDriftRace()) StylePoints::BuildRanking();
    if (gOnlineNetLinks.NotifyLoaded != nullptr) gOnlineNetLinks.NotifyLoaded();
}

void OnlineRaceManager::StartPreRace()
{
    if (State != ONLINE_STATE_SETUP) return;
    BeginRace();
    State = ONLINE_STATE_WAITING;
    gRaceFrontEndLinks.PushPackage(kPreRacePackage);
    gRaceSceneLinks.OnlinePreRace();
    if (TheWorld != nullptr)
    {
        gRaceSceneLinks.SetCameraPullBack(6.0f);
        WaitStamp = TheFrameClock.RealTime4000;
        ResultsSent = 0;
    }
    for (OnlineRacer *r : Racers)
    {
        if (r == nullptr || r->IsCompeting()) continue;
        Car *car = r->GetCar();
        if (car != nullptr && !car->IsSpawnFadeRunning()) car->StartSpawnFade(CAR_SPAWN_FADE_SECONDS);
    }
    // Ready: the host fixes the start once every client is ready too, and the
    // session hands it to every machine (SetStartTime).
    if (gOnlineNetLinks.NotifyReady != nullptr) gOnlineNetLinks.NotifyReady();
}

void OnlineRaceManager::StartRace()
{
    gRaceSceneLinks.OnlineRaceStart();
    ResultsSent = 0;
    if (IsGetAwayMatchFlow() && TheRace != nullptr)
    {
        TheRace->ReturnToFreeRoam();
        TheRace->StartGetAway();
        const RacingCar *first = TheRace->GetRacer(0);
        GetAway.Leader = first != nullptr && first->TheCar != nullptr ? (uint8_t)first->TheCar->CarId : 0;
        GetAway.LastAccounting = 0;
        std::memset(GetAway.LostTime, 0, sizeof(GetAway.LostTime));
        std::memset(GetAway.LeaderTime, 0, sizeof(GetAway.LeaderTime));
    }
    for (OnlineRacer *r : Racers)
    {
        if (r == nullptr) continue;
        if (r->State == 1 || r->State == 3) r->SetState(2);
        if (!r->IsTakingPart()) continue;
        Car *car = r->GetCar();
        if (car == nullptr) continue;
        if (!car->IsLocalHuman()) car->SetController(CONTROLLER_KIND_ONLINE);
        if (car->CarBody != nullptr) car->CarBody->CollidesWithCars = RoomCollisions != 0 ? 1 : 0;
    }
    State = ONLINE_STATE_RACING;
    if (TheWorld != nullptr && TheRace != nullptr) TheRace->SetState(RACE_STAGE_COUNTDOWN);
}

// ---------------------------------------------------------------- race settings

void OnlineRaceManager::WriteRaceSettings(int slot, BitWriter &writer)
{
    if (LocalRacer == nullptr) SetLocalSlot(slot);
    RaceParameters &p = TheRaceParameters;
    if (IsHost())
    {
        writer.WriteBits((uint32_t)p.GameMode, 8);
        writer.WriteBits((uint32_t)p.TrackNumber, 16);
        writer.WriteBits((uint32_t)p.Direction, 8);
        writer.WriteBits((uint32_t)p.CatchUp, 8);
        writer.WriteBits((uint32_t)p.AiSkill, 32);
        writer.WriteBits((uint32_t)p.LapCount, 32);
        RaceOptions.Track = p.TrackNumber;
        RaceOptions.Laps = p.LapCount;
        RaceOptions.Reversed = (uint8_t)(p.Direction != 0);
    }
    else
    {
        const OnlineRaceOptions &o = RaceOptions;
        writer.WriteBits((uint32_t)o.RaceKind, 8);
        writer.WriteBits((uint32_t)o.Track, 16);
        writer.WriteBits(o.Reversed, 8);
        writer.WriteBits(o.CatchUp, 8);
        writer.WriteBits((uint32_t)o.AiSkill, 32);
        writer.WriteBits((uint32_t)o.Laps, 32);
    }
    writer.WriteBits(0, 8);
}

bool OnlineRaceManager::ReadRaceSettings(BitReader &reader, int slot, OnlineRaceOptions *settings)
{
    uint32_t kind, track, reversed, catchUp, skill, laps, last;
    reader.ReadBits(&kind, 8);
    reader.ReadBits(&track, 16);
    reader.ReadBits(&reversed, 8);
    reader.ReadBits(&catchUp, 8);
    reader.ReadBits(&skill, 32);
    reader.ReadBits(&laps, 32);
    if (reader.Failed) return false;
    // A lap count beyond what a racer's lap table holds is refused as a whole.
    if (laps > 127 || skill > 2) return false;
    settings->RaceKind = (int32_t)kind;
    settings->Track = (int32_t)track;
    settings->Reversed = (uint8_t)reversed;
    settings->CatchUp = (uint8_t)catchUp;
    settings->AiSkill = (int32_t)skill;
    settings->Laps = (int32_t)laps;
    if (IsHost())
    {
        RaceParameters &p = TheRaceParameters;
        p.GameMode = GameModeOfRaceKind(settings->RaceKind, settings->Knockout != 0);
        p.TrackNumber = settings->Track;
        p.Direction = settings->Reversed != 0 ? 1 : 0;
        p.CatchUp = settings->CatchUp;
        p.AiSkill = settings->AiSkill;
        p.LapCount = settings->Laps;
    }
    else
    {
        RematchFlag = 0;
    }
    SetLocalSlot(slot);
    return reader.ReadBits(&last, 8);
}

// ---------------------------------------------------------------- the peer session's calls

void OnlineRaceManager::StartLoading()
{
    if (State != ONLINE_STATE_MATCH && State != ONLINE_STATE_SETUP) return;
    FinishSetup();
    AssignGrid();
}

bool OnlineRaceManager::IsRaceRunning() const
{
    return TheWorld != nullptr && (State == ONLINE_STATE_WAITING || State == ONLINE_STATE_RACING || State == ONLINE_STATE_OVER);
}

// The host restarted for a rematch: the same new seed on every machine (each
// draws it from the seed they share), the rematch's racers, and the set-up again.
void OnlineRaceManager::ResetLocalRacer()
{
    unsigned int seed = (unsigned int)RematchSeed;
    RematchSeed = (int32_t)bRandomSeeded(0x7FFFFFFFu, &seed);
    PrepareRematch();
    if (LocalRacer != nullptr) LocalRacer->SetState(1);
    State = ONLINE_STATE_MATCH;
    StartLoading();
}

void OnlineRaceManager::SetStartTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;  // no start at an unreachable time
    StartTime = seconds;
    HoldFlagA = 0;
    HoldFlagB = 0;
}
