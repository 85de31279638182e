/*
 * Decides how a car drives while racing, passing, blocking or holding a place beside another car.
 * An action's update usually adjusts the line, offset and rate in the shared DrivingInformation,
 * builds its drive target from them and then sets the speed and go values; the choice outlives the
 * update, so the next action starts from it. The search functions return a priority, or -1 for no
 * candidate, and the pass and block actions call them again in their completion tests to change
 * targets. Those tests therefore alter state and are not plain queries. Targets are looked up in
 * the nearby table on each use, because a car can drop out of it.
 */
#include "ai/actions/RacingActions.h"

#include "ai/AITuning.h"
#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "base/Graph.h"
#include "control/CarDriver.h"
#include "ai/controllers/AICarController.h"
#include "race/rules/RaceParameters.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/Race.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/TrackInfo.h"

#include <cstring>

// A pass keeps its target at least this long after a retarget.
static const float kPassSettleTime = 3.0f;
// A pass is done once this car leads its target by this much beyond both half-lengths.
static const float kPassLead = 10.0f;
// Used both when searching for a car to pass and while passing it, so that the two judge a pass
// over the same horizon.
static const float kPassHorizon = 3.0f;
// Passing and blocking wait this long after the start.
static const float kPassStartDelay = 5.0f;
// The tuning table's per-class entries: a 32-bit priority (the block's) and a switch byte.
static const int kClassEntries = 2356;
// The priority takes the first four bytes and the switch the fifth; the others are not read. Class
// 2 starts at 2356 + 16 = 2372.
static const int kClassEntrySize = 8;
static const int kDriverClasses = 3;


// Just Drive's way back to the racing line: tried once the nearest car
// ahead is this far away in time.
static const float kCentreClosing = 0.75f;
static const float kCentreHorizon = 3.0f;
static const float kOffsetRate = 0.15f;
// Drive at offset engages within 30 m of its place and lets go beyond 50 m.
static const float kEngage = 30.0f;
// The band between the two distances keeps the state as it was, so a car hovering around 30 m does
// not flip between following and free driving.
static const float kRelease = 50.0f;
static const float kMatchSpeed = 2.0f;
// The least speed asked of a racer while it is engaged, even beside a slower target.
static const float kRacerPursuitFloor = 26.821636f;   // 60 mph
// How far, sideways, the driver's current path may lie from the car and still be reused.
static const float kOffsetKeepBuilt = 1.5f;
// The Block rate by the seconds the blocked car needs to reach this one.
static const GraphPoint kBlockRatePoints[2] = {{2.0f, 0.15f}, {10.0f, 0.05f}};
static const Graph kBlockRate(kBlockRatePoints, 2);

// No hold, the third speed value 2.0, go and catch-up allowed.
static void SetPursuitCommand(AIAction *action)
{
    action->HoldTime = 0.0f;
    action->ThirdValue = 2.0f;
    action->Go = 1;
    action->CatchUpAllowed = 1;
}

void DecideNitrous(AIAction *action, DrivingInformation *info)
{
    // Cleared first so that an early return cannot leave an earlier request standing.
    action->NitrousRequested = 0;
    Car *car = info->Owner;
    if (car == nullptr || car->GetDriverKind() != DRIVER_KIND_RACER || car->Body.IsNitrousRunning()) return;
    AICarController *c = GetAIController(car);
    action->NitrousRequested = c != nullptr && c->WantsNitrous(info) ? 1 : 0;
}

// Whether two choices differ: another line, or offset or rate apart by more than 0.001.
static bool ChoicesDiffer(const DrivingChoice &a, const DrivingChoice &b)
{
    return a.Line != b.Line || bAbs(a.Offset - b.Offset) > 0.001f || bAbs(a.Rate - b.Rate) > 0.001f;
}

