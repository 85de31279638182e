#pragma once
// How far ahead, and how soon, a car reaches an obstacle: the gap and time
// to one avoidable along the car's heading, the first obstacle in the car's
// corridor among the nearby cars of its driving information, the contact time
// of two moving boxes, the crossing of two segments, and the side on which to
// pass a car ahead. Distances in metres, times in seconds; NO_OBSTACLE stands
// for none.
#include "base/bVector.h"

class Avoidable;
class Car;
class DrivingInformation;
struct NearbyCar;

static const float NO_OBSTACLE = 99999.0f;

// A box on the ground plane moving at a constant velocity: its centre, two
// unit axes, the half-extent along each and its velocity.
struct MovingBox
{
    bVector2 Centre;
    bVector2 Axes[2];
    float HalfExtents[2];
    bVector2 Velocity;
};

enum PassSide
{
    PASS_EITHER = 1,
    PASS_LEFT = 2,
    PASS_RIGHT = 3,
};

// The gap from the car's nose to the avoidable when it lies ahead within the
// car's corridor (NO_OBSTACLE otherwise), and the time to close it at the
// speed the car gains on it along its own motion (NO_OBSTACLE when it does
// not, or when nothing lies in the corridor).
void GapToAvoidable(const Avoidable *avoidable, const Car *car, float *gap, float *time);
// The nearest car ahead in the corridor of a line around a lateral offset,
// with its time and gap: one within the near distance (or within 20 m of a
// car that has almost stopped) is taken with time 0, another when it is
// closing. Null with NO_OBSTACLE each when none.
Avoidable *FindObstacleAhead(int line, float lateral, float nearDistance, const DrivingInformation &info,
                             float *time, float *gap);
// When two moving boxes first touch: the time they start to overlap, 0 when
// they overlap now and are to part, NO_OBSTACLE when they never meet.
float BoxContactTime(const MovingBox &a, const MovingBox &b);
// Whether segment a-b meets segment c-d; the meeting point on a-b (0, 0 for
// parallel segments, which never meet).
bool SegmentsIntersect(const bVector2 &a, const bVector2 &b, const bVector2 &c, const bVector2 &d, bVector2 *point);
// The target's acceleration along its motion less this car's forward one
// when they face the same way; both negated and summed when they face apart.
float RelativeAcceleration(const Avoidable *target, const Car *car);
// Whether the car, closing on a target at the gap and relative speed
// (negative while closing), reaches it within 3 s, its acceleration against
// the target's counted in.
bool CanCatch(const Avoidable *target, const Car *car, float gap, float relativeSpeed);
// The side on which to pass a car ahead on the line.
int ChoosePassSide(int line, const NearbyCar &other, const DrivingInformation &info);
