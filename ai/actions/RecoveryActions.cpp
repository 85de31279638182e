/*
 * Gives a car a path and a speed while it is stuck, hit, overturned, stopping or pulling over, and
 * decides when that state has ended. An action's Update fills the shared action fields (target,
 * speed, hold time, go), mostly by having BuildFromInfoChoice turn the driving choice in info into
 * a path. The end tests then look at the car itself: its contacts, its wheels, its heading or its
 * place on the road. The contact tests all walk GetCarContact until it gives null. What an action
 * must remember between updates, such as its start stamp or the hitter, goes through its
 * DoSnapshot.
 */
#include "ai/actions/RecoveryActions.h"

#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/RacingActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "control/CarController.h"
#include "control/CarDriver.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "physics/vehicle/CarSpecification.h"
#include "control/CarMover.h"
#include "race/world/Car.h"
#include "base/bAngle.h"
#include "ai/actions/ClearPath.h"
#include "ai/goals/AIGoal.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "cars/ride/DriverInfo.h"

#include <initializer_list>
#include "world/roads/RoadNetwork.h"

// A contact this old (seconds) counts as settled.
static const float kSettledContact = 0.4f;
// Get Unstuck waits this long after a placement.
static const float kUnstuckPlacementWait = 2.0f;
static const float kUnstuckSlowSpeed = 5.0f;
// cos 25 degrees: facing the recovery point.
static const float kFacingCosine = 0.9f;
// cos 70 degrees: heading against the road.
static const float kAgainstCosine = 0.342f;
// About cos 45 degrees, compared with the z of the body matrix's third axis: a car tilted by less
// than 45 degrees counts as upright.
static const float kUpright = 0.707f;
// Target speeds below 0 ask for reverse; a race car may back out faster than the others.
static const float kRaceCarReverse = -15.0f;
static const float kReverse = -6.0f;
static const float kAccidentWait = 5.0f;
static const float kHitSpeedFloor = 20.0f;
// Seconds after the go during which a car that was hit may still be slower than kHitSpeedFloor.
static const float kHitRaceGrace = 10.0f;
static const float kGravity = 9.8f;
static const float kPullOverReplan = 0.3f;
static const float kReplanHorizon = 3.0f;



// A null car, a car without a collision body and an n past the last contact all give null, so
// callers can loop from 0 until null without checks of their own. n must not be negative.
Collision *GetCarContact(const Car *car, int n)
{
    const CarCollisionBody *body = car != nullptr ? car->CarBody : nullptr;
    return body != nullptr && n < body->CollisionCount ? body->GetCollision(n) : nullptr;
}

// The other car of a car-to-car contact, null for any other contact.
static Car *OtherCar(const Collision *contact, const Car *car)
{
    if (!contact->IsCarToCar()) return nullptr;
    Car *a, *b;
    contact->GetCars(&a, &b);
    // The first car is also what comes back when car is neither of the two, so car must be one of
    // the pair.
    return a == car ? b : a;
}

// Whether a settled contact of a side class touches the car.
static bool HasSettledContact(const Car *car, int side)
{
    // Contacts younger than 0.4 s are passed over, so a brief bump does not count as something
    // that holds the car.
    for (int n = 0; Collision *c = GetCarContact(car, n); n++)
        if (GetWorldStampAge(c->CreatedTime) >= kSettledContact && ClassifyContact(c, car) == side) return true;
    return false;
}

// Projects the contact point, taken from the body's position, onto the car's long and cross axes
// and compares it with the local bounds.
int ClassifyContact(const Collision *contact, const Car *car)
{
    bVector3 min, max;
    car->GetLocalBounds(&min, &max);
    const bVector3 d = contact->LastPoint - car->Body.position;
    const float along = bDot(d, car->Body.matrix.v0.Vec3());
    const float across = bDot(d, car->Body.matrix.v1.Vec3());
    // With bounds from -2.0 to 2.0 the side range is -1.9 to 1.9: a point at 1.0 along and -0.9
    // across is CONTACT_SIDE_B, while one at 1.95 along is in front however far across it lies.
    // The 5 % cut at each end gives corner contacts to the front or rear.
    if (along >= 0.95f * min.x && along <= 0.95f * max.x) return across <= 0.0f ? CONTACT_SIDE_B : CONTACT_SIDE_A;
    return along > 0.0f ? CONTACT_IN_FRONT : CONTACT_BEHIND;
}

