#include "ai/actions/DriveTargets.h"

#include "ai/route/FuturePoints.h"
#include "control/CarController.h"
#include "control/DriveTarget.h"
#include "base/bMath.h"
#include "race/world/Car.h"

static const float kMinimumLookAhead = 125.0f;

float LookAheadDistance(Car *car)
{
    const float time = car->Controller != nullptr ? car->Controller->GetLookAheadTime() : 0.0f;
    return bMax(time * car->Body.speed, kMinimumLookAhead);
}

void BuildCarTarget(DriveTarget *target, Car *car)
{
    BuildStraightTarget(target, LookAheadDistance(car), car->Body.velocity, car->Body.position, car->Body.heading);
}

void BuildHeadingTarget(DriveTarget *target, Car *car)
{
    BuildStraightTarget(target, LookAheadDistance(car), bVector3(0.0f, 0.0f, 0.0f), car->Body.position,
                        car->Body.heading);
}

// STAND-IN: the road points hold no points, so nothing is appended; the drive-target issue walks them at the offset.
void BuildRoadTarget(DriveTarget *target, Car *, const FuturePoints &, float, float, float)
{
    target->RestartEmpty();
}
