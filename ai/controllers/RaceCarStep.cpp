// A computer racer's step: its start (standing, rolling or drag), the reset
// of a car that makes no progress, nitrous, and the catch-up that keeps it
// within reach of the human players.
#include "ai/controllers/RaceCarController.h"

#include "ai/AITuning.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/route/FuturePoint.h"
#include "base/Graph.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarDriver.h"
#include "control/CarMover.h"
#include "physics/collision/CarCollisionBody.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

#include <cstring>

// Fields of the skill record holding the two ends of the range the drag start delay is drawn from,
// in seconds.
static const int kDragDelayLow = 6;
static const int kDragDelayHigh = 7;
static const float kStuckPeriod = 1.5f;
static const float kStuckMean = 0.2f;
static const float kStuckViewerDistance = 50.0f;
static const float kFullPhysicsTime = 5.0f;
static const float kAirborneGrace = 1.0f;
// Catch-up: its recompute period and gap limit, the skill-0 and skill-9
// gap graphs, the position-term tables and the race-time curve.
static const int kCatchUpPeriod = 2776;
static const int kCatchUpGapLimit = 2780;
static const int kShortTrackGapGraphs = 704;
static const int kPositionTableSkill0 = 1060;
static const int kPositionTableSkill9 = 1124;
static const int kShortTrackGapSwitch = 1056;
static const int kShortTrackStrengthSwitch = 1057;
static const int kShortTrackBoostSwitch = 1058;
static const int kShortTrackTimeSwitch = 1059;
// The base lies one pair before the first pair, because positions count from 1: position 1 reads
// at 1180 + 8 = 1188, just past the 16 floats of the skill-9 position table at 1124.
static const int kBoostPairsHigh = 1180;
static const int kBoostPairsLow = 1228;
static const int kBoostFloorField = 3;
static const int kBoostFloorShortField = 5;
static const int kRaceTimeCurve = 1284;
static const int kCatchUpStartField = 20;
static const float kFreeRoamCatchUp = 0.75f;
// In the get-away a chaser's gap term weighs half again.
static const float kGetAwayGapWeight = 1.5f;
// Nitrous.
static const int kNitrousWaitField = 14;
static const int kNitrousWaitFinalField = 15;
static const int kNitrousReserveField = 16;
static const int kNitrousLengthField = 17;
static const int kNitrousSwitchField = 22;
static const float kMaxWheelSlip = 2.0f;
static const float kGearTopShare = 0.95f;

// A float at a byte offset of the tuning table; the fallback without one.
static float TuningFloatAt(int offset, float fallback)
{
    const uint8_t *t = GetAITuningTable();
    if (t == nullptr || offset < 0 || offset + 4 > AI_TUNING_SIZE) return fallback;
    float v;
    // Copying the bytes reads the float whatever the alignment of its address.
    std::memcpy(&v, t + offset, 4);
    return v;
}

// A missing table or an offset outside it reads as switched off.
static bool TuningSwitchAt(int offset)
{
    const uint8_t *t = GetAITuningTable();
    return t != nullptr && offset >= 0 && offset < AI_TUNING_SIZE && t[offset] != 0;
}

static float SkillField(int skill, int field, float fallback)
{
    float v = fallback;
    // A negative skill reads the record of skill 0.
    return GetAISkillField(skill < 0 ? 0 : skill, field, &v) ? v : fallback;
}

// The seconds left to the start in a countdown (three steps from its start).
static float TimeToStart()
{
    // With no countdown running the time left is made so large that a test for the last moments
    // before the start fails.
    if (TheRace == nullptr || !TheRace->CountdownStartTime.IsSet()) return 99999.0f;
    // With a step of 1 s and 2.2 s gone, 0.8 s are left.
    return 3.0f * TheRace->CountdownStep - GetWorldStampAge(TheRace->CountdownStartTime.Ticks);
}