// A moving car is judged by where its sideways drift takes it, a car at 1.0 or slower by its place
// and the point 2 units before its nose. Whatever neither finds to be on the road can still be
// saved by the aim point when checkAim is set. A car without a segment counts as leaving.
int CheckRoadPosition(const Car *car, bool checkAim)
{
    const RoadSegment *segment = car->GetRoadSegment();
    if (segment == nullptr) return ROAD_POSITION_LEAVING;
    const CarController *controller = car->Controller;
    // Without a controller the car is taken to travel along the segment. The half-widths are
    // stored in 256ths, so 1280 means 5.0.
    const bool along = controller == nullptr || controller->TravelDirection != 0;
    // Seen in the direction of travel: the half-widths swap sides against the segment.
    const float left = (along ? segment->LeftHalfWidth : segment->RightHalfWidth) / 256.0f;
    const float right = (along ? segment->RightHalfWidth : segment->LeftHalfWidth) / 256.0f;
    // Turns the lateral offset around for a car travelling against the segment, so that larger
    // values lie toward its own right, matching left and right above.
    const float sign = along ? 1.0f : -1.0f;
    const bVector3 &p = car->Body.position;
    if (bAbs(car->Body.speed) > 1.0f)
    {
        const float now = sign * GetSegmentLateralOffset(segment, p, false);
        const float then = sign * GetSegmentLateralOffset(segment, p + car->Body.velocity * 0.1f, false);
        const float leftNow = now + left, leftThen = then + left;
        const float rightNow = right - now, rightThen = right - then;
        const float lateralSpeed = (then - now) / 0.1f;
        const float room = lateralSpeed > 0.0f ? rightNow : leftNow;
        float leave = 99999.0f;
        // Time until the edge it drifts toward: at offset 3 with a half-width of 5, drifting at
        // 1.5 gives 2 / 1.5 = 1.33 s and counts as on the road, drifting at 3 gives 0.67 s and
        // does not. A car already past an edge keeps 99999, so the two tests below decide for it:
        // it is on the road as long as it is moving back in.
        if (bAbs(lateralSpeed) > 0.001f && leftNow > 0.0f && rightNow > 0.0f) leave = room / bAbs(lateralSpeed);
        const bool leftOk = leftNow >= 0.0f || leftThen > leftNow;
        const bool rightOk = rightNow >= 0.0f || rightThen > rightNow;
        if (leave >= 1.0f && leftOk && rightOk) return ROAD_POSITION_ON;
        // A car about to leave while standing or rolling back is judged by its nose: 60 degrees
        // off the travel direction gives 0.5 and is still on the road, 80 degrees gives 0.17 and
        // is against it.
        if (car->Body.forwardSpeed <= 0.0f)
        {
            const bVector2 d = GetSegmentTravelDirection(segment, along);
            const bVector3 f = car->GetForwardVector();
            return f.x * d.x + f.y * d.y <= kAgainstCosine ? ROAD_POSITION_AGAINST : ROAD_POSITION_ON;
        }
    }
    else
    {
        // Too slow for a useful drift, so both the position and a point 2 units ahead along the
        // heading must lie between the edges. A car standing at the edge with its nose pointing
        // out is therefore leaving.
        float sine, cosine;
        bSinCos(car->Body.heading, &sine, &cosine);
        const bVector3 ahead = p + bVector3(cosine, sine, 0.0f) * 2.0f;
        bool inside = true;
        for (const bVector3 *q : {&p, &ahead})
        {
            const float l = sign * GetSegmentLateralOffset(segment, *q, false);
            if (l < -left || l > right) inside = false;
        }
        if (inside) return ROAD_POSITION_ON;
    }
    if (!checkAim) return ROAD_POSITION_LEAVING;
    CarDriver *driver = car->Driver;
    // The aim point holds just x and y; the car's own height fills in z for the test.
    const float *aim = driver != nullptr ? driver->GetAimPoint() : nullptr;
    if (aim != nullptr && IsAhead(bVector3(aim[0], aim[1], p.z), car, 0.5f)) return ROAD_POSITION_ON;
    return ROAD_POSITION_LEAVING;
}

