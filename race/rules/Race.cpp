/*
 * Carries a race from countdown to results and applies the finishing rules of its mode. Racers is
 * the storage and Order holds pointers into it by rank, so code that ends a racer passes an order
 * index. Start fills both from the world's cars, and Update then moves the clock, updates the
 * racers, sorts them and tries the rules in a fixed sequence. Most endings go through FinishRacer,
 * which online may be refused and undone; the offline get-away writes its losers directly. Times
 * are world ticks, 4000 to the second, and the mode is read from the shared race parameters, which
 * a get-away changes while the race runs.
 */
#include "race/rules/Race.h"

#include "control/CarController.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/vehicle/Engine.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/RigidBody.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"
#include "race/rules/RacerInfo.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"
#include "race/rules/TimeAroundTrackTable.h"
#include "race/coordinator/UnitsOption.h"
#include "race/world/World.h"

#include <cstring>
#include <utility>

Race *TheRace = nullptr;
RaceRuleLinks gRaceRuleLinks;

static const uint32_t kPreRaceStartMessage = 0xD8692111;

// Forty ticks are a hundredth of a second. 59 rounds to 40 and 60 to 80; negative values mirror
// this, so -60 gives -80.
int32_t RoundTicksToHundredths(int32_t ticks)
{
    const int32_t q = (ticks >= 0 ? ticks + 20 : ticks - 20) / 40;
    return q * 40;
}

int GetRaceStage()
{
    return TheRace != nullptr ? TheRace->Stage : RACE_STAGE_NONE;
}

// The limit depends on the units option: a gap of 302 is past it in metric units and still within
// it otherwise.
float GetGetAwayDistance()
{
    return UseMetricUnits() ? 300.0f : 304.9f;
}

static int32_t Now()
{
    return gWorldTime.Ticks4000;
}

static float SecondsSince(const Timer &t)
{
    return (float)(Now() - t.Ticks) * 0.00025f;
}

// A drag car on the full-physics mover whose engine has blown.
static bool IsEngineBlown(const Car *car)
{
    if (car->MoverKind != MOVER_KIND_PHYSICS || car->Mover == nullptr)
        return false;
    const Engine *engine = static_cast<const PhysicsMover *>(car->Mover)->engine;
    return engine != nullptr && engine->IsBlown();
}

static bool IsDriftRace()
{
    return TheRaceParameters.IsDriftRace();
}

static bool QuickRaceGetAway()
{
    // The hooks are optional, and an uninstalled one counts as no.
    return gRaceRuleLinks.IsQuickRaceGetAway != nullptr && gRaceRuleLinks.IsQuickRaceGetAway();
}

static bool NetworkedRace()
{
    return gRaceRuleLinks.IsNetworkedRace != nullptr && gRaceRuleLinks.IsNetworkedRace();
}

static bool CareerFreeRoam()
{
    return gRaceRuleLinks.IsCareerFreeRoam != nullptr && gRaceRuleLinks.IsCareerFreeRoam();
}

Race::Race()
    : Stage(RACE_STAGE_NONE), CountdownStep(0.9f), RaceTime(0), BestHumanFinishLineTime(TIMER_INFINITE),
      FinishTimeout(-1.0f), RacerCount(0), FinishedCount(0), Flag(0), LapCount(0), ForcedPlace(0), ForcedPlayer(0),
      Lines(), GetAwayRequest(0), TimeTable(nullptr)
{
    for (int i = 0; i < RACE_MAX_RACERS; i++)
        Order[i] = &Racers[i];
    const RaceParameters &p = TheRaceParameters;
    LapCount = p.LapCount;
    // These races run a single lap whatever the parameters say. A count of 0 is kept, because
    // Update then applies no lap finish.
    if (LapCount != 0 && (p.IsPointToPoint() || p.IsDragRace()))
        LapCount = 1;
    TheRace = this;
    if (gRaceRuleLinks.ResetEncounters != nullptr)
        gRaceRuleLinks.ResetEncounters();
    if (p.GameMode != RACE_MODE_GET_AWAY && p.GameMode != RACE_MODE_DYNO)
        SetupLines();
}

Race::~Race()
{
    for (RacingCar &racer : Racers)
        racer.ReleaseOwned();
    delete TimeTable;
    // Style data is dropped only while this is still the current race, so destroying an older one
    // leaves its successor's intact.
    if (TheRace == this)
    {
        // The race's style moments and ranking end with it.
        StylePoints::ClearRanking();
        DeleteStyleMomentPool();
        TheRace = nullptr;
    }
}

void Race::Start(int stage)
{
    // The racers take their style moments from the race's pool.
    if (!HasStyleMomentPool())
        CreateStyleMomentPool(GetStyleRaceKindBit(TheRaceParameters), GetStyleMomentPoolRacers(TheRaceParameters));
    InitRacers();
    // Follows InitRacers because entering the racing stage stamps the racers. Clearing the request
    // afterwards drops one that SetState may just have raised for free roam.
    SetState(stage);
    GetAwayRequest = 0;
    if (TimeTable == nullptr)
        TimeTable = new TimeAroundTrackTable;
    TimeTable->Build(*this, 0);
    if (IsDriftRace() && !TheOnlineRaceManager.IsOnline())
        StylePoints::BuildRanking();
}

static void AddRacer(Race *race, Car *car)
{
    // Cars beyond the table are left out silently. A new racer joins at the end of the order.
    if (race->RacerCount >= RACE_MAX_RACERS)
        return;
    RacingCar *racer = &race->Racers[race->RacerCount];
    race->Order[race->RacerCount] = racer;
    race->RacerCount++;
    racer->Init(car);
}

