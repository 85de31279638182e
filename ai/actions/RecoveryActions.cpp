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
#include "race/world/Car.h"
#include "base/bAngle.h"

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
static const float kUpright = 0.707f;



// The n-th live contact of the car's collision body, null past the last.
static Collision *GetCarContact(const Car *car, int n)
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
    return a == car ? b : a;
}

// Whether a settled contact of a side class touches the car.
static bool HasSettledContact(const Car *car, int side)
{
    for (int n = 0; Collision *c = GetCarContact(car, n); n++)
        if (GetWorldStampAge(c->CreatedTime) >= kSettledContact && ClassifyContact(c, car) == side) return true;
    return false;
}

int ClassifyContact(const Collision *contact, const Car *car)
{
    bVector3 min, max;
    car->GetLocalBounds(&min, &max);
    const bVector3 d = contact->LastPoint - car->Body.position;
    const float along = bDot(d, car->Body.matrix.v0.Vec3());
    const float across = bDot(d, car->Body.matrix.v1.Vec3());
    if (along >= 0.95f * min.x && along <= 0.95f * max.x) return across <= 0.0f ? CONTACT_SIDE_B : CONTACT_SIDE_A;
    return along > 0.0f ? CONTACT_IN_FRONT : CONTACT_BEHIND;
}

int CheckRoadPosition(const Car *car, bool checkAim)
{
    const RoadSegment *segment = car->GetRoadSegment();
    if (segment == nullptr) return ROAD_POSITION_LEAVING;
    const CarController *controller = car->Controller;
    const bool along = controller == nullptr || controller->TravelDirection != 0;
    // Seen in the direction of travel: the half-widths swap sides against the segment.
    const float left = (along ? segment->LeftHalfWidth : segment->RightHalfWidth) / 256.0f;
    const float right = (along ? segment->RightHalfWidth : segment->LeftHalfWidth) / 256.0f;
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
        if (bAbs(lateralSpeed) > 0.001f && leftNow > 0.0f && rightNow > 0.0f) leave = room / bAbs(lateralSpeed);
        const bool leftOk = leftNow >= 0.0f || leftThen > leftNow;
        const bool rightOk = rightNow >= 0.0f || rightThen > rightNow;
        if (leave >= 1.0f && leftOk && rightOk) return ROAD_POSITION_ON;
        if (car->Body.forwardSpeed <= 0.0f)
        {
            const bVector2 d = GetSegmentTravelDirection(segment, along);
            const bVector3 f = car->GetForwardVector();
            return f.x * d.x + f.y * d.y <= kAgainstCosine ? ROAD_POSITION_AGAINST : ROAD_POSITION_ON;
        }
    }
    else
    {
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
    const float *aim = driver != nullptr ? driver->GetAimPoint() : nullptr;
    if (aim != nullptr && IsAhead(bVector3(aim[0], aim[1], p.z), car, 0.5f)) return ROAD_POSITION_ON;
    return ROAD_POSITION_LEAVING;
}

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

AIActionGetUnstuck::AIActionGetUnstuck(int priority, float timeLimit, float minimumReverse)
    : AIAction(AI_ACTION_GET_UNSTUCK, priority, timeLimit), StartStamp(gWorldTime.Ticks4000),
      MinimumReverseTime(minimumReverse), HasMinimumReverseTime(minimumReverse >= 0.0f ? 1 : 0)
{
}

void AIActionGetUnstuck::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIActionGetUnstuck");
    stream->Value32(&StartStamp);
    stream->Value32(&MinimumReverseTime);
    stream->Value8(&HasMinimumReverseTime);
    AIAction::DoSnapshot(stream);
    stream->EndBlock();
}

bool AIActionGetUnstuck::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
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
    if (HasSettledContact(car, CONTACT_SIDE_A) && car->Body.speed < kUnstuckSlowSpeed) return false;
    bVector3 to = GetRecoveryPosition(info) - car->Body.position;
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

bool AIActionIJustGotHit::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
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
    return BuildFromInfoChoice(info);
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
    for (int n = 0; Collision *c = GetCarContact(info->Owner, n); n++)
        if (c->IsWithWall()) return false;
    return true;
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

bool AIActionStopDriving::Update(DrivingInformation *info)
{
    return BuildFromInfoChoice(info);
}

AIActionPullOver::AIActionPullOver(int priority, float timeLimit, float stopTime, const DrivingInformation *info)
    : AIAction(AI_ACTION_PULL_OVER, priority, timeLimit), StartStamp(gWorldTime.Ticks4000), ReplanStamp(0),
      Replanned(1), AwayFromKerb(0), StopTime(stopTime)
{
    const Car *car = info != nullptr ? info->Owner : nullptr;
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
    return BuildFromInfoChoice(info);
}

bool AIActionPullOver::IsComplete(DrivingInformation *info)
{
    return info->Owner != nullptr && info->Owner->ControllerKind == CONTROLLER_KIND_TRAFFIC;
}