// Brings the car back to the centre of the racing line when nothing ahead is too near in time and
// the way is clear; otherwise it keeps driving the current choice. The drive-at-offset action also
// falls back on this while it is not engaged.
void JustDriveSteering(AIAction *action, DrivingInformation *info)
{
    const float rate = TheRaceParameters.IsSpecialRace() ? 0.2f : 0.05f;
    DrivingChoice centre;
    centre.Line = DRIVING_LINE_RACING;
    centre.Offset = 0.0f;
    centre.Rate = rate;
    float closing = 99999.0f;
    for (int i = 0; i < info->OwnIndex && i < info->NearbyCount; i++)
    {
        const NearbyCar &e = info->Nearby[i];
        if (!(bAbs(e.Along) > 0.1f)) continue;
        // Positive only for a car ahead that is being caught: a gap of 30 m with Along at -10
        // gives 3 s. Cars pulling away give a negative time and are ignored.
        const float t = -info->GetGap(e) / e.Along;
        if (t > 0.0f) closing = bMin(closing, t);
    }
    if (closing > kCentreClosing && ChoicesDiffer(info->Choice, centre))
    {
        DriveTarget tried;
        tried.Clear();
        Avoidable *obstacle = nullptr;
        float time = 0.0f;
        if (IsPathClear(centre, &tried, info, kCentreHorizon, &obstacle, &time))
        {
            info->Choice.Set(centre.Line, centre.Offset, centre.Rate);
            // The path check has already filled this target for the centred choice, so it is used
            // as it is instead of being built again.
            action->Target = tried;
            return;
        }
    }
    // A choice on another line is dropped even without a clear path, while an offset on the racing
    // line is held until the path back is clear.
    if (info->Choice.Line != DRIVING_LINE_RACING) info->Choice.Set(centre.Line, centre.Offset, centre.Rate);
    action->BuildFromInfoChoice(info);
}

bool TrackSkipsStartHold()
{
    // True lets the pass search go ahead without asking whether the racer is held at the start;
    // with no current track the hold test applies.
    return CurrentTrackInfo != nullptr && CurrentTrackInfo->TrackOption == 1;
}

// Stores a car pointer as its id, with -1 for none, and looks it up in the world again on reading.
// The pointer is replaced only if the four bytes were really consumed, so a short read leaves it
// unchanged.
void SnapshotActionCarRef(SnapshotStream *stream, Car **car)
{
    int32_t id = *car != nullptr ? (*car)->CarId : -1;
    const int before = stream->Position;
    stream->Value32(&id);
    if (stream->IsReading() && stream->Position == before + 4)
        *car = id >= 0 && TheWorld != nullptr ? TheWorld->FindCar(id) : nullptr;
}

// The same scheme for a safe pointer, with a one-byte id in a block of its own and 0 for an empty
// pointer.
void SnapshotSafePointer(SnapshotStream *stream, SafePointer<Avoidable> *pointer)
{
    stream->BeginBlock("SafePointer<Avoidable>");
    uint8_t id = pointer->Get() != nullptr ? (uint8_t)pointer->Get()->Id : 0;
    const int before = stream->Position;
    stream->Value8(&id);
    if (stream->IsReading() && stream->Position == before + 1) pointer->Set(Avoidable::GetById(id));
    stream->EndBlock();
}

int FindCarToPass(DrivingInformation *info, Avoidable **car, DrivingChoice *choice)
{
    *car = nullptr;
    Car *self = info->Owner;
    const NearbyCar *own = info->GetOwnEntry();
    if (self == nullptr || own == nullptr || TheRace == nullptr) return -1;
    if (!TrackSkipsStartHold() && IsRacerHeldAtStart(self)) return -1;
    if (!TheRace->GoTime.IsSet() || GetWorldStampAge(TheRace->GoTime.Ticks) < kPassStartDelay) return -1;
    // Runs from the furthest behind to the furthest ahead and overwrites earlier finds, so the
    // passable car furthest ahead wins, not the nearest.
    for (int i = info->NearbyCount - 1; i >= 0; i--)
    {
        const NearbyCar &e = info->Nearby[i];
        Avoidable *a = e.GetAvoidable();
        const float h = info->GetGap(e) - own->HalfLength - e.HalfLength;
        if (!(h > 0.0f) || a == nullptr || !a->IsOwnerRacing()) continue;
        // A car counts if it can be caught within the catch time, or if it is less than 10 m away
        // and gains less than 1 m/s, which covers following closely at equal speed.
        if (!CanCatch(a, self, h, e.Along) && !(h < 10.0f && e.Along < 1.0f)) continue;
        // Each candidate starts from a fresh copy, so a failed attempt affects neither the next
        // one nor the shared choice. The caller decides whether to adopt the result.
        DrivingChoice c = info->Choice;
        DriveTarget path;
        if (SetPassOffset(&c, &path, e, info, kPassHorizon))
        {
            *car = a;
            *choice = c;
        }
    }
    return *car != nullptr ? 100 : -1;
}