void Race::InitRacers()
{
    RacerCount = 0;
    if (TheWorld != nullptr)
    {
        // Humans come first in the world's list and so take the first Racers slots, which
        // ReturnToFreeRoam relies on. Free roam takes only them.
        for (int i = 0; i < TheWorld->HumanCount; i++)
            AddRacer(this, TheWorld->Cars[i]);
        if (TheRaceParameters.GameMode != RACE_MODE_FREE_ROAM)
        {
            for (int i = TheWorld->HumanCount; i < TheWorld->RacerCount; i++)
                AddRacer(this, TheWorld->Cars[i]);
        }
    }
    // Unused order slots still point at a racer of their own, so the table holds no stale pointers
    // after a smaller field is set up.
    for (int i = RacerCount; i < RACE_MAX_RACERS; i++)
        Order[i] = &Racers[i];
    SortRacers();
    SortRacers();
}

void Race::SetState(int stage)
{
    // Online, the countdown may not begin yet. Stage then stays as it was and no controller is
    // told, so a caller cannot assume that the request took effect.
    if (stage == RACE_STAGE_COUNTDOWN && TheOnlineRaceManager.IsOnline())
    {
        OnlineRaceManager &online = TheOnlineRaceManager;
        if (online.State == ONLINE_STATE_WAITING)
            return;
        if (online.State != ONLINE_STATE_RACING)
        {
            online.StartPreRace();
            return;
        }
    }
    const int old = Stage;
    Stage = stage;
    if (TheWorld != nullptr)
    {
        for (int i = 0; i < TheWorld->CarCount; i++)
        {
            Car *car = TheWorld->Cars[i];
            if (car->Controller != nullptr)
                car->Controller->OnRaceStateChanged(stage, old);
        }
    }
    if (stage == RACE_STAGE_COUNTDOWN)
        CountdownStartTime = Timer(Now());
    if (stage == RACE_STAGE_RACING)
    {
        // One reading serves the whole start. StartTime is rounded to hundredths like the
        // finish-line stamps, so their differences are whole hundredths, while GoTime keeps the
        // exact tick for the countdown display.
        const int32_t now = Now();
        for (int i = 0; i < RacerCount; i++)
        {
            RacingCar *r = &Racers[i];
            r->LineTime[0] = RoundTicksToHundredths(now);
            r->BestCheckpoint = 0;
            if (TheRaceParameters.IsPointToPoint())
            {
                r->LapCounter = 0;
                r->Checkpoint = 0;
            }
            r->NitrousStamp = Timer(now);
            r->NitrousPercent = r->TheCar != nullptr ? r->TheCar->RoadPosition.Fraction * 100.0f : 0.0f;
        }
        StartTime = Timer(RoundTicksToHundredths(now));
        GoTime = Timer(now);
        CountdownStartTime = Timer(0);
        // Several players in free roam go straight into a get-away. Only the request is set here;
        // when Update made this call, it acts on it a few lines later.
        if (TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM && TheRaceParameters.NumPlayers > 1)
        {
            ReturnToFreeRoam();
            GetAwayRequest = 1;
        }
    }
}

int Race::GetCountdownPhase() const
{
    // With the default step of 0.9 s the phase is 3 until 0.9, 2 until 1.8, 1 until 2.7 and then
    // 4, which makes Update start the race. Once GoTime is set, 4 lasts one more step and 0
    // follows.
    const float s = CountdownStep;
    if (GoTime.IsSet())
        return SecondsSince(GoTime) <= s ? 4 : 0;
    if (CountdownStartTime.IsSet())
    {
        const float e = SecondsSince(CountdownStartTime);
        if (e < s)
            return 3;
        if (e < 2.0f * s)
            return 2;
        if (e < 3.0f * s)
            return 1;
        return 4;
    }
    return 0;
}

float Race::GetCountdownFraction() const
{
    const float s = CountdownStep;
    if (s == 0.0f)
        return 0.0f;
    if (GoTime.IsSet())
    {
        const float f = SecondsSince(GoTime) / s;
        return f < 1.0f ? f : 1.0f;
    }
    if (CountdownStartTime.IsSet())
    {
        const float e = SecondsSince(CountdownStartTime);
        // Finds the step the time falls in and returns the part of it gone by: 1.35 s with a step
        // of 0.9 lies in the second step and gives 0.5.
        for (int k = 0; k < 3; k++)
        {
            if (e < (float)(k + 1) * s)
                return (e - (float)k * s) / s;
        }
    }
    return 0.0f;
}

bool Race::IsUnderway() const
{
    return (TheRaceParameters.RollingStart > 0.0f && Stage > RACE_STAGE_PRERACE) || Stage == RACE_STAGE_RACING;
}