// In a rolling start the cars already drive before the racing stage, so any stage past the
// pre-race one counts as started. A standing start waits for the racing stage itself. Without a
// race there is nothing to wait for.
static bool RaceHasStarted()
{
    if (TheRace == nullptr) return true;
    if (TheRaceParameters.RollingStart > 0.0f) return TheRace->Stage > RACE_STAGE_PRERACE;
    return TheRace->Stage == RACE_STAGE_RACING;
}

void RaceCarController::Update(float dt)
{
    Car *car = Owner;
    const RaceParameters &race = TheRaceParameters;
    if (race.IsDragRace())
    {
        // Zero means that no delay has been drawn yet. The added 0.001 keeps a draw of exactly 0
        // from being taken for that and drawn again on the next step.
        if (DragStartDelay == 0.0f)
        {
            const float lo = SkillField(GetSkill(), kDragDelayLow, 0.0f);
            const float hi = SkillField(GetSkill(), kDragDelayHigh, 0.0f);
            DragStartDelay = lo + (hi > lo ? TheWorld->RandomFloat(hi - lo) : 0.0f) + 0.001f;
        }
        // A negative delay is a start ahead of the signal: with -0.1 the car is told to go once
        // less than 0.1 s is left. The return skips the mover choice and the AI step, which could
        // replace the command.
        if (DragStartDelay < 0.0f)
        {
            if (TheRace != nullptr && TheRace->Stage != RACE_STAGE_RACING && TimeToStart() < -DragStartDelay)
            {
                Driver->SetSpeedCommand(100.0f, 0.0f, 0.0f, true);
                AimAhead();
                return;
            }
        }
        else if (TheRace != nullptr &&
                 (!TheRace->GoTime.IsSet() || GetWorldStampAge(TheRace->GoTime.Ticks) < DragStartDelay))
        {
            Driver->SetSpeedCommand(0.0f, 0.0f, 0.0f, false);
            AimAhead();
            return;
        }
    }
    else if (!RaceHasStarted())
    {
        Driver->SetSpeedCommand(0.0f, 0.0f, 0.0f, true);
        AimAhead();
        // Renewed on each waiting step, so the 5 s run from the last step before the start. There
        // is no return here because the mover must still be chosen below; the AI step is cut off
        // after that.
        FullPhysicsTimer.SetTime(kFullPhysicsTime);
    }

    // The mover: full physics while a racer races or just after a contact.
    const bool hasTrack = car->InSection != 0;
    // A car that is not an active racer may use a cheaper mover, but only when its full-physics
    // time is over.
    if (!IsActiveRacer(car))
    {
        if (FullPhysicsTimer.IsSet()) FullPhysicsTimer.CountDown(dt);
        // Tested again after the countdown, so that running out takes effect in the same step.
        if (FullPhysicsTimer.IsSet())
        {
            if (hasTrack && car->MoverKind != MOVER_KIND_PHYSICS) car->SetMover(MOVER_KIND_PHYSICS);
        }
        else if (car->Body.wheelsOnGround < 4)
            FullPhysicsTimer.SetTime(kAirborneGrace);
        else if (hasTrack && car->MoverKind != car->ChooseMoverKind())
            car->SetMover(car->ChooseMoverKind());
    }
    else if (hasTrack && car->MoverKind != MOVER_KIND_PHYSICS)
        car->SetMover(MOVER_KIND_PHYSICS);

    // Drag races are let through, as their waiting is handled above.
    if (!race.IsDragRace() && !RaceHasStarted()) return;

    // A car that makes no progress is reset while no one watches.
    const int mode = race.GameMode;
    if (TheTrackPathManager.RaceRouteActive && mode != RACE_MODE_FREE_ROAM && mode != RACE_MODE_GET_AWAY &&
        car->Racing != nullptr)
    {
        // The progress rate times the track length is a speed along the route; times 1.5 it is the
        // distance covered in one sampling period. A rate of 0.001 on a track of 4000 gives 6. The
        // absolute value lets driving backwards count as movement too.
        const float sample = bAbs(car->Racing->ProgressRate) * TheTrackPathManager.TrackLength * kStuckPeriod;
        // This average is sampled whatever the action is, and GetStuckFactor reads it.
        if (!VeryStuckTimer.CountDown(dt))
        {
            VeryStuckTimer.SetTime(kStuckPeriod);
            VeryStuckAverage.Record(sample);
        }
        // A car that pulls over is meant to stop, so its standing still is kept out of the average
        // that leads to a reset.
        const bool pullingOver = CurrentAction != nullptr && CurrentAction->Type == AI_ACTION_PULL_OVER;
        if (CurrentAction != nullptr && !pullingOver && !StuckCheckTimer.CountDown(dt))
        {
            StuckCheckTimer.SetTime(kStuckPeriod);
            ProgressAverage.Record(sample);
        }
        // The average must be full, so a few slow samples after a start do not trigger a reset. A
        // player nearer than 50 also prevents it, since the car would vanish in view.
        if (!car->IsSpawnFadeRunning() && ProgressAverage.Count == ProgressAverage.Capacity &&
            ProgressAverage.GetMean() < kStuckMean && TheWorld != nullptr &&
            TheWorld->GetDistanceToNearestPlayer(car->Body.position) >= kStuckViewerDistance)
        {
            car->RequestReset();
            // Starting the average over keeps the old low samples from asking for another reset on
            // the next step.
            ProgressAverage.Reset(0.0f);
        }
    }
    AICarController::Update(dt);
}