// The tuning entry of a driver class: the block priority and its switch.
static bool GetClassEntry(const Car *car, int32_t *priority, uint8_t *flag)
{
    const uint8_t *table = GetAITuningTable();
    const int c = car != nullptr && car->Info != nullptr ? car->Info->GetClass() : -1;
    if (table == nullptr || c < 0 || c >= kDriverClasses) return false;
    const uint8_t *entry = table + kClassEntries + kClassEntrySize * c;
    // Copied bytewise because the table is a plain byte array, which promises no alignment for a
    // 32-bit read.
    memcpy(priority, entry, 4);
    *flag = entry[4];
    return true;
}

int FindCarToBlock(DrivingInformation *info, Avoidable **car)
{
    *car = nullptr;
    Car *self = info->Owner;
    const NearbyCar *own = info->GetOwnEntry();
    if (self == nullptr || own == nullptr) return -1;
    // Only a car doing more than 80 % of its lane speed blocks; the floor of 0.1 keeps the
    // division valid when the lane speed is 0.
    if (!(self->Body.speed / bMax(self->GetLaneSpeed(), 0.1f) > 0.8f)) return -1;
    if (IsRacerHeldAtStart(self)) return -1;
    const NearbyCar *candidate = nullptr;
    // Entries after the own one lie behind, nearest first. Only the first racing car doing at
    // least 10 m/s is considered: if it fails a later test, no other is tried.
    for (int i = info->OwnIndex + 1; i < info->NearbyCount && candidate == nullptr; i++)
    {
        const Avoidable *a = info->Nearby[i].GetAvoidable();
        if (a != nullptr && a->IsOwnerRacing() && a->Velocity != nullptr && bLength(*a->Velocity) >= 10.0f)
            candidate = &info->Nearby[i];
    }
    if (candidate == nullptr) return -1;
    const FuturePoint *at = info->Points.GetPoint(candidate->FuturePointIndex);
    const float s = candidate->GetLateral(DRIVING_LINE_RACING);
    const float left = at != nullptr ? at->LeftRooms[0] : 0.0f;
    const float right = at != nullptr ? at->RightRooms[0] : 0.0f;
    // The candidate must be within the road's edges at its own route point. Without a point both
    // edges are 0 and either branch refuses.
    if (s > 0.0f ? !(s < right) : !(s > left)) return -1;
    int32_t priority = 0;
    uint8_t flag = 0;
    if (!GetClassEntry(self, &priority, &flag)) return -1;
    float g = info->GetGap(*candidate);
    // The gap is negative for a car behind, so adding the half-lengths turns a centre distance
    // into the space between the cars: -8 with 2.5 m each becomes -3.
    if (flag != 0) g += own->HalfLength + candidate->HalfLength;
    if (!(g < 0.0f)) return -1;
    const FuturePoint *first = info->Points.GetPoint(0);
    const float firstDistance = first != nullptr ? first->RouteDistance : 0.0f;
    if (!(candidate->RouteDistance > firstDistance) || !(g > -50.0f)) return -1;
    if (!(candidate->Along > -5.0f)) return -1;
    const Avoidable *a = candidate->GetAvoidable();
    const bool human = a->IsHumanCar();
    // A human gets a much longer warning time than other drivers. At 20 m behind and gaining 4 m/s
    // the time is 5 s, enough to block a human but not another racer. A human less than 35 m
    // behind is blocked even when not gaining.
    const bool soon = candidate->Along > 0.001f && bAbs(g / candidate->Along) <= (human ? 30.0f : 2.0f);
    if (!soon && !(human && g > -35.0f)) return -1;
    *car = candidate->GetAvoidable();
    return priority;
}

AIActionPass::AIActionPass(int priority, float timeLimit, Avoidable *target)
    : AIAction(AI_ACTION_PASS, priority, timeLimit), RetargetStamp(gWorldTime.Ticks4000)
{
    // This is the pass's own pointer to the car, which hides the drive target of the base class;
    // the path has to be written through AIAction::Target.
    Target.Set(target);
}