void Race::Update()
{
    const RaceParameters &p = TheRaceParameters;
    // Copied once on purpose of the steps below: if StartGetAway changes the mode during this
    // update, the copy still says free roam, so the update leaves at the free-roam exit and the
    // get-away rules begin with the next one.
    const int mode = p.GameMode;
    if (Stage == RACE_STAGE_COUNTDOWN && GetCountdownPhase() == 4)
    {
        if (gRaceRuleLinks.SendPackageMessage != nullptr)
            gRaceRuleLinks.SendPackageMessage("PreRaceStats.fng", kPreRaceStartMessage);
        // Changing the stage first lets the same update compute the first RaceTime.
        SetState(RACE_STAGE_RACING);
    }
    if (Stage == RACE_STAGE_RACING)
        RaceTime = RoundTicksToHundredths(Now() - StartTime.Ticks);
    if (GetAwayRequest)
    {
        StartGetAway();
        GetAwayRequest = 0;
    }
    for (int i = 0; i < RacerCount; i++)
    {
        RacingCar *r = Order[i];
        if (r->Status != RACING_CAR_NOT_FINISHED && mode != RACE_MODE_FREE_ROAM)
            continue;
        r->Update();
        if (mode != RACE_MODE_GET_AWAY && r->TheCar != nullptr && r->TheCar->IsHuman())
        {
            const int32_t best = r->GetBestFinishLineSplit();
            if (best < BestHumanFinishLineTime)
                BestHumanFinishLineTime = best;
        }
    }
    if (mode == RACE_MODE_FREE_ROAM || mode == RACE_MODE_DYNO)
    {
        if (mode == RACE_MODE_FREE_ROAM && gRaceRuleLinks.UpdateEncounters != nullptr)
            gRaceRuleLinks.UpdateEncounters();
        return;
    }
    if (ForcedPlace != 0)
        ApplyForcedResult();
    SortRacers();
    RaisePositionEvents();

    if (mode == RACE_MODE_KNOCKOUT)
    {
        for (int j = 1; j <= RacerCount; j++)
        {
            const RacingCar *r = Order[j - 1];
            // With four racers, the one in position 3 completing lap 1 gives 3 + 1 = 4, so the
            // racer behind is knocked out. After lap 2 the same holds for position 2, and after
            // lap 3 for position 1. Cars without a player also fade away.
            if (!r->LapCompleted || r->Position + r->LapsCompleted != RacerCount)
                continue;
            for (int k = j; k < RacerCount; k++)
            {
                RacingCar *behind = Order[k];
                if (behind->Status == RACING_CAR_NOT_FINISHED)
                    FinishRacer(k, behind->Position, behind->GetPlayer() == nullptr, RACING_CAR_KNOCKED_OUT);
            }
        }
    }
    if (p.IsDragRace())
    {
        for (int i = 0; i < RacerCount; i++)
        {
            RacingCar *r = Order[i];
            if (r->Status != RACING_CAR_NOT_FINISHED || r->TheCar == nullptr)
                continue;
            if (r->TheCar->Crashed)
                FinishRacer(i, LastFreePlace(), false, RACING_CAR_DRAG_TOTALLED);
            else if (IsEngineBlown(r->TheCar))
                FinishRacer(i, LastFreePlace(), false, RACING_CAR_DRAG_BLOWNENGINE);
        }
    }
    if (mode == RACE_MODE_LAP_TARGET)
    {
        for (int i = 0; i < RacerCount; i++)
        {
            RacingCar *r = Order[i];
            const int32_t split = r->GetFinishLineSplit();
            if (r->Status == RACING_CAR_NOT_FINISHED && r->LapCompleted && Timer(split).IsSet() &&
                split <= p.TargetTime)
                FinishRacer(i, 0, false, RACING_CAR_NORMAL_COMPLETION);
        }
    }
    // The constructor's -1 means that no time-out is running; FinishRacer or FinishOnline arms it
    // when a winner comes in.
    if (FinishTimeout > 0.0f && FinishTimeoutStart.IsSet() && SecondsSince(FinishTimeoutStart) >= FinishTimeout)
    {
        for (int i = 0; i < RacerCount; i++)
        {
            if (Order[i]->Status == RACING_CAR_NOT_FINISHED)
                FinishRacer(i, LastFreePlace(), false, RACING_CAR_TIMEUP);
        }
    }
    if (mode == RACE_MODE_GET_AWAY)
        ApplyGetAwayRule();
    else if (LapCount != 0)
    {
        for (int i = 0; i < RacerCount; i++)
        {
            RacingCar *r = Order[i];
            if (r->Status == RACING_CAR_NOT_FINISHED && r->LapsCompleted == LapCount)
                FinishRacer(i, 0, false, RACING_CAR_NORMAL_COMPLETION);
        }
    }
    if (IsDriftRace())
        StylePoints::UpdateRanking();
    if (mode == RACE_MODE_GET_AWAY && gRaceRuleLinks.UpdateEncounters != nullptr)
        gRaceRuleLinks.UpdateEncounters();
}

// A result recorded by the replay's race event: the player's racer ends at
// the forced place, and in a get-away race everybody else with it.
void Race::ApplyForcedResult()
{
    const int mode = TheRaceParameters.GameMode;
    FinishedCount = 0;
    for (int i = 0; i < RacerCount; i++)
    {
        RacingCar *r = Order[i];
        if (r->Status != RACING_CAR_NOT_FINISHED && mode != RACE_MODE_FREE_ROAM)
            continue;
        const Player *player = r->GetPlayer();
        if (player == nullptr || player->index != ForcedPlayer)
            continue;
        int kind = RACING_CAR_NORMAL_COMPLETION;
        if (mode == RACE_MODE_GET_AWAY)
            kind = ForcedPlace == 1 ? RACING_CAR_GET_AWAY_WON : RACING_CAR_GET_AWAY_LOST;
        FinishRacer(i, ForcedPlace, false, kind);
        // Drift races rank by style, so the forced winner also gets a very large score. The range
        // test guards the index into LapStyle.
        if (IsDriftRace() && ForcedPlace == 1 && LapCount >= 0 && LapCount < RACE_MAX_LAPS)
            r->LapStyle[LapCount] = 999999.9f;
        break;
    }
    if (mode == RACE_MODE_GET_AWAY)
    {
        bool playerRacing = false;
        for (int i = 0; i < RacerCount; i++)
            playerRacing |= Order[i]->GetPlayer() != nullptr && Order[i]->Status == RACING_CAR_NOT_FINISHED;
        // Once no player is left racing, the remaining racers end where they stand, and only
        // position 1 counts as won.
        if (!playerRacing)
        {
            for (int i = 0; i < RacerCount; i++)
            {
                RacingCar *r = Order[i];
                if (r->Status != RACING_CAR_NOT_FINISHED)
                    continue;
                FinishRacer(i, r->Position, r->GetPlayer() == nullptr,
                            r->Position == 1 ? RACING_CAR_GET_AWAY_WON : RACING_CAR_GET_AWAY_LOST);
            }
        }
    }
    // Cleared so that the next update does not apply the result again.
    ForcedPlace = ForcedPlayer = 0;
}

