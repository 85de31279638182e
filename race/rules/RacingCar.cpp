/*
 * Keeps one racer's running record during a race. Each step Update follows the car by the game
 * mode: the gap to the leader, the dyno, or the timing lines, from which laps, splits and progress
 * come. Statistics, style objects, lap style and earned nitrous follow in that order, since the
 * later ones read what the earlier ones changed. Init must bind a car and clear the record before
 * a race, and EstimateFinish fills in the rest for a racer stopped early.
 */
#include "race/rules/RacingCar.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"
#include "race/rules/DynoManager.h"
#include "race/rules/GetAwayLead.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayManager.h"
#include "race/style/DriftManager.h"
#include "race/style/MiscStyleManager.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"
#include "race/rules/TimeAroundTrackTable.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>

static int32_t Now()
{
    return gWorldTime.Ticks4000;
}

// Rounds to the nearest tick.
static int32_t SecondsToTicks(float seconds)
{
    return (int32_t)std::lround(seconds * (float)TIMER_TICKS_PER_SECOND);
}

// Best splits start at infinity so that the first real split is smaller and replaces them.
static void ClearLineArrays(RacingCar *r)
{
    for (int i = 0; i < RACE_MAX_LINES; i++)
    {
        r->LineTime[i] = r->Split[i] = r->PreviousSplit[i] = 0;
        r->BestSplit[i] = r->PreviousBestSplit[i] = TIMER_INFINITE;
    }
    for (int i = 0; i < RACE_MAX_LAPS; i++)
    {
        r->LapTime[i] = r->CumulativeTime[i] = 0;
        r->LapStyle[i] = 0.0f;
    }
}

RacingCar::RacingCar()
    : TheCar(nullptr), Checkpoint(-1), BestCheckpoint(-1), LapCounter(-1), LapsCompleted(0), Position(0),
      PreviousPosition(0), Place(0), LapCompleted(0), NewCheckpoint(0), Status(0), Progress(0.0f),
      ProgressRate(0.0f), TrackPercent(0.0f), RankProgress(0.0f), Gap(0.0f), NitrousPercent(0.0f),
      LapStyleBase(0.0f), StyleTotal(0.0f), FinishTime(0), FinishTimeEstimated(0), StyleAccumulator(nullptr),
      Drift(nullptr), MiscStyle(nullptr), Dyno(nullptr)
{
    ClearLineArrays(this);
    Stats.Init();
}

// The racer owns its style, drift and dyno objects but not the car, which is left alone.
RacingCar::~RacingCar()
{
    ReleaseOwned();
    Stats.Release();
}

// The pointers are cleared after the deletes, so a second release does nothing and
// MakeStyleObjects can create the objects again.
void RacingCar::ReleaseOwned()
{
    delete StyleAccumulator;
    delete Drift;
    delete MiscStyle;
    delete Dyno;
    StyleAccumulator = nullptr;
    Drift = nullptr;
    MiscStyle = nullptr;
    Dyno = nullptr;
}

// A racer that collects style points: a local human, or a computer driver in a drift race.
static bool TakesStyle(const Car *car)
{
    if (car == nullptr)
        return false;
    if (car->IsLocalHuman())
        return true;
    return car->GetDriverKind() == DRIVER_KIND_RACER && TheRaceParameters.IsDriftRace();
}

// Creates only what is missing, so it can be called repeatedly: Init calls it once and
// RecordLapStyle on each call.
static void MakeStyleObjects(RacingCar *r)
{
    if (!TakesStyle(r->TheCar))
        return;
    if (r->StyleAccumulator == nullptr)
    {
        r->StyleAccumulator = new StylePointAccumulator(r->TheCar->CarId);
        // The ranking is made again for every racer that starts scoring.
        StylePoints::BuildRanking();
    }
    if (r->MiscStyle == nullptr)
        r->MiscStyle = new MiscStyleManager(r);
    if (TheRaceParameters.IsDriftRace() && r->Drift == nullptr)
        r->Drift = new DriftManager(r);
}