// Measured to the segment's right edge whatever the travel direction: a half-width of 6, a car
// half-width of 1 and an offset of 2 leave 3. The result falls below 0 once the car's side is past
// the edge, and is 0 without a car or segment, which Pull over reads as being at the kerb.
float DistanceToRoadEdge(const DrivingInformation *info, const RoadSegment *segment)
{
    const Car *car = info != nullptr ? info->Owner : nullptr;
    if (car == nullptr || segment == nullptr) return 0.0f;
    return segment->RightHalfWidth / 256.0f - car->GetHalfWidth() -
           GetSegmentLateralOffset(segment, car->Body.position, false);
}

// The speed at which the two cars of a contact close on each other.
static float ImpactSpeed(const Car *a, const Car *b)
{
    // The whole velocity difference, not just the part along the line between the cars: 30 and 25
    // in the same direction give 5, head on they give 55.
    return bLength(a->Body.velocity - b->Body.velocity);
}

const NearbyCar *FindCarInContact(const DrivingInformation *info, float minimumImpactSpeed, bool racersOnly)
{
    const Car *car = info->Owner;
    const AICarController *controller = GetAIController(car);
    const NearbyCar *kept = nullptr;
    for (int n = 0; Collision *c = GetCarContact(car, n); n++)
    {
        Car *other = OtherCar(c, car);
        if (other == nullptr || ImpactSpeed(car, other) < minimumImpactSpeed) continue;
        // Touching the car that this one's goal is after does not count as a contact here.
        if (controller != nullptr && controller->IsGoalTarget(other)) continue;
        const NearbyCar *e = info->GetEntryOf(other);
        if (e == nullptr || (racersOnly && other->Racing == nullptr)) continue;
        if (kept == nullptr)
        {
            kept = e;
            continue;
        }
        const bool humanE = other->IsHuman();
        const Car *keptCar = kept->GetCar();
        const bool humanKept = keptCar != nullptr && keptCar->IsHuman();
        // When exactly one of the two cars is a human's it wins whatever the gaps are, so the
        // order of the contacts does not matter for this choice.
        if (humanE != humanKept)
        {
            if (humanE) kept = e;
            continue;
        }
        const float gapKept = info->GetGap(*kept), gapE = info->GetGap(*e);
        if ((gapKept < 0.0f && gapE > 0.0f) || gapE < gapKept) kept = e;
    }
    return kept;
}

// A negative time is stored as it is; HasMinimumReverseTime, not the stored value, tells whether
// there is a minimum.
AIActionGetUnstuck::AIActionGetUnstuck(int priority, float timeLimit, float minimumReverse)
    : AIAction(AI_ACTION_GET_UNSTUCK, priority, timeLimit), StartStamp(gWorldTime.Ticks4000),
      MinimumReverseTime(minimumReverse), HasMinimumReverseTime(minimumReverse >= 0.0f ? 1 : 0)
{
}

// The order of these calls is the layout of the block, and reading uses the same calls as writing,
// so moving or adding a field makes earlier snapshots unreadable. Some actions here put the
// AIAction block first, others last; keep each as it is.
void AIActionGetUnstuck::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionGetUnstuck");
    stream->Value32(&StartStamp);
    stream->Value32(&MinimumReverseTime);
    stream->Value8(&HasMinimumReverseTime);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