// A racer that has lost a get-away race (too far behind, or out of the
// chase): its time, its frozen progress, its place and its player's switch.
void Race::EndRacerLost(RacingCar *r, int place)
{
    // Writes the result without FinishRacer, so nothing is reported online. The player's switch
    // and the car's fade are left to the caller.
    r->FinishTime = RoundTicksToHundredths(Now() - StartTime.Ticks);
    r->RankProgress = r->Progress;
    r->Status = RACING_CAR_GET_AWAY_LOST;
    if (r->StyleAccumulator != nullptr)
        r->StyleAccumulator->FinishAll();
    if (IsDriftRace() && r->LapsCompleted < LapCount)
        r->RecordLapStyle();
    r->Place = (int8_t)place;
    FinishedCount++;
}

void Race::SwitchPlayerAtFinish(RacingCar *r, int kind)
{
    Player *player = r->GetPlayer();
    if (player == nullptr)
        return;
    player->CrossFinishLine();
    const bool quick = QuickRaceGetAway();
    if (quick && gRaceRuleLinks.AddPlayerPoints != nullptr)
        gRaceRuleLinks.AddPlayerPoints(player->index, kind == RACING_CAR_GET_AWAY_WON ? 10 : 6);
    const bool online = TheOnlineRaceManager.IsOnline() || NetworkedRace();
    // In an offline get-away that is not a quick race, the player crosses the line but keeps its
    // mode and controller. Otherwise the car goes to the race-car controller.
    if (TheRaceParameters.GameMode != RACE_MODE_GET_AWAY || online || quick)
    {
        player->SetMode(online ? PLAYER_MODE_FINISH_RACE : PLAYER_MODE_NONE);
        if (r->TheCar != nullptr)
            r->TheCar->SetController(CONTROLLER_KIND_RACE_CAR);
    }
}

void Race::ApplyGetAwayRule()
{
    if (TheOnlineRaceManager.IsOnline())
    {
        ApplyOnlineGetAwayRule();
        return;
    }
    int left = RacerCount - FinishedCount;
    float g = 0.0f;
    RacingCar *leader = RacerCount > 0 ? Order[0] : nullptr;
    if (leader != nullptr && leader->Status == RACING_CAR_NOT_FINISHED)
    {
        // Gaps are made relative to the leader: with 50 for the leader and 370 for a chaser, the
        // chaser is left with 320 and is out in metric units. A leader that has ended leaves the
        // gaps as they are.
        g = leader->Gap;
        leader->Gap = 0.0f;
    }
    const bool quick = QuickRaceGetAway();
    for (int i = 1; i < RacerCount; i++)
    {
        RacingCar *r = Order[i];
        if (r->Status != RACING_CAR_NOT_FINISHED)
            continue;
        r->Gap -= g;
        if (!(r->Gap > GetGetAwayDistance()))
            continue;
        const bool noneLeft = left <= 0;
        // Places count down from the racers still in: with four left, the first one lost takes 4
        // and the next 3.
        const int place = noneLeft ? FirstFreePlace() : left--;
        EndRacerLost(r, place);
        if (noneLeft)
        {
            if (LapCount > 0 && r->LapsCompleted >= LapCount)
                r->FinishTime = r->LineTime[Lines.FinishLine] - StartTime.Ticks;
            else
                r->EstimateFinish(LapCount, StartTime);
        }
        Player *player = r->GetPlayer();
        if (player != nullptr)
        {
            player->CrossFinishLine();
            if (quick && gRaceRuleLinks.AddPlayerPoints != nullptr)
                gRaceRuleLinks.AddPlayerPoints(player->index, 6);
            if (quick || NetworkedRace())
            {
                player->SetMode(NetworkedRace() ? PLAYER_MODE_FINISH_RACE : PLAYER_MODE_NONE);
                r->TheCar->SetController(CONTROLLER_KIND_RACE_CAR);
            }
        }
        else if (r->TheCar != nullptr)
            r->TheCar->StartSpawnFade(CAR_SPAWN_FADE_SECONDS);
    }
    // The quick race's time limit: the lead-time values decide the first two.
    const int minutes = gRaceRuleLinks.GetGetAwayTimeLimitMinutes != nullptr ? gRaceRuleLinks.GetGetAwayTimeLimitMinutes() : 0;
    if (quick && minutes > 0 && RaceTime >= minutes * 60 * TIMER_TICKS_PER_SECOND && RacerCount >= 2)
    {
        RacingCar *first = Order[0];
        RacingCar *second = Order[1];
        const Player *p1 = first->GetPlayer();
        const Player *p2 = second->GetPlayer();
        // The larger leadTime wins. It must be strictly larger for the first racer, so equal
        // values, or a missing player, give the win to the second.
        const bool firstWins = p1 != nullptr && p2 != nullptr && p2->leadTime < p1->leadTime;
        RacingCar *winner = firstWins ? first : second;
        RacingCar *loser = firstWins ? second : first;
        if (winner->Status == RACING_CAR_NOT_FINISHED)
            FinishRacer(FindOrderIndex(winner), 1, false, RACING_CAR_GET_AWAY_WON);
        if (loser->Status == RACING_CAR_NOT_FINISHED)
            FinishRacer(FindOrderIndex(loser), 2, false, RACING_CAR_GET_AWAY_LOST);
        return;
    }
    // FinishedCount already includes the racers lost in the loop above, so the last one standing
    // wins in the same update.
    if (RacerCount - FinishedCount <= 1 && leader != nullptr && leader->Status == RACING_CAR_NOT_FINISHED)
        FinishRacer(0, 1, leader->GetPlayer() == nullptr, RACING_CAR_GET_AWAY_WON);
}