void RacingCar::Init(Car *car)
{
    TheCar = car;
    if (car != nullptr)
        car->Racing = this;
    Position = PreviousPosition = Place = 0;
    Status = RACING_CAR_NOT_FINISHED;
    RankProgress = 0.0f;
    // Set to the car's present position before UpdateProgress runs below. Old and new percent are
    // then equal, so no line counts as crossed by placing the car.
    TrackPercent = car != nullptr ? car->RoadPosition.Fraction * 100.0f : 0.0f;
    ClearLineArrays(this);
    LapStyleBase = StyleTotal = 0.0f;
    FinishTime = 0;
    FinishTimeEstimated = 0;
    Stats.Reset();
    // Starting at -1, the first pass over the finish line gives 0 and only opens the first lap;
    // the second gives 1, which exceeds LapsCompleted and completes it.
    LapCounter = -1;
    Checkpoint = -1;
    BestCheckpoint = -1;
    LapsCompleted = 0;
    MakeStyleObjects(this);
    // An accumulator kept from before may already hold points. Starting from its present total
    // means Update pays nitrous only for points earned from now on.
    if (StyleAccumulator != nullptr)
        StyleTotal = StyleAccumulator->GetTotal(false);
    const int mode = TheRaceParameters.GameMode;
    // These two modes do not use the timing lines, so the progress fields are zeroed instead of
    // being measured.
    if (mode == RACE_MODE_GET_AWAY || mode == RACE_MODE_DYNO)
    {
        LapCompleted = NewCheckpoint = 0;
        Progress = ProgressRate = TrackPercent = Gap = 0.0f;
    }
    else
        UpdateProgress();
    if (mode == RACE_MODE_DYNO && Dyno == nullptr)
        Dyno = new DynoManager(car);
}

// Compares the signed distance from the line now (c) and at the last update (d), in percent of the
// track. With the line at 50, moving from 49.8 to 50.3 gives d = -0.2 and c = 0.3, a forward
// crossing. TrackPercent must therefore still hold the old position.
bool RacingCar::TestLineCrossing(LineCrossing *out, float percent, float linePercent) const
{
    const TrackPathManager &path = TheTrackPathManager;
    const float c = path.LoopPercentDelta(percent, linePercent);
    const float d = path.LoopPercentDelta(TrackPercent, linePercent);
    // Far from the line a sign change comes from the distance wrapping round the loop, not from a
    // crossing.
    if (std::fabs(c) > 25.0f)
        return false;
    // A car exactly on the line counts as past it. Stopping there gives one crossing, and moving
    // on gives no second one, because d is then 0.
    if (d < 0.0f && c >= 0.0f)
        out->Direction = 1;
    else if (d >= 0.0f && c < 0.0f)
        out->Direction = -1;
    else
        return false;
    const float speed = TheCar != nullptr ? TheCar->Body.speed : 0.0f;
    // The distance past the line over the speed: 0.3 percent of a 5000 m track is 15 m, which at
    // 50 m/s is 0.3 s. At 1 m/s or less the time is 0, which avoids dividing by almost nothing.
    out->TimeSince = speed > 1.0f ? SecondsToTicks(c * path.TrackLength * 0.01f / speed) : 0;
    return true;
}