void RaceCarController::OnRaceStateChanged(int newState, int)
{
    const float v = TheRaceParameters.RollingStart;
    if (v > 0.0f)
    {
        if (newState == RACE_STAGE_COUNTDOWN)
        {
            // The body gets its speed and velocity before the mover is synchronised from it; the
            // other way round the mover would keep the old motion.
            Owner->Body.speed = v;
            Owner->Body.SetVelocity(Owner->GetForwardVector() * v);
            Owner->SyncMoverFromBody();
            SetGoalRollingStart(v);
            Driver->SetHeld(false);
        }
        else if (newState == RACE_STAGE_RACING)
        {
            // The rolling-start goal is replaced before the route mode is applied, because
            // GetRoadSearchMode asks the current goal first.
            ClearGoal();
            CreateDefaultGoal();
            ApplyRouteMode();
            Driver->SetHeld(false);
        }
        else
            Driver->SetHeld(true);
        return;
    }
    // Without a rolling start the driver is free in the racing stage alone.
    Driver->SetHeld(newState != RACE_STAGE_RACING);
}

int RaceCarController::GetRoadSearchMode()
{
    // A mode other than 0 from the goal overrides the default for the kind of race.
    const int mode = Goal != nullptr ? Goal->GetRouteMode(Owner) : 0;
    if (mode != 0) return mode;
    return TheRaceParameters.IsDragRace() ? 2 : 1;
}

int RaceCarController::GetCandidateRoadCount()
{
    // Candidates are the entries of the road table, so an index and its road number are the same.
    return ROAD_TABLE_SIZE;
}

int RaceCarController::GetCandidateRoad(int index)
{
    return index;
}

void RaceCarController::CreateDefaultGoal()
{
    if (TheRaceParameters.IsDragRace())
        SetGoal(Owner->GetDriverKind() == DRIVER_KIND_HUMAN ? AI_GOAL_STEER_PLAYER_IN_DRAG_RACE
                                                            : AI_GOAL_WIN_DRAG_RACE);
    else
        SetGoal(AI_GOAL_WIN_ROAD_RACE);
}

float RaceCarController::GetStuckFactor()
{
    // Being off the road is the first condition for the larger factor; the second is a full
    // average below 0.2, which takes five samples, about 7.5 s.
    if (!(GetDistanceOutsideRoad() > 0.0f)) return 1.3f;
    const bool full = VeryStuckAverage.Count == VeryStuckAverage.Capacity;
    return full && VeryStuckAverage.GetMean() < 0.2f ? 1.6f : 1.3f;
}