// The online get-away: the online race manager's record says who is lost.
// Those still racing end in the order they were lost (once the record is
// finished; the leader, lost with the others at the time limit, counts as
// lost last), with places counted down from the racers left. Only this
// machine's racers end here; a remote racer's end is refused until its own
// message arrives, and it keeps its place in the count.
void Race::ApplyOnlineGetAwayRule()
{
    const OnlineGetAwayRecord &g = TheOnlineRaceManager.GetAway;
    RacingCar *lost[RACE_MAX_RACERS];
    int32_t times[RACE_MAX_RACERS];
    int n = 0;
    for (int i = 0; i < RacerCount; i++)
    {
        RacingCar *r = Order[i];
        // LostTime is indexed by car id, so a racer without a car gets -1 and is skipped before
        // the lookup.
        const int slot = r->TheCar != nullptr ? r->TheCar->CarId : -1;
        if (r->Status != RACING_CAR_NOT_FINISHED || slot < 0 || slot >= RACE_MAX_RACERS || !Timer(g.LostTime[slot]).IsSet())
            continue;
        times[n] = g.LostTime[slot];
        lost[n++] = r;
    }
    if (g.Finished)
    {
        auto later = [&](int a, int b) {
            if (times[a] != times[b])
                return times[a] > times[b];
            return lost[a]->TheCar->CarId == g.Leader && lost[b]->TheCar->CarId != g.Leader;
        };
        // An insertion sort by rising lost time. On equal times the leader moves behind the others
        // and so receives the better place.
        for (int i = 1; i < n; i++)
            for (int j = i; j > 0 && later(j - 1, j); j--)
            {
                RacingCar *t = lost[j];
                lost[j] = lost[j - 1];
                lost[j - 1] = t;
                const int32_t tt = times[j];
                times[j] = times[j - 1];
                times[j - 1] = tt;
            }
    }
    // Taken once, because FinishRacer changes FinishedCount inside the loop. With three left the
    // places are 3, 2 and 1, and a refused racer still uses up its number.
    const int left = RacerCount - FinishedCount;
    for (int i = 0; i < n; i++)
    {
        RacingCar *r = lost[i];
        const int place = left - i;
        const int kind = place == 1 ? RACING_CAR_GET_AWAY_WON : RACING_CAR_GET_AWAY_LOST;
        FinishRacer(FindOrderIndex(r), place, r->GetPlayer() == nullptr, kind);
    }
}

// The finish time a remote racer's completion came with: its finish record
// has arrived (state 3) and is a completion. False for any other end.
static bool ReportedFinishTime(const OnlineRacer *racer, int kind, int32_t *time)
{
    if (racer == nullptr || racer->IsLocal != 0 || racer->State != 3 || kind != RACING_CAR_NORMAL_COMPLETION)
        return false;
    // Copied out because the buffer is raw bytes. On any false return the caller's time is
    // untouched.
    RacerInfo record;
    std::memcpy(&record, racer->StateBuffer, sizeof(record));
    if (record.Status != RACING_CAR_NORMAL_COMPLETION) return false;
    *time = record.FinishTime;
    return true;
}

static int CarIdOf(const RacingCar *r) { return r->TheCar != nullptr ? (int)r->TheCar->CarId : (int)RACE_MAX_RACERS; }

// Sorts racers by a key, the lower car id first on equal keys.
template <typename Key> static void SortByKey(RacingCar **list, int n, Key key)
{
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0; j--)
        {
            const int32_t a = key(list[j]), b = key(list[j - 1]);
            // Stops as soon as the neighbour ahead belongs there, either by a smaller key or by a
            // lower car id on an equal key.
            if (a > b || (a == b && CarIdOf(list[j]) > CarIdOf(list[j - 1]))) break;
            std::swap(list[j], list[j - 1]);
        }
}

// An online race places its completions by their finish times, not by the
// order this machine learns of them: a remote racer's end arrives after the
// message delay with the race time its own machine measured, so two finishes
// close together would otherwise be placed the other way round on the other
// machine. Every racer that completed takes places 1..k by finish time (the
// lower car id first on equal times), the same on every machine; a racer that
// ended otherwise keeps its place unless a completion or another racer holds
// it, and then takes the last place still free. No two racers share a place.
// Each online racer's result record takes its car's place. Drift races rank
// by style, the get-away by its own record: their places stand as given.
void Race::PlaceOnlineFinishes()
{
    const OnlineRaceManager &online = TheOnlineRaceManager;
    if (IsDriftRace() || TheRaceParameters.GameMode == RACE_MODE_GET_AWAY || online.IsGetAwayMatchFlow()) return;
    RacingCar *completed[RACE_MAX_RACERS];
    RacingCar *others[RACE_MAX_RACERS];
    int k = 0, n = 0;
    for (int i = 0; i < RacerCount; i++)
    {
        RacingCar *r = &Racers[i];
        // Only racers that have both ended and hold a place take part, so callers set Status and
        // Place first.
        if (r->Place == 0 || r->Status == RACING_CAR_NOT_FINISHED) continue;
        if (r->Status == RACING_CAR_NORMAL_COMPLETION)
            completed[k++] = r;
        else
            others[n++] = r;
    }
    SortByKey(completed, k, [](const RacingCar *r) { return r->FinishTime; });
    SortByKey(others, n, [](const RacingCar *r) { return (int32_t)r->Place; });
    bool held[RACE_MAX_RACERS + 1] = {};
    for (int i = 0; i < k; i++)
    {
        // If this machine's racer came in first with 40000 ticks and a remote completion then
        // arrives with 39960, the remote one becomes 1 and the local one 2.
        completed[i]->Place = (int8_t)(i + 1);
        held[i + 1] = true;
    }
    for (int i = 0; i < n; i++)
    {
        int place = others[i]->Place;
        // With completions on 1 and 2 and four racers, an earlier place of 2 is taken, so the
        // search runs down from 4 to the first place not held.
        if (place < 1 || place > RacerCount || held[place])
        {
            place = RacerCount;
            while (place > 1 && held[place]) place--;
        }
        others[i]->Place = (int8_t)place;
        held[place] = true;
    }
    for (int i = 0; i < RacerCount; i++)
    {
        const RacingCar *r = &Racers[i];
        OnlineRacer *racer = r->Place != 0 ? online.GetRacer(CarIdOf(r)) : nullptr;
        if (racer == nullptr) continue;
        RacerInfo record;
        // The record is copied out, changed and copied back, so its other fields survive.
        std::memcpy(&record, racer->StateBuffer, sizeof(record));
        record.Place = r->Place;
        std::memcpy(racer->StateBuffer, &record, sizeof(record));
    }
}