void FollowSpeed(AIAction *action, const NearbyCar &entry, const DrivingInformation *info, float less)
{
    const Avoidable *a = entry.GetAvoidable();
    // An avoidable without a velocity counts as standing still, which gives a target speed of 0.
    const float v = a != nullptr && a->Velocity != nullptr ? bLength(*a->Velocity) : 0.0f;
    // Kept at 0 or above so that a margin larger than the other car's speed never asks for
    // reverse: 20 less 5 gives 15, 3 less 5 gives 0.
    action->TargetSpeed = bMax(0.0f, v - less);
    const NearbyCar *own = info->GetOwnEntry();
    // Both half-lengths come off the gap, leaving the space between the two cars. 10 of room with
    // an Along of 4 is held for 2.5 s; an overlap gives a negative time, which the 0.1 s minimum
    // catches. An Along near 0 is not divided by.
    const float room = info->GetGap(entry) - (own != nullptr ? own->HalfLength : 0.0f) - entry.HalfLength;
    const float hold = bAbs(entry.Along) > 0.01f ? room / entry.Along : 99999.0f;
    action->HoldTime = bMax(hold, 0.1f);
}

// Air drag grows with speed and is added to the weight before the rolling factor applies. With
// drag 10, rolling 0.02, mass 1000 and speed 20 that is (200 + 9800) * 0.02 / 1000, so -0.2.
float GetCoastingDeceleration(const Car *car, float speed)
{
    if (car == nullptr) return 0.0f;
    const CarCoastingSpecification s = GetCoastingSpecification(car->Tuning);
    if (!(s.Mass > 0.0f)) return 0.0f;
    const float drag = (s.Drag[0] + s.Drag[1]) * 0.5f, rolling = (s.Rolling[0] + s.Rolling[1]) * 0.5f;
    return -(bAbs(speed) * drag + kGravity * s.Mass) * rolling / s.Mass;
}

void CoastSpeed(AIAction *action, const Car *car, float t)
{
    action->HoldTime = t;
    const float v = car != nullptr ? car->Body.speed : 0.0f;
    action->TargetSpeed = v + t * GetCoastingDeceleration(car, v);
}

void PlaceTrafficCarOnLane(Car *car)
{
    CarController *c = car != nullptr ? car->Controller : nullptr;
    RoadSegment *segment = c != nullptr ? c->CurrentSegment : nullptr;
    if (segment == nullptr) return;
    const int lane = c->GetLane();
    // A lane outside the table has no offset to look up, so the car goes to lateral 0.
    const float lateral = lane >= 0 && lane < ROAD_LANES ? segment->GetLaneOffset(lane) : 0.0f;
    AICarController *ai = GetAIController(car);
    const float speed = ai != nullptr ? ai->GetSpeedLimit() : 0.0f;
    car->PlaceOnRoad(segment->GetRoad(), segment, speed, false, c->TravelDirection != 0 ? 1 : -1, false, 0.0f,
                     lateral);
    car->SetMover(MOVER_KIND_TRAFFIC);
}

// The target is the recovery point, extended along the route, and a negative speed makes the car
// back up while its target lies there. Without a segment the target stays empty and true is still
// returned; ShouldAbandon ends the action in that case.
bool AIActionGetUnstuck::Update(DrivingInformation *info)
{
    Target.RestartEmpty();
    UseRouteSpeed = 0;
    ThirdValue = 0.0f;
    CatchUpAllowed = 0;
    Go = 1;
    Car *car = info->Owner;
    RoadSegment *segment = car != nullptr ? car->GetRoadSegment() : nullptr;
    if (segment == nullptr) return true;
    const bVector3 point = GetRecoveryPosition(info);
    const RaceParameters &race = TheRaceParameters;
    if (race.IsDriftRace() || race.IsSpecialRace()) Target.NearFirstPoint = 1;
    Target.AddPoint(point, segment->GetRoadId(), segment->GetIndexInRoad(), DRIVING_LINE_FIRST_LANE, false, nullptr);
    ExtendAlongRoute(&Target, info, 1.0f, DRIVING_LINE_FIRST_LANE, 0.0f, 0.15f);
    TargetSpeed = car->ControllerKind == CONTROLLER_KIND_RACE_CAR ? kRaceCarReverse : kReverse;
    return true;
}