// Catch-up.

static Player *PlayerOf(const RacingCar *racer)
{
    return racer != nullptr ? racer->GetPlayer() : nullptr;
}

int CatchUpPivot(int racers, int leadPosition, int trailPosition)
{
    int k = racers / 2;
    if (leadPosition <= k) k++;
    // This test uses the value the line above may have raised. With 6 racers and players at 1 and
    // 4, k goes from 3 to 4 and then to 5; against the first 3 the trailing player would not have
    // counted.
    if (trailPosition <= k) k++;
    return k;
}

Player *RaceCarController::ChooseCatchUpReference()
{
    if (TheRace == nullptr) return nullptr;
    const RacingCar *humans[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 0; i < TheRace->GetRacerCount(); i++)
    {
        const RacingCar *r = TheRace->GetRacer(i);
        if (r == nullptr || r->TheCar == nullptr || !r->TheCar->IsHuman()) continue;
        // Only two are stored but counting goes on, so that three or more humans are told apart
        // from two and give no reference.
        if (count < 2) humans[count] = r;
        count++;
    }
    if (count == 1) return PlayerOf(humans[0]);
    if (count != 2) return nullptr;
    const RacingCar *lead = humans[1], *trail = humans[0];
    if (humans[0]->Position < humans[1]->Position) lead = humans[0], trail = humans[1];
    const int k = CatchUpPivot(TheRace->GetRacerCount(), lead->Position, trail->Position);
    // A car without race data gets 0, which is not beyond the pivot, and so follows the leading
    // player.
    const int own = Owner->Racing != nullptr ? Owner->Racing->Position : 0;
    return PlayerOf(own > k ? trail : lead);
}

// The launchers' catch-up boost switch: the word after the players' strengths.
static bool IsCatchUpBoostOn(const RaceParameters &race)
{
    return race.IntAfterScales != 0;
}

static const RacingCar *RacerOfPlayer(const Player *player)
{
    if (player == nullptr) return nullptr;
    // The race is tested in the loop condition, so without one the search ends at once with null.
    for (int i = 0; TheRace != nullptr && i < TheRace->GetRacerCount(); i++)
        if (TheRace->GetRacer(i) != nullptr && TheRace->GetRacer(i)->GetPlayer() == player) return TheRace->GetRacer(i);
    return nullptr;
}

// The boost by the reference player's rating: a rating of 1.0 adds nothing,
// the pair of values for the reference's place sets how far a rating above
// (or below) 1.0 moves the scale at this car's skill; never below the
// skill's floor.
float RaceCarController::BoostCatchUp(float c)
{
    const RacingCar *reference = RacerOfPlayer(CatchUpReference);
    // A racer found also proves that CatchUpReference is not null, which the reads below rely on.
    if (reference == nullptr) return c;
    const int skill = GetSkill();
    const float floor = SkillField(skill, TheRaceParameters.IsShortTrackRace() ? kBoostFloorShortField : kBoostFloorField,
                                   1.0f);
    const float u = CatchUpReference->catchUpRating;
    const int at = (u >= 1.0f ? kBoostPairsHigh : kBoostPairsLow) + 8 * reference->Position;
    const float pair[2] = {TuningFloatAt(at, 0.0f), TuningFloatAt(at + 4, 0.0f)};
    LookupTable bySkill;
    // The pair holds the values for the lowest and the highest skill; skills between them are
    // looked up along that range.
    BuildAILookupTable(&bySkill, pair, 2, 0.0f, (float)(AI_SKILLS - 1));
    // A looked-up value of 0.5 and a rating of 1.2 give 0.5 x 0.2 + 1 = 1.1, so a scale of 1.04
    // becomes 1.144. A rating of 0.8 gives 0.9, which a floor of 1.0 lifts back to 1.0.
    const float boost = bySkill.GetValue((float)skill) * (u - 1.0f) + 1.0f;
    return bMax(boost, floor) * c;
}