// The online steps of a racer's end: the place, the finish time, the report
// the online race manager may refuse, and the finish time-out of the winner.
bool Race::FinishOnline(RacingCar *r, int place, bool fade, int kind)
{
    const RaceParameters &p = TheRaceParameters;
    OnlineRaceManager &online = TheOnlineRaceManager;
    // Completions and wins fill the places from the front, other endings from the back.
    if (place == 0)
        place = kind == RACING_CAR_NORMAL_COMPLETION || kind == RACING_CAR_GET_AWAY_WON ? FirstFreePlace()
                                                                                       : LastFreePlace();
    const int carId = r->TheCar != nullptr ? r->TheCar->CarId : -1;
    if (online.IsGetAwayMatchFlow())
    {
        // The get-away match keeps its times in its results table, by car.
        if ((kind == RACING_CAR_GET_AWAY_WON || kind == RACING_CAR_GET_AWAY_LOST) && carId >= 0 && carId < RACE_MAX_RACERS)
            online.ResultTimes[carId] = r->FinishTime;
    }
    else if (!ReportedFinishTime(online.GetRacer(carId), kind, &r->FinishTime))
    {
        // This machine's measure, unless a remote completion brought its own machine's.
        if (LapCount > 0 && r->LapsCompleted >= LapCount)
            r->FinishTime = r->LineTime[Lines.FinishLine] - StartTime.Ticks;
        else
            r->FinishTime = Now() - StartTime.Ticks;
    }
    // The place must be set before the placing below, which passes over racers without one and may
    // still change it.
    r->Place = (int8_t)place;
    PlaceOnlineFinishes();
    if (!online.ReportFinish(carId, r->Place, fade, kind))
    {
        // A refusal puts the racer back in the race, and placing again closes the gap it leaves
        // among the completions. FinishRacer then returns before counting it, so the end can be
        // tried again later.
        r->Status = RACING_CAR_NOT_FINISHED;
        r->Place = 0;
        PlaceOnlineFinishes();
        return false;
    }
    const OnlineRacer *record = online.GetRacer(carId);
    if (r->TheCar != nullptr && r->TheCar->IsLocalHuman() && kind == RACING_CAR_NORMAL_COMPLETION && r->Place == 1 &&
        !(FinishTimeout > 0.0f) && record != nullptr && record->IsOut())
    {
        // The time-out runs from the winner's own finish, converted back to world ticks, not from
        // the moment this code runs. Without a positive setting it lasts 30 seconds.
        FinishTimeoutStart = Timer(r->FinishTime + StartTime.Ticks);
        FinishTimeout = p.FinishTimeout > 0.0f ? p.FinishTimeout : 30.0f;
    }
    // A drift or short-track racer, or a drag car that blew or wrecked, stays where it ended.
    const bool freeze = IsDriftRace() || p.IsShortTrackRace() || kind == RACING_CAR_DRAG_BLOWNENGINE ||
                        kind == RACING_CAR_DRAG_TOTALLED;
    RigidBody *body = freeze && r->TheCar != nullptr && r->TheCar->Mover != nullptr ? r->TheCar->Mover->GetRigidBody()
                                                                                   : nullptr;
    // Takes the body out of the simulation only after the end was accepted, so a refused racer
    // keeps driving.
    if (body != nullptr) body->SetActive(false);
    return true;
}

bool Race::FinishRacer(int orderIndex, int place, bool fade, int kind)
{
    // The index is a rank in Order, which sorting changes, so look it up right before the call.
    // Place 0 asks for a free place to be chosen. The result is false when no racer is found or
    // when the online side refuses the end.
    RacingCar *r = GetRacer(orderIndex);
    if (r == nullptr)
        return false;
    const RaceParameters &p = TheRaceParameters;
    const bool online = TheOnlineRaceManager.IsOnline();
    const int32_t now = Now();
    // A local human timed out of an online drift race counts as completing it, unless the stuck
    // problem is recorded for the local racer.
    if (online && IsDriftRace() && kind == RACING_CAR_TIMEUP && r->TheCar != nullptr && r->TheCar->IsLocalHuman())
    {
        const OnlineRacer *local = TheOnlineRaceManager.LocalRacer;
        if (local == nullptr || local->Problems[ONLINE_PROBLEM_STUCK] == 0)
            kind = RACING_CAR_NORMAL_COMPLETION;
    }
    if (kind == RACING_CAR_BE_THE_COP_WON || kind == RACING_CAR_GET_AWAY_WON || kind == RACING_CAR_GET_AWAY_LOST)
        r->FinishTime = RoundTicksToHundredths(now - StartTime.Ticks);
    else if (kind == RACING_CAR_BE_THE_COP_LOST)
        r->FinishTime = RoundTicksToHundredths(p.TargetTime + 40);
    // Set before the online step, which sorts by Status and resets it on a refusal.
    r->Status = (int16_t)kind;
    r->RankProgress = r->Progress;
    if (r->StyleAccumulator != nullptr)
        r->StyleAccumulator->FinishAll();
    if (IsDriftRace() && r->LapsCompleted < LapCount)
        r->RecordLapStyle();
    if (online)
    {
        if (!FinishOnline(r, place, fade, kind))
            return false;
    }
    else
    {
        if (place == 0)
        {
            // A racer that has run its laps gets the measured line time; one ended early gets an
            // estimate. When a place is given, the time stays as it was, except in a knockout.
            place = FirstFreePlace();
            if (LapCount > 0 && r->LapsCompleted >= LapCount)
                r->FinishTime = r->LineTime[Lines.FinishLine] - StartTime.Ticks;
            else
                r->EstimateFinish(LapCount, StartTime);
        }
        else if (p.GameMode == RACE_MODE_KNOCKOUT)
            r->EstimateFinish(LapCount, StartTime);
        r->Place = (int8_t)place;
        // Only the first winner arms the time-out: a computer racer, or a human when two play. A
        // setting of 0 or less leaves it without effect, since Update asks for a positive value.
        if (IsDriftRace() && kind == RACING_CAR_NORMAL_COMPLETION && place == 1 && !(FinishTimeout > 0.0f))
        {
            const bool computer = r->TheCar != nullptr && r->TheCar->GetDriverKind() == DRIVER_KIND_RACER;
            const bool humanOfTwo = r->TheCar != nullptr && r->TheCar->IsHuman() && p.NumPlayers == 2;
            if (computer || humanOfTwo)
            {
                FinishTimeoutStart = Timer(StartTime.Ticks + r->FinishTime);
                FinishTimeout = p.FinishTimeout;
            }
        }
    }
    // Reached only by accepted ends, so a refused online finish does not shrink the field.
    FinishedCount++;
    SwitchPlayerAtFinish(r, kind);
    // Tested after the player's switch, which may have asked for this very controller.
    if (r->TheCar != nullptr && r->TheCar->ControllerKind == CONTROLLER_KIND_RACE_CAR &&
        gRaceRuleLinks.TellControllerRaceOver != nullptr)
        gRaceRuleLinks.TellControllerRaceOver(r->TheCar);
    if (fade && r->TheCar != nullptr)
        r->TheCar->StartSpawnFade(CAR_SPAWN_FADE_SECONDS);
    return true;
}