void AIActionGetUnstuck::OnEnd(DrivingInformation *info)
{
    Car *car = info != nullptr ? info->Owner : nullptr;
    if (car != nullptr && car->Driver != nullptr) car->Driver->ResetInputs26();
    AIAction::OnEnd(info);
}

// The minimum reverse time has not passed since the start.
static bool StillReversing(const AIActionGetUnstuck *a)
{
    return a->HasMinimumReverseTime && GetWorldStampAge(a->StartStamp) < a->MinimumReverseTime;
}

bool AIActionGetUnstuck::IsComplete(DrivingInformation *info)
{
    const Car *car = info->Owner;
    if (car == nullptr || car->GetTimeSincePlacement() < kUnstuckPlacementWait || StillReversing(this)) return false;
    // A contact on side A keeps a slow car at it, while the same contact on side B makes
    // ShouldAbandon give up.
    if (HasSettledContact(car, CONTACT_SIDE_A) && car->Body.speed < kUnstuckSlowSpeed) return false;
    bVector3 to = GetRecoveryPosition(info) - car->Body.position;
    // Height is dropped from both directions so that a slope does not spoil the facing test. A
    // nose 20 degrees off the point gives 0.94 and is done, 30 degrees gives 0.87 and goes on.
    to.z = 0.0f;
    bVector3 f = car->GetForwardVector();
    f.z = 0.0f;
    bNormalize(&to, to);
    bNormalize(&f, f);
    return bDot(f, to) >= kFacingCosine;
}

bool AIActionGetUnstuck::ShouldAbandon(DrivingInformation *info)
{
    const Car *car = info->Owner;
    if (car == nullptr || car->GetRoadSegment() == nullptr || car->Body.wheelsOnGround <= 2) return true;
    // The checks above end the action even within the minimum reverse time, those below must wait
    // until it has passed.
    if (StillReversing(this)) return false;
    if (CheckRoadPosition(car, true) == ROAD_POSITION_AGAINST) return true;
    return HasSettledContact(car, CONTACT_SIDE_B) && car->Body.speed <= kUnstuckSlowSpeed + 0.001f;
}

AIActionIJustGotHit::AIActionIJustGotHit(int priority, float timeLimit, Avoidable *hitter)
    : AIAction(AI_ACTION_I_JUST_GOT_HIT, priority, timeLimit), Value(0)
{
    Hitter.Set(hitter);
}

void AIActionIJustGotHit::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionIJustGotHit");
    AIAction::DoSnapshot(stream);
    SnapshotSafePointer(stream, &Hitter);
    stream->Value32(&Value);
    stream->EndBlock();
}

