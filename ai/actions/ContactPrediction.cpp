#include "ai/actions/ContactPrediction.h"

#include "ai/actions/AIAction.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/controllers/AICarController.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "control/CarDriver.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"
#include "race/world/WorldModel.h"

#include <initializer_list>

// A car braking harder than this keeps its own path rather than its motion's.
static const float kHardBraking = -0.25f;
static const float kSlowestSpeed = 0.001f;
// Below this speed a box is not enlarged.
static const float kScaledSpeed = 2.0f;
// An avoidable that moves on its own is given a margin around its box.
static const float kFreeAvoidableScale = 1.3f;
static const float kNoLength = 0.001f;
static const float kForever = 1.0e30f;

ContactBox::~ContactBox()
{
    if (Shown != nullptr) WorldModel::Destroy(Shown);
}

namespace
{

// One car as the march sees it: its path, its boxes, its speed and where it
// is on its current leg.
struct Marcher
{
    DriveTarget Path;
    ContactBox Boxes[DRIVE_TARGET_MAX_POINTS];
    int BoxCount = 0;
    int Leg = 0;
    float Along = 0.0f;
    float Speed = 0.0f;
    float Acceleration = 0.0f;
    float Scale = 1.0f;

    bVector2 Position() const
    {
        const ContactBox &b = Boxes[Leg];
        return bVector2(b.Start[0] + b.Direction[0] * Along, b.Start[1] + b.Direction[1] * Along);
    }
    // A body with no path ahead (its one leg has no length) stays where it
    // stands for the rest of the march.
    float TimeToLegEnd() const
    {
        const ContactBox &b = Boxes[Leg];
        if (Leg == BoxCount - 1 && b.Length <= kNoLength) return kForever;
        return (b.Length - Along) / Speed;
    }
    MovingBox Box() const
    {
        const ContactBox &b = Boxes[Leg];
        MovingBox m;
        m.Centre = Position();
        m.Axes[0] = bVector2(b.Direction[0], b.Direction[1]);
        m.Axes[1] = bVector2(-b.Direction[1], b.Direction[0]);
        m.HalfExtents[0] = b.HalfExtents[0];
        m.HalfExtents[1] = b.HalfExtents[1];
        m.Velocity = m.Axes[0] * Speed;
        return m;
    }
};

// The avoidable's path from its motion over its look-ahead distance.
void BuildMotionPath(DriveTarget *path, const Avoidable *a)
{
    path->Clear();
    if (a->Position == nullptr) return;
    const bVector3 zero(0.0f, 0.0f, 0.0f);
    const bVector3 velocity = a->Velocity != nullptr ? *a->Velocity : zero;
    const bVector3 acceleration = a->Acceleration != nullptr ? *a->Acceleration : zero;
    const int heading = a->Forward != nullptr ? bATan(a->Forward->x, a->Forward->y) : 0;
    path->BuildFromMotion(a->GetRadius(), *a->Position, velocity, acceleration, heading);
}

// Whether the car's controller lets a reversing car keep its path: only an
// action other than none, Get Unstuck and Accident recovery does.
bool KeepsPathReversing(const Car *car)
{
    const AICarController *c = GetAIController(car);
    const AIAction *action = c != nullptr ? c->CurrentAction : nullptr;
    return action != nullptr && action->Type != AI_ACTION_GET_UNSTUCK && action->Type != AI_ACTION_ACCIDENT_RECOVERY;
}

// The boxes of the path from the car's position on: the first leg runs from
// the position to the path's current point, every other from one point to
// the next.
void BuildBoxes(Marcher *m, const bVector3 &position, const bVector3 &velocity, const bVector3 &min,
                const bVector3 &max)
{
    m->BoxCount = 0;
    m->Leg = 0;
    m->Along = 0.0f;
    if (m->Path.Count <= 0) return;
    const int first = m->Path.FindCurrentPoint(position, velocity);
    bVector3 from = position;
    for (int i = first; i < m->Path.Count && m->BoxCount < DRIVE_TARGET_MAX_POINTS; i++)
    {
        const bVector3 &to = m->Path.Points[i];
        ContactBox &b = m->Boxes[m->BoxCount++];
        b.Start[0] = from.x;
        b.Start[1] = from.y;
        const bVector2 d = bVector2(to.x - from.x, to.y - from.y);
        b.Length = bLength2D(d);
        const bVector2 unit = d.Normalize();
        b.Direction[0] = unit.x;
        b.Direction[1] = unit.y;
        b.HalfExtents[0] = (max.x - min.x) * 0.5f * m->Scale;
        b.HalfExtents[1] = (max.y - min.y) * 0.5f * m->Scale;
        b.HalfExtents[2] = (max.z - min.z) * 0.5f * m->Scale;
        from = to;
    }
}

} // namespace

