/*
 * Makes drive targets straight from a car's state, without a driving choice. Four builders pass
 * the car's position, heading and a direction or motion to the target's own builders, with
 * LookAheadDistance setting the length. BuildRoadTarget instead adds route points one by one until
 * the target is full or the route ends, so the look-ahead distance does not limit it.
 */
#include "ai/actions/DriveTargets.h"

#include "ai/route/FuturePoints.h"
#include "control/CarController.h"
#include "control/DriveTarget.h"
#include "base/bMath.h"
#include "race/world/Car.h"

static const float kMinimumLookAhead = 125.0f;
// The road point the target starts at lies at least this far ahead of the car.
static const float kRoadPointTolerance = 0.1f;

float LookAheadDistance(Car *car)
{
    const float time = car->Controller != nullptr ? car->Controller->GetLookAheadTime() : 0.0f;
    // With a look-ahead time of 2.5 s the minimum holds up to 50 m/s.
    return bMax(time * car->Body.speed, kMinimumLookAhead);
}

void BuildCarTarget(DriveTarget *target, Car *car)
{
    BuildStraightTarget(target, LookAheadDistance(car), car->Body.velocity, car->Body.position, car->Body.heading);
}

void BuildHeadingTarget(DriveTarget *target, Car *car)
{
    // The zero velocity is deliberate: with no motion to follow, the target falls back on the
    // heading.
    BuildStraightTarget(target, LookAheadDistance(car), bVector3(0.0f, 0.0f, 0.0f), car->Body.position,
                        car->Body.heading);
}

void BuildOtherCarTarget(DriveTarget *target, Car *car)
{
    BuildStraightTarget(target, LookAheadDistance(car), car->GetForwardVector(), car->Body.position,
                        car->Body.heading);
}

void BuildMotionTarget(DriveTarget *target, Car *car)
{
    const CarState &body = car->Body;
    target->BuildFromMotion(LookAheadDistance(car), body.position, body.velocity, body.acceleration, body.heading);
}

// The car as a first point is tested against it: its position and its
// direction of motion (its forward vector while slower than 1 m/s).
static DriveTargetCar TargetCar(Car *car)
{
    const CarState &body = car->Body;
    return {body.position, body.speed >= 1.0f ? body.velocity : car->GetForwardVector()};
}

void BuildRoadTarget(DriveTarget *target, Car *car, const FuturePoints &points, float from, float to, float rate)
{
    // Emptied before the checks, so each early return leaves an empty target and not an old one.
    target->RestartEmpty();
    if (car == nullptr || points.GetCount() == 0) return;
    const int line = GetRouteLine(car);
    const int index = GetFutureLineIndex(line);
    const int start = points.FindNearest(car->Body.position, FUTURE_FIND_AHEAD, line, 0, kRoadPointTolerance);
    if (start < 0) return;
    const DriveTargetCar at = TargetCar(car);
    float lateral = from;
    for (int i = start; i < points.GetCount() && target->Count < DRIVE_TARGET_MAX_POINTS; i++)
    {
        const FuturePoint *p = points.GetPoint(i);
        const float step = rate * p->DistanceFromPrevious();
        // The step is cut at the goal, so the lateral cannot swing past it.
        lateral = lateral < to ? bMin(lateral + step, to) : bMax(lateral - step, to);
        const float left = index >= 0 ? p->LeftRooms[index] : 0.0f;
        const float right = index >= 0 ? p->RightRooms[index] : 0.0f;
        // The held value is carried to the next point, so after a narrow place the move resumes
        // from there at the same rate.
        lateral = bMin(bMax(lateral, left), right);
        const bVector3 position = FuturePoints::PositionOnLine(p, p->RouteDistance, lateral, line);
        target->AddPoint(position, (uint16_t)p->RoadIndex, (uint16_t)p->SegmentIndex, line, true, &at);
    }
}