// First moves the choice's offset away from the hitter, then builds the path from that choice,
// then picks a speed by where the hitter is. The offset must be written before
// BuildFromInfoChoice, which reads it. With the hitter gone from the table the offset returns to
// 0.
bool AIActionIJustGotHit::Update(DrivingInformation *info)
{
    ThirdValue = 0.0f;
    UseRouteSpeed = 0;
    Go = 1;
    Car *car = info->Owner;
    const NearbyCar *target = info->GetEntryOf(Hitter.Get());
    const NearbyCar *own = info->GetOwnEntry();
    const float ownLength = own != nullptr ? own->HalfLength : 0.0f;
    DrivingChoice &choice = info->Choice;
    bool targetBehind = false;
    float offset = 0.0f, rate = 0.25f;
    if (target != nullptr)
    {
        const int line = choice.Line < 0 ? DRIVING_LINE_RACING : choice.Line;
        const float l = target->GetLateral(line);
        const float wt = target->HalfWidth, wo = own != nullptr ? own->HalfWidth : 0.0f;
        const float o = choice.Offset;
        // Keeps 5 units clear beyond both half-widths, on the side away from the hitter, unless
        // the present offset is already farther out. With both half-widths 1, a hitter at 2 on the
        // positive side turns offset 0 into min(0, -5) = -5, while an offset of -8 stays.
        offset = info->GetRelativeLateral(*target, line) >= 0.0f ? bMin(o, l - wt - wo - 5.0f)
                                                                   : bMax(o, l + wt + wo + 5.0f);
        // With half-lengths of 2.4 each the limit is 2.8 - 4.8 = -2.0: a hitter at -3 is behind,
        // one at -1 is still beside. For a hitter behind, the car keeps its offset and uses the
        // lower rate.
        targetBehind = info->GetGap(*target) < 2.8f - (ownLength + target->HalfLength);
        if (targetBehind)
        {
            offset = o;
            rate = 0.05f;
        }
    }
    if (choice.Line != DRIVING_LINE_NONE)
    {
        choice.Offset = offset;
        choice.Rate = rate;
    }
    BuildFromInfoChoice(info);

    AICarController *c = GetAIController(car);
    const float cruise = c != nullptr ? c->GetSpeedLimit() : 0.0f;
    const RaceParameters &race = TheRaceParameters;
    const Avoidable *hitter = target != nullptr ? target->GetAvoidable() : nullptr;
    const bool ahead = target != nullptr && info->GetGap(*target) > 0.0f;
    // The order of the cases matters: drift and special races and a lost hitter take the route
    // speed before anything else, and a car about to leave the road behind its hitter coasts
    // rather than follows. Only then does it count whether a human did the hitting.
    if (race.IsDriftRace() || race.IsSpecialRace() || target == nullptr)
        UseRouteSpeed = 1;
    else if (CheckRoadPosition(car, false) == ROAD_POSITION_LEAVING && ahead)
        CoastSpeed(this, car, 0.2f);
    else if (hitter != nullptr && hitter->IsHumanCar() && car->GetDriverKind() != DRIVER_KIND_TRAFFIC)
    {
        // Follows a human's car that is ahead, drives at cruise speed when it is behind, and takes
        // the route speed when it is level.
        if (!targetBehind && ahead)
            FollowSpeed(this, *target, info, 0.0f);
        else if (targetBehind)
        {
            TargetSpeed = cruise;
            HoldTime = 0.0f;
        }
        else
            UseRouteSpeed = 1;
    }
    else
    {
        TargetSpeed = cruise;
        HoldTime = 0.0f;
    }
    // Following or coasting could leave the car crawling, so its speed is raised to 20, except
    // before the go and in the 10 s after it. A route speed is left alone.
    if (!UseRouteSpeed && TargetSpeed < kHitSpeedFloor)
    {
        const bool early = TheRace != nullptr && (!TheRace->GoTime.IsSet() ||
                                                  GetWorldStampAge(TheRace->GoTime.Ticks) <= kHitRaceGrace);
        if (!early) TargetSpeed = kHitSpeedFloor;
    }
    return true;
}

// Done when no racer touches the car; the one that does is the new hitter.
static bool HitterGone(DrivingInformation *info, SafePointer<Avoidable> *hitter)
{
    const NearbyCar *e = FindCarInContact(info, 0.0f, true);
    if (e == nullptr) return true;
    hitter->Set(e->GetAvoidable());
    return false;
}

bool AIActionIJustGotHit::IsComplete(DrivingInformation *info)
{
    return HitterGone(info, &Hitter);
}