bool PredictContactTime(const DriveTarget &ownTarget, const Avoidable *other, float timeLimit,
                        const DrivingInformation &info, float *time)
{
    float result = NO_OBSTACLE;
    *time = result;
    const Car *car = info.Owner;
    if (car == nullptr || other == nullptr || other->Position == nullptr) return false;
    const Avoidable *own = car->AvoidableRecord;
    const bool ownIsTraffic = car->GetDriverKind() == DRIVER_KIND_TRAFFIC;
    const bool otherIsFree = other->Owner == nullptr;

    Marcher a, b;
    // 1. The paths.
    a.Path = ownTarget;
    const DriveTarget *otherTarget = other->GetOwnerDriveTarget();
    if (otherTarget != nullptr)
        b.Path = *otherTarget;
    else
        b.Path.Clear();
    if (ownIsTraffic && own != nullptr && own->GetAccelerationAlongVelocity() > kHardBraking)
        BuildMotionPath(&a.Path, own);
    // A car with no target of its own goes the way its motion takes it.
    if (otherTarget == nullptr || otherTarget->Count <= 0 ||
        (otherIsFree && other->GetAccelerationAlongVelocity() > kHardBraking))
        BuildMotionPath(&b.Path, other);

    // 2. The boxes' scales.
    a.Scale = 1.0f;
    b.Scale = otherIsFree && !ownIsTraffic ? kFreeAvoidableScale : 1.0f;

    // 3. The speeds; a reversing car follows its motion at its absolute speed.
    a.Speed = car->Body.speed;
    a.Acceleration = own != nullptr ? own->GetAccelerationAlongVelocity() : 0.0f;
    const bVector3 zero(0.0f, 0.0f, 0.0f);
    const bVector3 otherVelocity = other->Velocity != nullptr ? *other->Velocity : zero;
    b.Speed = bLength(otherVelocity);
    b.Acceleration = other->GetAccelerationAlongVelocity();
    const bool ownReversing = car->Body.forwardSpeed < 0.0f;
    if (ownReversing && (!KeepsPathReversing(car) || a.Path.Count <= 0))
    {
        if (own != nullptr) BuildMotionPath(&a.Path, own);
        a.Speed = bAbs(a.Speed);
    }
    const bool otherReversing = other->Forward != nullptr && bDot(otherVelocity, *other->Forward) < 0.0f;
    if (otherReversing && (!KeepsPathReversing(other->Owner) || b.Path.Count <= 0))
    {
        BuildMotionPath(&b.Path, other);
        b.Speed = bAbs(b.Speed);
    }
    for (Marcher *m : {&a, &b})
    {
        if (m->Speed < kSlowestSpeed) m->Speed = kSlowestSpeed;
        if (m->Speed < kScaledSpeed) m->Scale = 1.0f;
    }

    // 4. The boxes.
    bVector3 min, max;
    car->GetLocalBounds(&min, &max);
    BuildBoxes(&a, car->Body.position, car->Body.velocity, min, max);
    other->GetBounds(&min, &max);
    BuildBoxes(&b, *other->Position, otherVelocity, min, max);

    // 5. The march.
    float t = 0.0f;
    while (a.Leg < a.BoxCount && b.Leg < b.BoxCount && t <= timeLimit)
    {
        const float ta = a.TimeToLegEnd(), tb = b.TimeToLegEnd();
        const bool standing = bMin(ta, tb) >= kForever;
        const float step = standing ? timeLimit - t : bMin(ta, tb);
        const float contact = BoxContactTime(a.Box(), b.Box());
        if (contact >= 0.0f && contact <= step)
        {
            result = t + contact;
            break;
        }
        if (standing) break;
        for (Marcher *m : {&a, &b})
        {
            m->Along += m->Speed * step;
            m->Speed = bMax(kSlowestSpeed, m->Speed + step * m->Acceleration);
        }
        Marcher &ended = ta <= tb ? a : b;
        ended.Leg++;
        ended.Along = 0.0f;
        t += step;
    }
    // 6.
    *time = result;
    return result < timeLimit && result != NO_OBSTACLE;
}