// Clears the two step flags first, so that they hold for this step alone, even when there is no
// race.
void RacingCar::UpdateProgress()
{
    LapCompleted = NewCheckpoint = 0;
    const float percent = TheCar != nullptr ? TheCar->RoadPosition.Fraction * 100.0f : 0.0f;
    const Race *race = TheRace;
    if (race == nullptr)
        return;
    const RaceLines &lines = race->Lines;
    const bool playingBack = TheReplayManager != nullptr && TheReplayManager->Playing;
    for (int i = 0; i < lines.Count; i++)
    {
        LineCrossing crossing;
        if (!TestLineCrossing(&crossing, percent, lines.Percent[i]))
            continue;
        const bool finishLine = i == lines.FinishLine;
        if (crossing.Direction < 0)
        {
            // Driving back over the finish line takes the lap back, but never
            // one the racer has completed.
            if (finishLine && LapCounter > LapsCompleted - 1)
                LapCounter--;
            continue;
        }
        if (finishLine)
        {
            LapCounter++;
            if (LapsCompleted < LapCounter)
            {
                LapsCompleted = LapCounter;
                LapCompleted = 1;
            }
        }
        Checkpoint = (int16_t)(i + 5 * LapCounter);
        // Only a line further on than any before is timed; going back and crossing again leaves
        // the splits alone.
        if (Checkpoint <= BestCheckpoint)
            continue;
        BestCheckpoint = Checkpoint;
        NewCheckpoint = 1;
        // Dated back to the moment the car was on the line, so the time does not depend on where
        // in the step it crossed.
        const int32_t t = RoundTicksToHundredths(Now() - crossing.TimeSince);
        const bool startSet = Timer(LineTime[0]).IsSet();
        if (!playingBack)
        {
            if (startSet)
            {
                PreviousSplit[i] = Split[i];
                Split[i] = t - LineTime[0];
                PreviousBestSplit[i] = BestSplit[i];
                if (Split[i] < BestSplit[i])
                    BestSplit[i] = Split[i];
            }
            // The counter has already grown, so the lap just finished is stored under its own
            // number, from 1 on.
            if (finishLine && LapCounter >= 0 && LapCounter < RACE_MAX_LAPS)
            {
                LapTime[LapCounter] = Split[i];
                CumulativeTime[LapCounter] = Split[i] + (LapCounter > 0 ? CumulativeTime[LapCounter - 1] : 0);
            }
            LineTime[i] = t;
        }
        else if (finishLine && TheRaceParameters.GameMode == RACE_MODE_LAP_TARGET)
        {
            if (startSet)
                Split[i] = t - LineTime[0];
            LineTime[i] = t;
        }
    }
    const float old = Progress;
    // With the counter at 2 and a quarter of the lap done this is 2.25. Behind the line at the
    // start, a fraction of 0.98 with the counter at -1 gives -0.02.
    Progress = RankProgress = race->GetLapFraction(percent) + (float)LapCounter;
    const float dt = gWorldTime.TimeStep;
    // Two thirds new rate, one third old: 0.03 followed by a measured 0.06 gives 0.05. A step of
    // no length keeps the old rate.
    if (dt > 0.0f)
        ProgressRate = ProgressRate * 0.333f + (Progress - old) / dt * 0.667f;
    // Stored last, because every line test above needs the previous position.
    TrackPercent = percent;
}

// A get-away racer's distance behind the leader. Online the leader is the
// one the online race manager names, and the gap is the straight distance.
// Offline the first racer leads; near the leader's road segment a chaser
// that keeps up is measured along the road (or, behind a slow leader, from
// the segment's point), so that a chaser ahead of the leader has a gap below 0.
static void UpdateGetAwayGap(RacingCar *r)
{
    const Race *race = TheRace;
    const Car *car = r->TheCar;
    r->Gap = 0.0f;
    if (race == nullptr || car == nullptr)
        return;
    if (TheOnlineRaceManager.IsOnline())
    {
        const OnlineRacer *entry = TheOnlineRaceManager.GetRacer(TheOnlineRaceManager.GetAway.Leader);
        const Car *leaderCar = entry != nullptr ? entry->GetCar() : nullptr;
        if (leaderCar != nullptr && leaderCar != car)
            r->Gap = GetAwayDistance(car, leaderCar);
        return;
    }
    const RacingCar *leader = race->RacerCount > 0 ? race->Order[0] : nullptr;
    if (leader == nullptr || leader == r || leader->TheCar == nullptr)
        return;
    const Car *leaderCar = leader->TheCar;
    // The straight distance is the fallback; it stays when any test below returns or the lead
    // cannot be measured along the road.
    r->Gap = GetAwayDistance(car, leaderCar);
    const float leaderSpeed = GetAwaySpeed(leaderCar);
    const bool fast = leaderSpeed > GETAWAY_FAST_SPEED;
    if (GetAwaySpeed(car) < GETAWAY_FAST_SPEED && fast)
        return;
    if (!fast && !(leaderSpeed < GETAWAY_FAST_SPEED))
        return;
    GetAwayLead lead;
    // The lead is positive for a chaser in front, so its sign is turned: a lead of 12 becomes a
    // gap of -12.
    if (MeasureGetAwayLead(leaderCar, car, fast, &lead) && lead.Along)
        r->Gap = -lead.Lead;
}