void Race::FinishCar(Car *car, int place, bool fade, int kind)
{
    const int i = FindOrderIndex(FindRacer(car));
    if (i < 0)
        return;
    // Here 0 means the car's current position, unlike in FinishRacer, where it means the first
    // suitable free place.
    if (place == 0)
        place = Order[i]->Position;
    FinishRacer(i, place, fade, kind);
}

void Race::FinishAll()
{
    const int mode = TheRaceParameters.GameMode;
    if (mode != RACE_MODE_KNOCKOUT || ForcedPlace != 0)
    {
        for (int i = 0; i < RacerCount; i++)
        {
            if (Order[i]->Status == RACING_CAR_NOT_FINISHED || mode == RACE_MODE_FREE_ROAM)
                FinishRacer(i, 0, false, RACING_CAR_NORMAL_COMPLETION);
        }
        SortRacers();
        ForcedPlace = ForcedPlayer = 0;
        return;
    }
    // The knockout ends with the order as it stands: the leader completes,
    // everybody behind is knocked out with the laps a full grid of six would
    // have left at that place, however many take part.
    for (int i = RacerCount - 1; i >= 0; i--)
    {
        RacingCar *r = Order[i];
        if (r->Status != RACING_CAR_NOT_FINISHED)
            continue;
        const int position = r->Position;
        FinishRacer(i, position, false, position == 1 ? RACING_CAR_NORMAL_COMPLETION : RACING_CAR_KNOCKED_OUT);
        // With six slots the leader is given 5 laps and the racer in position 2 is given 4.
        r->LapsCompleted = (int8_t)(RACE_GRID_SLOTS - position);
    }
}

int Race::FirstFreePlace() const
{
    // With places 1, 2 and 4 held this returns 3. The loop ends because RacerCount racers can hold
    // no more than that many places.
    for (int place = 1;; place++)
    {
        bool held = false;
        for (int i = 0; i < RacerCount; i++)
            held |= Racers[i].Place == place;
        if (!held)
            return place;
    }
}

int Race::LastFreePlace() const
{
    // Goes by order slots: with four racers and only the last one placed, the answer is 3. When
    // nobody is without a place, it falls back on the first free one.
    for (int k = RacerCount - 1; k >= 0; k--)
    {
        if (Order[k]->Place == 0)
            return k + 1;
    }
    return FirstFreePlace();
}

void Race::ReturnToFreeRoam()
{
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    TheRaceParameters.LapCount = 1;
    LapCount = 1;
    if (CareerFreeRoam() && gRaceRuleLinks.TellCareerGetAway != nullptr)
    {
        // Looked up before the field shrinks, while the first car's result can still be read.
        const RacingCar *first = FindRacer(TheWorld != nullptr ? TheWorld->GetCar(0) : nullptr);
        gRaceRuleLinks.TellCareerGetAway(false, first != nullptr && first->Status == RACING_CAR_GET_AWAY_WON);
    }
    int humans = TheWorld != nullptr ? TheWorld->HumanCount : 0;
    if (humans > RacerCount)
        humans = RacerCount;
    for (int i = 0; i < humans; i++)
    {
        // The humans return to slot order, undoing the ranking of the last race.
        Order[i] = &Racers[i];
        Racers[i].PreviousPosition = Racers[i].Position;
        Player *player = Racers[i].GetPlayer();
        if (player != nullptr && !TheOnlineRaceManager.IsOnline())
            player->engagedOpponent = nullptr;
    }
    // Racers past the humans must release what they own before RacerCount drops, because later
    // loops no longer reach them.
    for (int i = humans; i < RacerCount; i++)
        Racers[i].ReleaseOwned();
    RacerCount = humans;
    if (gRaceRuleLinks.EncountersToFreeRoam != nullptr)
        gRaceRuleLinks.EncountersToFreeRoam();
}