void AIActionPass::DoSnapshot(SnapshotStream *stream)
{
    // The order of the fields and the base block is the stored layout, shared by writing and
    // reading, so it cannot be changed on one side only.
    stream->BeginBlock("AIActionPass");
    stream->Value32(&RetargetStamp);
    SnapshotSafePointer(stream, &Target);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionPass::Update(DrivingInformation *info)
{
    const NearbyCar *target = info->GetEntryOf(Target.Get());
    if (target != nullptr && info->GetGap(*target) > 0.0f)
    {
        // Worked out on copies, so that when no pass offset is found the current choice is kept
        // and simply driven on.
        DrivingChoice c = info->Choice;
        DriveTarget path;
        path.Clear();
        if (SetPassOffset(&c, &path, *target, info, kPassHorizon))
        {
            info->Choice = c;
            AIAction::Target = path;
        }
        else
            BuildFromInfoChoice(info);
        // Nitrous is reconsidered only while the speeds are within 5 m/s of each other; otherwise
        // this update leaves the request as it was.
        if (bAbs(target->Along) <= 5.0f) DecideNitrous(this, info);
    }
    else
        BuildFromInfoChoice(info);
    UseRouteSpeed = 1;
    Go = 1;
    CatchUpAllowed = 1;
    return true;
}

bool AIActionPass::IsComplete(DrivingInformation *info)
{
    // The first entry is the furthest ahead. While that is the target there is nothing further on
    // to pass, and the search is skipped.
    const NearbyCar *first = info->NearbyCount > 0 ? &info->Nearby[0] : nullptr;
    if (first == nullptr || first->GetAvoidable() != Target.Get())
    {
        Avoidable *found;
        DrivingChoice choice;
        if (FindCarToPass(info, &found, &choice) >= 0 && found != Target.Get())
        {
            Target.Set(found);
            info->Choice = choice;
            // Restarting the stamp makes the check below return false, so a new target is kept for
            // the settle time before the pass can complete.
            RetargetStamp = gWorldTime.Ticks4000;
        }
    }
    if (GetWorldStampAge(RetargetStamp) < kPassSettleTime) return false;
    const NearbyCar *target = info->GetEntryOf(Target.Get());
    const NearbyCar *own = info->GetOwnEntry();
    if (target == nullptr) return true;
    // With half-lengths of 2.5 m the target must be more than 15 m behind, centre to centre,
    // before the pass is done.
    const float lead = (own != nullptr ? own->HalfLength : 0.0f) + target->HalfLength + kPassLead;
    return info->GetGap(*target) < -lead;
}

bool AIActionPass::ShouldAbandon(DrivingInformation *info)
{
    const NearbyCar *target = info->GetEntryOf(Target.Get());
    if (target == nullptr) return true;
    const float gap = info->GetGap(*target);
    // A target that is level or behind is left to the completion test, which ends the pass once
    // the lead is large enough.
    if (GetWorldStampAge(RetargetStamp) < kPassSettleTime || gap <= 0.0f) return false;
    // The gap here is centre to centre, without the half-lengths the search takes off, so catching
    // is judged more strictly. Even an uncatchable target is kept while it is within 10 m.
    if (CanCatch(Target.Get(), info->Owner, gap, target->Along)) return false;
    return gap > kPassLead;
}

AIActionDraft::AIActionDraft(int priority, float timeLimit) : AIAction(AI_ACTION_DRAFT, priority, timeLimit)
{
}

void AIActionDraft::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionDraft");
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

AIActionBlock::AIActionBlock(int priority, float timeLimit, Avoidable *target)
    : AIAction(AI_ACTION_BLOCK, priority, timeLimit)
{
    Target.Set(target);
}

void AIActionBlock::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionBlock");
    SnapshotSafePointer(stream, &Target);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionBlock::Update(DrivingInformation *info)
{
    static const float kRed[4] = {255.0f, 0.0f, 0.0f, 0.0f};
    Car *car = info->Owner;
    if (car != nullptr) car->SetDebugColour(kRed, true);
    const NearbyCar *target = info->GetEntryOf(Target.Get());
    if (target != nullptr)
    {
        const float gap = info->GetGap(*target);
        float rate = 0.15f;
        // The rate falls as the target needs longer to arrive: 20 m at 10 m/s is 2 s and gives
        // 0.15, 30 m at 3 m/s is 10 s and gives 0.05. Within 10 m, or at nearly equal speeds, the
        // quick rate stays.
        if (!(bAbs(gap) < 10.0f) && bAbs(target->Along) > 0.001f) rate = kBlockRate.GetValue(bAbs(gap / target->Along));
        if (info->Choice.Line != DRIVING_LINE_NONE)
        {
            // Taking the target's own lateral position on the current line moves this car into its
            // way. Without a line there is nothing to measure the offset from.
            info->Choice.Offset = target->GetLateral(info->Choice.Line);
            info->Choice.Rate = rate;
        }
    }
    BuildFromInfoChoice(info);
    AICarController *c = GetAIController(car);
    TargetSpeed = c != nullptr ? c->GetSpeedLimit() : 0.0f;
    UseRouteSpeed = 1;
    SetPursuitCommand(this);
    return true;
}

bool AIActionBlock::IsComplete(DrivingInformation *info)
{
    Avoidable *found;
    // Blocking lasts as long as the search still finds a car worth blocking, and moves to
    // whichever car it finds now.
    if (FindCarToBlock(info, &found) < 0) return true;
    if (found != Target.Get()) Target.Set(found);
    return false;
}

bool AIActionBlock::ShouldAbandon(DrivingInformation *info)
{
    const NearbyCar *target = info->GetEntryOf(Target.Get());
    const NearbyCar *own = info->GetOwnEntry();
    if (target == nullptr) return false;
    const float ownLength = own != nullptr ? own->HalfLength : 0.0f;
    // True once the two cars overlap lengthwise or the target is ahead: a gap of -4 with
    // half-lengths of 2.5 m gives 1, while -6 gives -1 and the block goes on. A target that left
    // the table is handled by the completion test.
    return info->GetGap(*target) + ownLength + target->HalfLength > 0.0f;
}

AIActionJustDrive::AIActionJustDrive(int priority, float timeLimit)
    : AIAction(AI_ACTION_JUST_DRIVE, priority, timeLimit), Value(0)
{
}

void AIActionJustDrive::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionJustDrive");
    AIAction::DoSnapshot(stream);
    // Here the extra value follows the base block, unlike in the other actions with fields of
    // their own.
    stream->Value32(&Value);
    stream->EndBlock();
}