// The gap graphs: a pair of 11-point graphs (skill 0, skill 9).
static float GapGraphValue(int offset, float gap)
{
    const uint8_t *t = GetAITuningTable();
    // Eleven points of two floats take 88 bytes, and the whole graph must lie inside the table.
    // Otherwise the term is 0, which leaves the scale unchanged.
    if (t == nullptr || offset < 0 || offset + 88 > AI_TUNING_SIZE) return 0.0f;
    Graph g((const GraphPoint *)(t + offset), 11);
    return g.GetValue(gap);
}

// The offset of the skill-0 gap graph the race reads: the short-track
// graph, else that of its lap class (4 laps or more round a circuit) and its
// variant; the skill-9 graph follows at the second offset.
void GetCatchUpGapGraphs(const RaceParameters &race, int lapCount, int *skill0, int *skill9)
{
    if (race.IsShortTrackRace())
    {
        *skill0 = kShortTrackGapGraphs;
        *skill9 = kShortTrackGapGraphs + 88;
        return;
    }
    // Two classes of two variants make four graphs of 88 bytes for skill 0, followed by the same
    // four for skill 9 from 352. Four laps with the variant give 264 and 616, the last of the
    // eight, which ends at 704 where the short-track pair begins.
    const int d = lapCount >= 4 && !race.IsPointToPoint() ? 1 : 0;
    const int f = race.HasCatchUpVariant() ? 1 : 0;
    *skill0 = 176 * d + 88 * f;
    *skill9 = 352 + 176 * d + 88 * f;
}

float RaceCarController::ComputeCatchUp(bool allowed)
{
    Player *ref = CatchUpReference;
    const RaceParameters &race = TheRaceParameters;
    // A scale of 1.0 is neutral, so every missing precondition returns it.
    if (ref == nullptr || !allowed || Owner->Racing == nullptr) return 1.0f;
    const RacingCar *other = RacerOfPlayer(ref);
    if (other == nullptr) return 1.0f;
    // The reference player's strength weighs the position term; a strength
    // of 0 leaves it out.
    float w = 1.0f;
    // On a short track with its switch off the weight stays at 1 and the player's strength is
    // ignored.
    if (!(race.IsShortTrackRace() && !TuningSwitchAt(kShortTrackStrengthSwitch)))
        w = race.PlayerScales[ref == gPlayers[1] ? 1 : 0];
    float g = 0.0f, q = 0.0f;
    if (race.CatchUp != 0)
    {
        // Positive: this car is ahead. In the get-away the racers' distances
        // behind the leader measure it.
        const bool getAway = race.GameMode == RACE_MODE_GET_AWAY;
        // Progress counts in laps: 2.10 against 2.05 on a track of 4000 is 200 ahead. In the
        // get-away a reference gap of 120 and an own gap of 80 give 40 ahead.
        const float a = getAway ? other->Gap - Owner->Racing->Gap
                                : (Owner->Racing->Progress - other->Progress) * TheTrackPathManager.TrackLength;
        // Beyond the limit both terms stay 0 and the result is 1.0. The limit applies only ahead
        // of the player; a car far behind has a negative gap and still gets its terms.
        if (!(a > TuningFloatAt(kCatchUpGapLimit, 99999.0f)))
        {
            const int skill = bMax(GetSkill(), 0);
            int first = 0, second = 0;
            GetCatchUpGapGraphs(race, TheRace != nullptr ? TheRace->GetLapCount() : race.LapCount, &first, &second);
            const float g0 = GapGraphValue(first, a), g9 = GapGraphValue(second, a);
            // Skill runs from 0 to 9: with 0.06 and 0.12 from the graphs, skill 3 gives 0.08.
            g = g0 + (g9 - g0) * (float)skill / 9.0f;
            if (getAway && Owner->Racing->Position != 1) g *= kGetAwayGapWeight;
            const float ownSpeed = Owner->Body.speed;
            const float refSpeed = other->TheCar != nullptr ? other->TheCar->Body.speed : 0.0f;
            // A car slower than the reference gains a little and a faster one loses, less so as
            // the gap grows. At 40 against 50 and a gap of 10 the term is 0.05 / 2 = 0.025. The
            // clamp limits it to 0.05 either way.
            g += bClamp((ownSpeed - refSpeed) * -0.005f / (a * a * 0.01f + 1.0f), -0.05f, 0.05f);
            if (!(race.IsShortTrackRace() && !TuningSwitchAt(kShortTrackGapSwitch)))
            {
                const int p = Owner->Racing->Position, r = other->Position;
                // Cars in one race do not share a place, so the difference 0 needs no entry of its
                // own and the added 1 closes that hole: one place behind the reference gives 7,
                // two behind 6, one ahead 8. Differences past 8 either way use the end entries.
                const int i = bClamp(r - p + 7 + (r < p ? 1 : 0), 0, 15);
                const float q0 = TuningFloatAt(kPositionTableSkill0 + 4 * i, 0.0f);
                const float q9 = TuningFloatAt(kPositionTableSkill9 + 4 * i, 0.0f);
                q = q0 + (q9 - q0) * (float)skill / 9.0f;
            }
        }
    }
    // With w = 0.5, q = 0.04 and g = 0.08 the scale is 1.10.
    return w * q + 1.0f + g;
}

