/*
 * Turns a racer's live record into the flat result record. SetFromCar either takes over the record
 * a remote racer sent, or copies the racing record field by field and then corrects it in stages:
 * style values, lap tables, drift rank, the car's own figures for unmeasured stretches and, last,
 * the online get-away match's points and times. Later stages overwrite earlier ones, so their
 * order matters.
 */
#include "race/rules/RacerInfo.h"

#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "race/world/Car.h"
#include "race/online/OnlineRaceManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/rules/RacingCarStats.h"
#include "race/style/StylePointAccumulator.h"
#include "race/style/StylePoints.h"

#include <cstring>

enum
{
    STYLE_SLOT_DRIFT = 0,
    STYLE_SLOT_POWERSLIDE = 34,
    STYLE_SLOT_AIR_TIME = 35,
};

// This helper and the two below give 0 for a slot that has no moment.
static float MomentLongest(const StylePointAccumulator *style, int slot)
{
    const StyleMoment *m = style->GetMoment(slot);
    return m != nullptr ? m->Longest : 0.0f;
}

static float MomentBest(const StylePointAccumulator *style, int slot)
{
    const StyleMoment *m = style->GetMoment(slot);
    return m != nullptr ? m->BestPoints : 0.0f;
}

static float MomentBanked(const StylePointAccumulator *style, int slot)
{
    const StyleMoment *m = style->GetMoment(slot);
    return m != nullptr ? m->Banked : 0.0f;
}

void RacerResultStats::Init()
{
    ClearRacingStats(this);
    AverageWord = 0;
}

// A uniform number in [-1, 1) from the program's generator.
static float SignedNoise()
{
    return bRandomFloat(2.0f) - 1.0f;
}

static int32_t SecondsToTicks(float seconds)
{
    return (int32_t)(seconds * (float)TIMER_TICKS_PER_SECOND);
}

// A remote racer that has ended its race sent its own record; that record
// stands for it, except in the get-away match, whose results are the match's.
static bool CopyOnlineRecord(RacerInfo *info, const Car *car)
{
    const OnlineRaceManager &m = TheOnlineRaceManager;
    // A get-away match refuses the sent record, so SetFromCar runs on to its last step, where the
    // match's own points and times go in.
    if (car == nullptr || car->Info == nullptr || !car->Info->IsRemote() || m.IsGetAwayMatch())
        return false;
    const OnlineRacer *r = m.GetRacer(car->CarId);
    if (r == nullptr || r->State < 3)
        return false;
    // Overwrites every field, so the caller must return at once.
    std::memcpy(info, r->StateBuffer, sizeof(*info));
    return true;
}