AIActionIJustGotHitDragRace::AIActionIJustGotHitDragRace(int priority, float timeLimit, Avoidable *hitter)
    : AIAction(AI_ACTION_I_JUST_GOT_HIT_DRAG_RACE, priority, timeLimit)
{
    Hitter.Set(hitter);
}

void AIActionIJustGotHitDragRace::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionIJustGotHitDragRace");
    AIAction::DoSnapshot(stream);
    SnapshotSafePointer(stream, &Hitter);
    stream->EndBlock();
}

bool AIActionIJustGotHitDragRace::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

bool AIActionIJustGotHitDragRace::IsComplete(DrivingInformation *info)
{
    return HitterGone(info, &Hitter);
}

AIActionAccidentRecovery::AIActionAccidentRecovery(int priority, float timeLimit)
    : AIAction(AI_ACTION_ACCIDENT_RECOVERY, priority, timeLimit), StartStamp(gWorldTime.Ticks4000), ResetRequested(0)
{
}

void AIActionAccidentRecovery::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionAccidentRecovery");
    stream->Value32(&StartStamp);
    stream->Value8(&ResetRequested);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionAccidentRecovery::Update(DrivingInformation *info)
{
    BuildFromInfoChoice(info);
    TargetSpeed = 0.0f;
    HoldTime = 0.0f;
    ThirdValue = 0.0f;
    UseRouteSpeed = 0;
    Go = 0;
    // The flag keeps the reset to a single request and also makes IsComplete true. Without an
    // owner it stays clear, so the request is tried again.
    if (!ResetRequested && GetWorldStampAge(StartStamp) >= kAccidentWait && info->Owner != nullptr)
    {
        info->Owner->RequestReset();
        ResetRequested = 1;
    }
    return true;
}

bool AIActionAccidentRecovery::IsComplete(DrivingInformation *info)
{
    if (ResetRequested) return true;
    const Car *car = info->Owner;
    return car != nullptr && car->Body.wheelsOnGround == 4 && car->Body.matrix.v2.z > kUpright;
}

AIActionHitWallDragRace::AIActionHitWallDragRace(int priority, float timeLimit)
    : AIAction(AI_ACTION_HIT_WALL_DRAG_RACE, priority, timeLimit)
{
}

void AIActionHitWallDragRace::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionHitWallDragRace");
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionHitWallDragRace::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

bool AIActionHitWallDragRace::IsComplete(DrivingInformation *info)
{
    return !IsTouchingWall(info->Owner);
}

bool IsTouchingWall(const Car *car)
{
    // Contacts of any age count, unlike in HasSettledContact, so the drag-race wall action ends as
    // soon as the last wall contact is gone.
    for (int n = 0; Collision *c = GetCarContact(car, n); n++)
        if (c->IsWithWall()) return true;
    return false;
}

AIActionStopDriving::AIActionStopDriving(int priority, float timeLimit)
    : AIAction(AI_ACTION_STOP_DRIVING, priority, timeLimit), Value(0)
{
}

void AIActionStopDriving::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionStopDriving");
    stream->Value32(&Value);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

// Leaves Go at 1 with a target speed of 0, where Accident recovery sets Go to 0, and has no end
// test of its own here.
bool AIActionStopDriving::Update(DrivingInformation *info)
{
    BuildFromInfoChoice(info);
    TargetSpeed = 0.0f;
    HoldTime = 0.0f;
    ThirdValue = 0.0f;
    UseRouteSpeed = 0;
    Go = 1;
    CatchUpAllowed = 1;
    return true;
}

AIActionPullOver::AIActionPullOver(int priority, float timeLimit, float stopTime, const DrivingInformation *info)
    : AIAction(AI_ACTION_PULL_OVER, priority, timeLimit), StartStamp(gWorldTime.Ticks4000), ReplanStamp(0),
      Replanned(1), AwayFromKerb(0), StopTime(stopTime)
{
    const Car *car = info != nullptr ? info->Owner : nullptr;
    // A single limit of 2 sets the first state; Update then switches with two limits, so a car
    // that starts 3 from the edge still moves over.
    if (car != nullptr) AwayFromKerb = DistanceToRoadEdge(info, car->GetRoadSegment()) > 2.0f ? 1 : 0;
    Target.RestartEmpty();
}