void Race::StartGetAway()
{
    RaceParameters &p = TheRaceParameters;
    const bool online = TheOnlineRaceManager.IsOnline();
    if (CareerFreeRoam() && gRaceRuleLinks.TellCareerGetAway != nullptr)
        gRaceRuleLinks.TellCareerGetAway(true, false);
    p.GameMode = RACE_MODE_GET_AWAY;
    // Zero laps switch off the lap finish; a get-away ends by distance, time limit or the online
    // record.
    LapCount = 0;
    p.LapCount = 0;
    const int humans = TheWorld != nullptr ? TheWorld->HumanCount : 0;
    if (!online)
        p.NumPlayers = humans;
    ResetRacers();
    // Marks where the chasers begin, so the order below can put them ahead of the racers already
    // present.
    const int firstAppended = RacerCount;
    if (TheWorld != nullptr)
    {
        for (int i = humans; i < TheWorld->RacerCount; i++)
            AddRacer(this, TheWorld->Cars[i]);
    }
    const int32_t now = Now();
    for (int i = 0; i < RacerCount; i++)
    {
        Racers[i].LineTime[0] = now;
        Racers[i].PreviousPosition = 0;
    }
    StartTime = Timer(RoundTicksToHundredths(now));
    GoTime = Timer(now);
    CountdownStartTime = Timer(0);
    // Online, the order and the encounters are left alone here.
    if (online)
        return;
    if (gRaceRuleLinks.EncountersToGetAway != nullptr)
        gRaceRuleLinks.EncountersToGetAway();
    if (p.NumPlayers == 2)
        return;
    // The chasers go first, the humans after them.
    int n = 0;
    for (int i = firstAppended; i < RacerCount; i++)
        Order[n++] = &Racers[i];
    for (int i = 0; i < firstAppended; i++)
        Order[n++] = &Racers[i];
    const Player *player = Racers[0].GetPlayer();
    const Car *engaged = player != nullptr ? player->engagedOpponent : nullptr;
    if (engaged == nullptr)
        return;
    // With one player the numbering starts at 3, which leaves 1 and 2 to the player and the
    // engaged opponent. Other computer cars end at once and fade.
    int place = p.NumPlayers + 2;
    for (int i = 0; i < RacerCount; i++)
    {
        RacingCar *r = Order[i];
        if (r->TheCar == nullptr || r->TheCar->IsHuman() || r->TheCar == engaged)
            continue;
        EndRacerLost(r, place++);
        FinishedCount--;  // out of the chase before it begins
        r->TheCar->StartSpawnFade(CAR_SPAWN_FADE_SECONDS);
    }
}

void Race::ResetRacers()
{
    // A quick or online get-away keeps its racers and FinishedCount as they are. Otherwise the
    // players' racers are set up afresh on the cars they have.
    const bool quick = gRaceRuleLinks.IsQuickRaceGetAway != nullptr && QuickRaceGetAway();
    if (quick || TheOnlineRaceManager.IsOnline())
        return;
    for (int i = 0; i < RacerCount; i++)
    {
        if (Racers[i].GetPlayer() != nullptr)
            Racers[i].Init(Racers[i].TheCar);
    }
    FinishedCount = 0;
}

void Race::KeepFirstRacerOnly()
{
    RacerCount = 1;
    // The ranking may have had another racer in front, so the first slot is pointed back at the
    // one kept.
    Order[0] = &Racers[0];
}

RacingCar *Race::FindRacer(const Car *car) const
{
    // Without this test a null car would match a racer that has no car.
    if (car == nullptr)
        return nullptr;
    for (int i = 0; i < RacerCount; i++)
    {
        if (Order[i]->TheCar == car)
            return Order[i];
    }
    return nullptr;
}

int Race::FindOrderIndex(const RacingCar *racer) const
{
    for (int i = 0; i < RacerCount; i++)
    {
        if (Order[i] == racer)
            return i;
    }
    // Also the answer for a null racer, so FinishCar can pass on a failed FindRacer and simply
    // return.
    return -1;
}

void Race::DoSnapshot(SnapshotStream *stream)
{
    // The same calls save and load, so their order is the format and must stay the same for both.
    stream->BeginBlock("Race");
    stream->Bytes(&Stage, 1, 4, true);
    stream->Value32(&CountdownStartTime.Ticks);
    stream->Value32(&StartTime.Ticks);
    stream->Value32(&GoTime.Ticks);
    stream->Value32(&RaceTime);
    stream->Value32(&FinishTimeoutStart.Ticks);
    stream->Value32(&FinishTimeout);
    // Loaded into a copy, so a refused count leaves RacerCount unchanged.
    int32_t racerCount = RacerCount;
    stream->Bytes(&racerCount, 1, 4, true);
    stream->Bytes(&FinishedCount, 1, 4, true);
    stream->Value8(&Flag);
    // A stored count outside 0..6 cannot name racer records: refuse it.
    if (racerCount < 0 || racerCount > RACE_MAX_RACERS)
    {
        stream->Fail();
        stream->EndBlock();
        return;
    }
    RacerCount = racerCount;
    int8_t indices[RACE_MAX_RACERS];
    for (int i = 0; i < RacerCount; i++)
    {
        Racers[i].DoSnapshot(stream);
        // Pointers are stored as slot numbers. When saving, this value is written; when loading,
        // the next call replaces it with the stored one.
        indices[i] = (int8_t)(Order[i] - Racers);
        stream->Value8(&indices[i]);
    }
    if (stream->IsReading())
    {
        // The whole list is range-checked before Order is touched, so a bad index leaves the old
        // ranking in place.
        bool valid = true;
        for (int i = 0; i < RacerCount; i++)
            valid &= indices[i] >= 0 && indices[i] < RacerCount;
        if (!valid)
            stream->Fail();
        else
        {
            for (int i = 0; i < RacerCount; i++)
                Order[i] = &Racers[indices[i]];
        }
    }
    stream->Bytes(&LapCount, 1, 4, true);
    if (gRaceRuleLinks.SnapshotEncounters != nullptr)
        gRaceRuleLinks.SnapshotEncounters(stream);
    stream->EndBlock();
}