void RacerInfo::SetFromCar(const RacingCar *racer, bool fromOnline)
{
    if (racer == nullptr)
        return;
    const Car *car = racer->TheCar;
    const RaceParameters &p = TheRaceParameters;
    if (!fromOnline && CopyOnlineRecord(this, car))
        return;
    Place = racer->Place;
    CarId = car != nullptr ? car->CarId : -1;
    Status = racer->Status;
    FinishTime = racer->FinishTime;
    BestLapStyle = (int32_t)racer->GetBestLapStyle();
    LapsCompleted = racer->LapsCompleted;
    Progress = racer->Progress;
    CarValue = car != nullptr ? car->Body.meanGripUsage : 0.0f;
    const RacingCarStats &s = racer->Stats;
    Stats.TopSpeed = s.TopSpeed;
    Stats.AverageSpeed = s.AverageSpeed;
    Stats.TimeTo60 = s.TimeTo60;
    Stats.TimeTo100 = s.TimeTo100;
    Stats.DragMarkSpeed = s.DragMarkSpeed;
    Stats.DragMarkTime = s.DragMarkTime;
    Stats.ShiftCount = s.ShiftCount;
    Stats.GoodShiftCount = s.GoodShiftCount;
    Stats.MaxLateralG = s.MaxLateralG;
    Stats.LateralG = s.LateralG;
    Stats.LaunchMeasure = s.LaunchMeasure;
    Stats.LastGear = s.LastGear;
    Stats.AverageWord = 0;
    // Without a completed lap no finish-line split can be the best, so the whole finish time is
    // used.
    BestLapTime = racer->LapsCompleted == 0 ? racer->FinishTime : racer->GetBestFinishLineSplit();

    const Player *player = racer->GetPlayer();
    const StylePointAccumulator *style = racer->StyleAccumulator;
    // The style fields need a player as well as an accumulator; the drift values further down ask
    // only for the accumulator.
    if (player != nullptr && style != nullptr)
    {
        StyleTotal = style->Total;
        StyleScale = 1.0f;
        StyleKind = player->styleMode;
        StyleRecord1 = MomentLongest(style, STYLE_SLOT_AIR_TIME);
        StyleRecord2 = MomentLongest(style, STYLE_SLOT_POWERSLIDE);
    }
    else
    {
        StyleTotal = StyleScale = StyleRecord1 = StyleRecord2 = 0.0f;
        StyleKind = -1;
    }
    memset(Reserved492, 0, sizeof(Reserved492));
    Zero = 0;
    DriftValue1 = 0;
    DriftValue2 = DriftValue3 = 0.0f;
    // The tables must be zero before the loop: entry 0 and those past the last lap keep the 0, and
    // CumulativeStyle[1] adds to entry 0.
    memset(LapTime, 0, sizeof(LapTime));
    memset(CumulativeTime, 0, sizeof(CumulativeTime));
    memset(LapStyle, 0, sizeof(LapStyle));
    memset(CumulativeStyle, 0, sizeof(CumulativeStyle));
    if (p.IsDriftRace() && style != nullptr)
    {
        DriftValue1 = (int32_t)MomentBest(style, STYLE_SLOT_DRIFT);
        DriftValue2 = MomentLongest(style, STYLE_SLOT_DRIFT);
        DriftValue3 = MomentBanked(style, STYLE_SLOT_DRIFT);
    }
    const int lapCount = TheRace != nullptr ? TheRace->LapCount : p.LapCount;
    // Laps are stored from index 1 in tables of 21 entries, so 20 is the last usable one.
    const int laps = lapCount < 20 ? lapCount : 20;
    for (int i = 1; i <= laps; i++)
    {
        LapTime[i] = racer->LapTime[i];
        CumulativeTime[i] = racer->CumulativeTime[i];
        // Laps of 100.6 and 200.6 points become 101 and 201. The running sum adds the rounded laps
        // and gives 302, so it agrees with the laps in the record.
        LapStyle[i] = (int32_t)(racer->LapStyle[i] + 0.5f);
        CumulativeStyle[i] = LapStyle[i] + CumulativeStyle[i - 1];
    }
    if (p.IsDriftRace())
        Place = StylePoints::GetCarRank(car->CarId);
    if (Status == RACING_CAR_KNOCKED_OUT)
        FinishTime = 0;
    else if (Status == RACING_CAR_NORMAL_COMPLETION && car != nullptr && car->Ride != nullptr)
    {
        // A racer that never ran the measured stretches gets its car's own figures, a little noisy.
        CarPerformance &performance = car->Ride->GetPerformance();
        // Speed and time are replaced as a pair if either is missing; a cleared speed is -1 and
        // fails the test too. Each draws its own noise of up to 5 percent: 13.0 s becomes 12.35 to
        // 13.65 s.
        if (!(Stats.DragMarkSpeed > 0.0f) || !Timer(Stats.DragMarkTime).IsSet())
        {
            Stats.DragMarkSpeed = performance.GetQuarterMileSpeed() * (1.0f + SignedNoise() * 0.05f);
            Stats.DragMarkTime = SecondsToTicks(performance.GetQuarterMileTime() * (1.0f + SignedNoise() * 0.05f));
        }
        if (!Timer(Stats.TimeTo60).IsSet())
            Stats.TimeTo60 = SecondsToTicks(performance.GetTimeTo60() * (1.0f + SignedNoise() * 0.05f));
        // Here the noise only lowers the figure, by up to 5 percent, so the result does not exceed
        // the car's own top speed.
        if (racer->FinishTimeEstimated && p.IsDragRace())
            Stats.TopSpeed = performance.GetTopSpeed() * (1.0f - bRandomFloat(1.0f) * 0.05f);
    }
    const OnlineRaceManager &m = TheOnlineRaceManager;
    // Comes last because it replaces the finish time set above. The car id indexes the match's
    // arrays, hence the range test.
    if (m.IsGetAwayMatchFlow() && car != nullptr && car->CarId >= 0 && car->CarId < ONLINE_MAX_RACERS)
    {
        OnlineValue = m.ResultPoints[car->CarId];
        FinishTime = m.ResultTimes[car->CarId];
    }
}