void RaceCarController::UpdateCatchUp()
{
    const RaceParameters &race = TheRaceParameters;
    // Owner->Racing is part of this test, and the branches below that read it are reached only
    // when the test holds.
    const bool on = CatchUpEnabled && !Owner->IsHuman() && Owner->PlayerOwner == nullptr && Owner->Racing != nullptr &&
                    !race.IsDragRace() && !race.IsDriftRace();
    float c;
    if (race.GameMode == RACE_MODE_FREE_ROAM)
        c = kFreeRoamCatchUp;
    else if (!on || (race.GameMode == RACE_MODE_GET_AWAY && Owner->Racing->Position == 1))
        c = 1.0f;
    else
    {
        const bool allowed = CurrentAction != nullptr && CurrentAction->CatchUpAllowed;
        const float age = GetWorldStampAge(CatchUpStamp);
        // Within the period the last scale is used again. A negative age means the stamp is later
        // than the clock, so the scale is computed afresh instead of being held until the clock
        // catches up.
        if (age >= 0.0f && age <= TuningFloatAt(kCatchUpPeriod, 0.0f))
            c = LastCatchUpScale;
        else
        {
            CatchUpStamp = gWorldTime.Ticks4000;
            // The reference is chosen anew at each computation. It stays null while the action
            // forbids catch-up or the race is younger than the skill's start time, and
            // ComputeCatchUp then returns 1.0.
            CatchUpReference = nullptr;
            const float raceTime = TheRace != nullptr ? (float)TheRace->RaceTime / 4000.0f : 0.0f;
            if (allowed && raceTime >= SkillField(GetSkill(), kCatchUpStartField, 0.0f))
                CatchUpReference = ChooseCatchUpReference();
            c = ComputeCatchUp(allowed);
            if (allowed && CatchUpReference != nullptr &&
                !(race.IsShortTrackRace() && !TuningSwitchAt(kShortTrackBoostSwitch)) && IsCatchUpBoostOn(race))
                c = BoostCatchUp(c);
            if (allowed && CatchUpReference != nullptr &&
                !(race.IsShortTrackRace() && !TuningSwitchAt(kShortTrackTimeSwitch)) && TheRace != nullptr)
            {
                // The share of the race done: a progress of 1.5 in 3 laps is 0.5. At least one lap
                // is assumed, to avoid dividing by zero.
                const float t = Owner->Racing->Progress / (float)bMax(TheRace->GetLapCount(), 1);
                const uint8_t *table = GetAITuningTable();
                if (table != nullptr)
                {
                    Graph curve((const GraphPoint *)(table + kRaceTimeCurve), 4);
                    // Only the part away from 1.0 is weighed: a scale of 1.2 with a curve value of
                    // 0.5 becomes 1.1. This comes after the boost, so the boost is weighed as
                    // well.
                    c = 1.0f + (c - 1.0f) * curve.GetValue(t);
                }
            }
        }
    }
    // The scale handed on is at least 1.0, while LastCatchUpScale keeps the value before that
    // limit.
    if (TheCarControllerLinks.SetCatchUpScale != nullptr) TheCarControllerLinks.SetCatchUpScale(Owner, bMax(c, 1.0f));
    LastCatchUpScale = c;
}