void RacingCar::Update()
{
    const RaceParameters &p = TheRaceParameters;
    const float dt = gWorldTime.TimeStep;
    if (p.GameMode == RACE_MODE_GET_AWAY)
        UpdateGetAwayGap(this);
    else if (p.GameMode == RACE_MODE_DYNO)
    {
        if (Dyno != nullptr)
            Dyno->Update(dt);
    }
    else
        UpdateProgress();
    // Runs before the accumulator's update because it may trigger the launch moment there.
    Stats.Update(*this);
    if (StyleAccumulator != nullptr)
        StyleAccumulator->Update(TheCar, dt);
    if (MiscStyle != nullptr)
        MiscStyle->Update(dt);
    if (Drift != nullptr)
        Drift->Update(dt);
    // Needs this step's style points and the LapCompleted flag that UpdateProgress has just set.
    if (p.IsDriftRace())
        RecordLapStyle();
    if (!p.EarnedNitrous || TheCar == nullptr)
        return;
    if (StyleAccumulator != nullptr)
    {
        // Each new point pays once, since the total is remembered: 300 new points add 300 / 15 *
        // 0.01 = 0.2.
        const float total = StyleAccumulator->GetTotal(false);
        TheCar->Body.AddNitrous((total - StyleTotal) / 15.0f * 0.01f);
        // A computer driver without style points earns by distance instead, at intervals of more
        // than a second: 2 percent of the track adds 0.01.
        StyleTotal = total;
    }
    else if (TheCar->GetDriverKind() == DRIVER_KIND_RACER && (float)(Now() - NitrousStamp.Ticks) * 0.00025f > 1.0f)
    {
        const float percent = TheCar->RoadPosition.Fraction * 100.0f;
        float gained = TheTrackPathManager.LoopPercentDelta(percent, NitrousPercent);
        if (gained < 0.0f)
            gained = 0.0f;
        // In a drag race nothing is added, yet the mark and stamp below still move on.
        if (!p.IsDragRace())
            TheCar->Body.AddNitrous(gained * 0.01f * 0.5f);
        NitrousPercent = percent;
        NitrousStamp = Timer(Now());
    }
}

void RacingCar::RecordLapStyle()
{
    MakeStyleObjects(this);
    const float b = StyleAccumulator != nullptr ? StyleAccumulator->GetTotal(false) : 0.0f;
    const int lapCount = TheRace != nullptr ? TheRace->LapCount : 0;
    // On the step that completes a lap, LapsCompleted already names that lap. Otherwise the lap
    // being driven is one higher, capped at the lap count: with 1 completed the entry is 2, both
    // during lap 2 and on its last step.
    int e = LapsCompleted;
    if (!LapCompleted)
    {
        e = LapsCompleted + 1;
        if (e > lapCount)
            e = lapCount;
    }
    // The entry only grows, so a falling total does not lower it.
    if (e >= 0 && e < RACE_MAX_LAPS && b - LapStyleBase > LapStyle[e])
        LapStyle[e] = b - LapStyleBase;
    // Moved only after the entry is written, otherwise the finished lap would lose its points.
    if (LapCompleted)
        LapStyleBase = b;
}

