#pragma once
// The drive targets the controllers build for their drivers: straight ahead
// along a car's motion or another car's, along the path of its motion, or
// along the road points at an offset.
class Car;
class FuturePoints;
struct DriveTarget;

// max(the controller's look-ahead time x the car's speed, 125 m).
float LookAheadDistance(Car *car);
// A straight target over the look-ahead distance along the car's velocity
// (its heading when slower than 1 m/s).
void BuildCarTarget(DriveTarget *target, Car *car);
// A straight target over the look-ahead distance along the car's heading.
void BuildHeadingTarget(DriveTarget *target, Car *car);
// Another car's straight target: over its own look-ahead distance along its
// forward vector, from its position.
void BuildOtherCarTarget(DriveTarget *target, Car *car);
// The path the car's motion takes over its look-ahead distance, from its
// position, velocity and acceleration (DriveTarget::BuildFromMotion).
void BuildMotionTarget(DriveTarget *target, Car *car);
// The target along the road points from the first point ahead of the car on:
// the lateral offset from the car's line moves from `from` toward `to` by at
// most rate x each point's spacing, held within the line's room there.
void BuildRoadTarget(DriveTarget *target, Car *car, const FuturePoints &points, float from, float to, float rate);