bool AIActionJustDrive::Update(DrivingInformation *info)
{
    JustDriveSteering(this, info);
    DecideNitrous(this, info);
    UseRouteSpeed = 1;
    ThirdValue = 0.0f;
    Go = 1;
    CatchUpAllowed = 1;
    return true;
}

AIActionDriveAtOffset::AIActionDriveAtOffset(int priority, float timeLimit, Car *target, float along, float lateral)
    : AIAction(AI_ACTION_DRIVE_AT_OFFSET, priority, timeLimit), TargetCar(target), AlongOffset(along),
      LateralOffset(lateral), Engaged(0)
{
}

void AIActionDriveAtOffset::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionDriveAtOffset");
    SnapshotActionCarRef(stream, &TargetCar);
    stream->Value32(&AlongOffset);
    stream->Value32(&LateralOffset);
    stream->Value32(&Engaged);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

// Holds the choice at a lateral offset from the target car's place on the
// racing line; the driver's path is kept while the car lies near it.
static void FollowAtOffset(AIAction *action, DrivingInformation *info, const NearbyCar &target, float lateral)
{
    info->Choice.Set(DRIVING_LINE_RACING, target.GetLateral(DRIVING_LINE_RACING) + lateral, kOffsetRate);
    const NearbyCar *own = info->GetOwnEntry();
    Car *car = info->Owner;
    const float ownLateral = own != nullptr ? own->GetLateral(DRIVING_LINE_RACING) : 0.0f;
    if (car != nullptr && car->Driver != nullptr &&
        bAbs(LateralOfCurrentPoint(info->Points, &car->Driver->Target, DRIVING_LINE_RACING, car) - ownLateral) <
            kOffsetKeepBuilt)
    {
        action->Target = car->Driver->Target;
        // The copied path is restarted at the car with a reach of three quarters of its speed but
        // at least 30: 60 m/s gives 45, and below 40 m/s the minimum holds. The next call then
        // extends it with the new offset.
        RestartTarget(&action->Target, car, bMax(0.75f * car->Body.speed, 30.0f));
        ExtendAlongRoute(&action->Target, info, 1.0f, info->Choice.Line, info->Choice.Offset, info->Choice.Rate);
    }
    else
        action->BuildFromInfoChoice(info);
}

static float TargetSpeedOf(const Avoidable *a)
{
    return a != nullptr && a->Velocity != nullptr ? bLength(*a->Velocity) : 0.0f;
}