// Nitrous.

bool RaceCarController::NitrousRuleHolds()
{
    const CarState &b = Owner->Body;
    const float reserve = SkillField(GetSkill(), kNitrousReserveField, 0.0f);
    // The reserve matters only for a start. Once running, nitrous may go below it, or it would cut
    // out on reaching the reserve.
    if (!b.IsNitrousRunning() && (float)b.nitrousRemaining / 4000.0f < reserve) return false;
    if (b.wheelsOnGround < 4) return false;
    if (Owner->CarBody != nullptr && Owner->CarBody->CollisionCount > 0) return false;
    float slip = 0.0f;
    int grounded = 0;
    for (int i = 0; i < CAR_WHEELS; i++)
        if (b.wheelOnGround[i])
        {
            slip += bAbs(b.wheelSlip[i][0]);
            grounded++;
        }
    // The mean is taken over the wheels on the ground; the count is tested first so that it is not
    // divided by zero.
    if (grounded > 0 && slip / (float)grounded > kMaxWheelSlip) return false;
    // Gears count from 1 for first; the car state's from 2.
    const int gear = b.gear - 1;
    float first = 0.0f;
    GetAISkillField(bMax(GetSkill(), 0), kNitrousSwitchField, &first);
    // This skill field holds four separate bytes in the space of a float, so it is copied out as
    // bytes. Byte 0 is read here and byte 1 in WantsNitrous.
    uint8_t bytes[4];
    std::memcpy(bytes, &first, 4);
    // In a drag race a byte of 1 asks for second gear or higher; other races have second as the
    // fixed minimum.
    const int minimum = TheRaceParameters.IsDragRace() ? bytes[0] + 1 : 2;
    if (gear < minimum) return false;
    const float top = Owner->GetEngineValue(b.gear);
    // With a gear value of 7000 nitrous is refused above 6650 rpm. A value of 0 or less skips the
    // test.
    if (top > 0.0f && !(b.rpm <= kGearTopShare * top)) return false;
    return true;
}