void AIActionPullOver::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionPullOver");
    AIAction::DoSnapshot(stream);
    stream->Value32(&StartStamp);
    stream->Value32(&ReplanStamp);
    stream->Value8(&Replanned);
    stream->Value8(&AwayFromKerb);
    stream->Value32(&StopTime);
    stream->EndBlock();
}

bool AIActionPullOver::Update(DrivingInformation *info)
{
    Car *car = info->Owner;
    if (car == nullptr || car->Driver == nullptr) return false;
    // Between replans the car goes on along the path its driver already has; a replan below
    // replaces it.
    Target = car->Driver->Target;
    UseRouteSpeed = 0;
    Go = 1;
    ThirdValue = 0.0f;
    CatchUpAllowed = 0;
    float contact = 99999.0f;
    const float sinceReplan = GetWorldStampAge(ReplanStamp);
    // A negative age means the stamp lies ahead of the clock, and waiting for it to pass could
    // hold up the next replan for long.
    const bool replan = sinceReplan < 0.0f || sinceReplan > kPullOverReplan || Target.Count == 0;
    if (replan)
    {
        ReplanStamp = gWorldTime.Ticks4000;
        Replanned = 1;
        if (info->Choice.Line != DRIVING_LINE_NONE)
        {
            info->Choice.Offset = car->IsHuman() ? 0.0f : 99999.0f;
            info->Choice.Rate = 0.15f;
        }
        BuildFromInfoChoice(info);
        if (FindFirstContact(info, Target, kReplanHorizon, &contact) != nullptr && contact < 2.0f)
        {
            AICarController *c = GetAIController(car);
            const int mode = c != nullptr && c->Goal != nullptr ? c->Goal->GetRouteMode(car) : 0;
            SearchClearPath(mode, &info->Choice, &Target, info, kReplanHorizon, false, false);
        }
    }
    const float age = GetWorldStampAge(StartStamp);
    // With a stop time the car halts for good once that many seconds have passed, wherever it is;
    // with -999.0 it keeps looking for the kerb.
    if (StopTime == -999.0f || age < StopTime)
    {
        if (car->IsHuman())
            TargetSpeed = 0.0f, ThirdValue = 0.0f;
        else if (car->GetRoadSegment() == nullptr)
            CoastSpeed(this, car, 0.2f);
        else if (replan && contact > 15.0f)
        {
            AwayFromKerb = 1;
            TargetSpeed = 0.0f;
            ThirdValue = 0.0f;
        }
        else
        {
            const float e = DistanceToRoadEdge(info, car->GetRoadSegment());
            // Two limits keep the car from switching back and forth: from 5 out it moves at 14 and
            // still does at 3, stops at 1.9, and stays stopped if it is then at 3 again.
            if (e > 4.0f) AwayFromKerb = 1;
            if (e < 2.0f) AwayFromKerb = 0;
            TargetSpeed = AwayFromKerb ? 14.0f : 0.0f;
            ThirdValue = AwayFromKerb ? 2.0f : 0.0f;
        }
        // Any contact at all halts a car that is moving over. AwayFromKerb is untouched, so it can
        // go on once the contact has ended.
        if (TargetSpeed >= 0.5f && GetCarContact(car, 0) != nullptr) TargetSpeed = 0.0f, ThirdValue = 0.0f;
    }
    else
    {
        TargetSpeed = 0.0f;
        ThirdValue = 0.0f;
    }
    HoldTime = 0.2f;
    return true;
}

bool AIActionPullOver::IsComplete(DrivingInformation *info)
{
    return info->Owner != nullptr && info->Owner->ControllerKind == CONTROLLER_KIND_TRAFFIC;
}