bool AIActionDriveAtOffset::Update(DrivingInformation *info)
{
    const NearbyCar *target = info->GetEntryOf(TargetCar);
    if (target == nullptr)
        Engaged = 0;
    else
    {
        // The distance still to go to the wanted place, which lies AlongOffset ahead of the
        // target. With the target 25 m ahead and an offset of 10 it is 35 m: too far to engage,
        // but near enough to stay engaged.
        const float d = bAbs(info->GetGap(*target) + AlongOffset);
        if (d < kEngage) Engaged = 1;
        if (d > kRelease) Engaged = 0;
    }
    Car *car = info->Owner;
    // Engaged is cleared above whenever the target has no entry, so the pointer can be
    // dereferenced here.
    if (Engaged)
    {
        FollowAtOffset(this, info, *target, LateralOffset);
        const float d = info->GetGap(*target) + AlongOffset;
        const float v = TargetSpeedOf(target->GetAvoidable());
        // Within 2 m of its place the car matches the target's speed; otherwise it goes 2 m/s
        // faster or slower to drift into place. At a target speed of 20 m/s and 10 m short it asks
        // for 22, which the floor below raises for a racer.
        float speed = bAbs(d) < 2.0f ? v : (d > 0.0f ? v + kMatchSpeed : v - kMatchSpeed);
        speed = bMax(speed, 0.0f);
        if (car != nullptr && car->GetDriverKind() == DRIVER_KIND_RACER) speed = bMax(speed, kRacerPursuitFloor);
        TargetSpeed = speed;
        UseRouteSpeed = 0;
    }
    else
    {
        JustDriveSteering(this, info);
        AICarController *c = GetAIController(car);
        TargetSpeed = c != nullptr ? c->GetSpeedLimit() : 0.0f;
        UseRouteSpeed = 1;
    }
    SetPursuitCommand(this);
    return true;
}

AIActionRollingRoadblock::AIActionRollingRoadblock(int priority, float timeLimit, Car *target, float lateral,
                                                   float margin)
    : AIAction(AI_ACTION_ROLLING_ROADBLOCK, priority, timeLimit), TargetCar(target), LateralOffset(lateral),
      SpeedMargin(margin)
{
}

void AIActionRollingRoadblock::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionRollingRoadblock");
    SnapshotActionCarRef(stream, &TargetCar);
    stream->Value32(&LateralOffset);
    stream->Value32(&SpeedMargin);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionRollingRoadblock::Update(DrivingInformation *info)
{
    const NearbyCar *target = info->GetEntryOf(TargetCar);
    if (target != nullptr)
    {
        FollowAtOffset(this, info, *target, LateralOffset);
        // Driving slower than the target by the margin lets the target close up from behind: 20
        // m/s less a margin of 5 asks for 15. A margin above the target's speed asks for a stop.
        TargetSpeed = bMax(0.0f, TargetSpeedOf(target->GetAvoidable()) - SpeedMargin);
        UseRouteSpeed = 0;
    }
    else
    {
        BuildFromInfoChoice(info);
        // Without a target the route speed is used and TargetSpeed keeps its last value.
        UseRouteSpeed = 1;
    }
    SetPursuitCommand(this);
    return true;
}

AIActionRollingStart::AIActionRollingStart(int priority, float timeLimit)
    : AIAction(AI_ACTION_ROLLING_START, priority, timeLimit), HeldOffset(0.0f), OffsetTaken(0)
{
}

void AIActionRollingStart::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionRollingStart");
    stream->Value32(&HeldOffset);
    // Saved so that a restored action does not take its offset a second time.
    stream->Value8(&OffsetTaken);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionRollingStart::Update(DrivingInformation *info)
{
    // The offset is taken on the first update only; later updates drive the stored choice instead
    // of following the car's own drift.
    if (!OffsetTaken)
    {
        const NearbyCar *own = info->GetOwnEntry();
        // Read before the choice is replaced, since it is measured on the line chosen until now.
        HeldOffset = own != nullptr ? own->GetLateral(info->Choice.Line) : 0.0f;
        OffsetTaken = 1;
        info->Choice.Set(DRIVING_LINE_FIRST_LANE, HeldOffset, kOffsetRate);
    }
    BuildFromInfoChoice(info);
    // Far above any speed a car reaches, so with the route speed switched off this action sets no
    // practical limit.
    TargetSpeed = 1000000000.0f;
    UseRouteSpeed = 0;
    SetPursuitCommand(this);
    return true;
}