// Outside drag races the skill's timing and the road ahead are tested before the car's state; in a
// drag race the car's state alone decides. StraightRoadStamp is updated on the way, and an early
// return leaves it as it was.
bool RaceCarController::WantsNitrous(DrivingInformation *info)
{
    Car *car = Owner;
    if (car->MoverKind == MOVER_KIND_BELT || car->Racing == nullptr) return false;
    const RaceParameters &race = TheRaceParameters;
    const CarState &b = car->Body;
    const int skill = GetSkill();
    if (!race.IsDragRace() && TheRace != nullptr)
    {
        const RacingCar *r = car->Racing;
        const bool finalLap = r->LapsCompleted + 1 == TheRace->GetLapCount();
        // The last quarter of the final lap: with 3 laps, two completed and more than 75 percent
        // of the track done. It lifts the limits on saving and waiting below.
        const bool lastLap = finalLap && r->TrackPercent > 75.0f;
        float sw = 0.0f;
        GetAISkillField(bMax(skill, 0), kNitrousSwitchField, &sw);
        uint8_t bytes[4];
        std::memcpy(bytes, &sw, 4);
        // With byte 1 set, more than 1.0 must remain (over 4000 units), except in that last
        // quarter or the get-away.
        if (bytes[1] != 0 && !((float)b.nitrousRemaining / 4000.0f > 1.0f || lastLap || race.GameMode == RACE_MODE_GET_AWAY))
            return false;
        if (b.IsNitrousRunning())
        {
            // One burst is cut off after its length: 2 s in the get-away, the skill's own value
            // elsewhere.
            const float l = race.GameMode == RACE_MODE_GET_AWAY ? 2.0f : SkillField(skill, kNitrousLengthField, 0.0f);
            if (GetWorldStampAge(NitrousStartStamp) >= l) return false;
        }
        else
        {
            const float m = lastLap ? 0.0f : SkillField(skill, finalLap ? kNitrousWaitFinalField : kNitrousWaitField, 0.0f);
            const float since = GetWorldStampAge(NitrousStopStamp);
            // A burst must be followed by the skill's wait. A negative age, from a stamp later
            // than the clock, does not block.
            if (since >= 0.0f && !(since > m)) return false;
        }
        // The road ahead is straight while the allowed speeds do not drop.
        const int line = info->Choice.Line < 0 ? 0 : info->Choice.Line;
        const int li = line <= 1 ? 0 : line - 1;
        const FuturePoints &points = info->Points;
        const NearbyCar *own = info->GetOwnEntry();
        const int from = own != nullptr ? own->FuturePointIndex : 0;
        bool straight = points.GetCount() > 0;
        float allowed = 0.0f;
        // One drop between neighbouring points from the car's own point to the end of the route is
        // enough to call the road not straight.
        for (int i = bMax(from, 0); i + 1 < points.GetCount() && straight; i++)
            straight = points.GetPoint(i + 1)->SpeedCaps[li] >= points.GetPoint(i)->SpeedCaps[li];
        if (points.GetPoint(from) != nullptr) allowed = points.GetPoint(from)->SpeedCaps[li];
        // A stamp of 0 means no straight is being timed. It is set on the first straight step
        // only, so its age is how long the road has stayed straight.
        if (!straight)
            StraightRoadStamp = 0;
        else if (StraightRoadStamp == 0)
            StraightRoadStamp = gWorldTime.Ticks4000;
        const float share = race.GameMode == RACE_MODE_GET_AWAY ? 1.0f : 0.8f;
        const bool lane = line >= 2 && line <= 5;
        // With an allowed speed of 50 the car counts as slow below 40, or below 50 in the
        // get-away.
        const bool slow = allowed > 0.0f && b.speed < share * allowed;
        const bool longStraight = StraightRoadStamp != 0 && GetWorldStampAge(StraightRoadStamp) > 1.0f;
        // One of the three reasons is enough: a line from 2 to 5, a slow car, or a road that has
        // been straight for more than 1 s.
        if (!lane && !slow && !longStraight) return false;
    }
    return NitrousRuleHolds();
}

void RaceCarController::OnNitrousStarted()
{
    // WantsNitrous measures the length of the burst from here, and MayStopNitrous its minimum.
    NitrousStartStamp = gWorldTime.Ticks4000;
}

void RaceCarController::OnNitrousStopped()
{
    // The wait before the next burst counts from this moment.
    NitrousStopStamp = gWorldTime.Ticks4000;
}

bool RaceCarController::MayStopNitrous()
{
    if (TheRaceParameters.IsDragRace()) return true;
    // Outside drag races a burst must first outlast the skill's value, which keeps nitrous from
    // being switched on and off in quick turns.
    return GetWorldStampAge(NitrousStartStamp) > SkillField(GetSkill(), kNitrousReserveField, 0.0f);
}