void RacingCar::EstimateFinish(int lapCount, const Timer &startTime)
{
    const int32_t elapsed = Now() - startTime.Ticks;
    const Race *race = TheRace;
    // Free roam and get-away races have no laps to share the time over: the
    // race simply ended now.
    if (lapCount <= 0)
    {
        FinishTime = RoundTicksToHundredths(elapsed);
        FinishTimeEstimated = 1;
        return;
    }
    // The share of the race done. The floor also covers zero or negative progress and limits the
    // estimate to 100 times the elapsed time.
    float f = Progress / (float)lapCount;
    if (f < 0.01f)
        f = 0.01f;
    const RacingCar *leader = race != nullptr && race->RacerCount > 0 ? race->Order[0] : nullptr;
    const TimeAroundTrackTable *table = race != nullptr ? race->TimeTable : nullptr;
    // Without a leader who really finished, the elapsed time is scaled: 90 s at half the race
    // gives 180 s. Otherwise the table supplies the time still needed from the racer's position to
    // the leader's finish, and that is added to the elapsed time.
    if (leader == nullptr || leader == this || leader->Status != RACING_CAR_NORMAL_COMPLETION ||
        leader->FinishTimeEstimated || table == nullptr)
        FinishTime = (int32_t)((float)elapsed / f);
    else
        FinishTime = elapsed + SecondsToTicks(table->TimeAt((float)leader->LapsCompleted) - table->TimeAt(RankProgress));
    FinishTime = RoundTicksToHundredths(FinishTime);
    FinishTimeEstimated = 1;
    const int finishLine = race != nullptr ? race->Lines.FinishLine : 0;
    const int startLine = race != nullptr ? race->Lines.StartLine : 0;
    // No full lap exists yet, so one is derived from the pace: 90 s since the start line, half of
    // a 3-lap race done, gives 90 / 0.5 / 3 = 60 s.
    if (LapsCompleted == 0)
        BestSplit[finishLine] =
            RoundTicksToHundredths((int32_t)((float)(Now() - LineTime[startLine]) / f / (float)lapCount));
    // Shares the remaining time equally over the laps left. With a finish of 180 s and lap 1
    // ending at 70 s, laps 2 and 3 get 55 s each and end at 125 and 180 s.
    int done = LapsCompleted < 0 ? 0 : LapsCompleted;
    if (done < lapCount)
    {
        const int32_t before = done < RACE_MAX_LAPS ? CumulativeTime[done] : 0;
        const int32_t share = (FinishTime - before) / (lapCount - done);
        int32_t cumulative = before;
        for (int lap = done + 1; lap <= lapCount && lap < RACE_MAX_LAPS; lap++)
        {
            cumulative += share;
            LapTime[lap] = share;
            CumulativeTime[lap] = cumulative;
        }
        if (share < BestSplit[finishLine])
            BestSplit[finishLine] = share;
    }
    // Must come last, as the steps above read the real laps and progress. RankProgress is left
    // alone and keeps the position actually reached.
    LapsCompleted = (int8_t)lapCount;
    Progress = (float)lapCount;
}

bool RacingCar::HasFinished() const
{
    return Status != RACING_CAR_NOT_FINISHED && TheRaceParameters.GameMode != RACE_MODE_FREE_ROAM;
}

int32_t RacingCar::GetStartLineTime() const
{
    return LineTime[TheRace != nullptr ? TheRace->Lines.StartLine : 0];
}

int32_t RacingCar::GetFinishLineSplit() const
{
    return Split[TheRace != nullptr ? TheRace->Lines.FinishLine : 0];
}

// Stays at infinity until a finish-line split has been stored.
int32_t RacingCar::GetBestFinishLineSplit() const
{
    return BestSplit[TheRace != nullptr ? TheRace->Lines.FinishLine : 0];
}

float RacingCar::GetBestLapStyle() const
{
    float best = 0.0f;
    for (float style : LapStyle)
        best = style > best ? style : best;
    return best;
}

Player *RacingCar::GetPlayer() const
{
    return TheCar != nullptr ? TheCar->PlayerOwner : nullptr;
}

// The order of the calls is the block's layout. The race parameters and the style objects present
// decide which optional values it contains, so they must match wherever the block is used.
void RacingCar::DoSnapshot(SnapshotStream *stream)
{
    const RaceParameters &p = TheRaceParameters;
    const bool styleKept = !p.IsDriftRace() && !p.IsShortTrackRace();
    stream->BeginBlock("RacingCar");
    stream->Value16(&Checkpoint);
    stream->Value16(&BestCheckpoint);
    stream->Value8(&LapCounter);
    stream->Value8(&LapsCompleted);
    stream->Value8(&Position);
    stream->Value8(&PreviousPosition);
    stream->Value8(&Place);
    stream->Value8(&LapCompleted);
    stream->Value8(&NewCheckpoint);
    stream->Value16(&Status);
    stream->Value32(&Progress);
    stream->Value32(&ProgressRate);
    stream->Value32(&TrackPercent);
    stream->Value32(&RankProgress);
    stream->Value32(&NitrousStamp.Ticks);
    stream->Value32(&NitrousPercent);
    if (styleKept)
        stream->Value32(&StyleTotal);
    if (p.GameMode == RACE_MODE_LAP_TARGET)
    {
        const int finish = TheRace != nullptr ? TheRace->Lines.FinishLine : 0;
        stream->Value32(&LineTime[0]);
        stream->Value32(&LineTime[finish]);
        stream->Value32(&Split[finish]);
    }
    Stats.DoSnapshot(stream);
    if (styleKept)
    {
        if (MiscStyle != nullptr)
            MiscStyle->DoSnapshot(stream);
        if (StyleAccumulator != nullptr)
            StyleAccumulator->DoSnapshot(stream);
    }
    stream->EndBlock();
}
