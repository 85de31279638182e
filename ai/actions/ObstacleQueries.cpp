/*
 * Turns positions, boxes and velocities into gaps, times and a passing side, keeping no state
 * between calls. The obstacle search walks the nearby table outward from the car's own entry and
 * measures each candidate twice, once from route distances and once from the boxes along the car's
 * heading; the sooner time and the shorter gap win. NO_OBSTACLE is a large number rather than a
 * flag, so taking a minimum with it works without a special case. The nearby table has to be
 * filled before the queries that read it.
 */
#include "ai/actions/ObstacleQueries.h"

#include "ai/actions/DrivingInformation.h"
#include "ai/route/FuturePoint.h"
#include "base/bAngle.h"
#include "base/bMath.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"

#include <initializer_list>

// How far ahead (seconds) the catch test looks.
static const float kCatchTime = 3.0f;

// A box's half-length (along x) and half-width (along y) from its corners.
static void HalfExtents(const bVector3 &min, const bVector3 &max, float *halfLength, float *halfWidth)
{
    *halfLength = (max.x - min.x) * 0.5f;
    *halfWidth = (max.y - min.y) * 0.5f;
}

// The time to close a gap is only asked of an avoidable in the corridor: one
// outside it has no gap to close.
void GapToAvoidable(const Avoidable *avoidable, const Car *car, float *gap, float *time)
{
    *gap = NO_OBSTACLE;
    *time = NO_OBSTACLE;
    if (avoidable == nullptr || car == nullptr || avoidable->Position == nullptr) return;
    bVector3 min, max;
    float otherLength, otherWidth, ownLength, ownWidth;
    avoidable->GetBounds(&min, &max);
    HalfExtents(min, max, &otherLength, &otherWidth);
    car->GetLocalBounds(&min, &max);
    HalfExtents(min, max, &ownLength, &ownWidth);

    const int heading = car->Body.heading;
    const int otherHeading = avoidable->Forward != nullptr ? bATan(avoidable->Forward->x, avoidable->Forward->y) : 0;
    const float c = bCos(otherHeading - heading);
    // The other box's half-extent across the corridor is blended by the squared cosine of the
    // heading difference: the same heading gives k = 1 and its half-width, a right angle gives k =
    // 0 and its half-length, 45 degrees the mean of both.
    const float k = c * c;
    float sine, cosine;
    bSinCos(heading, &sine, &cosine);
    const float dx = avoidable->Position->x - car->Body.position.x;
    const float dy = avoidable->Position->y - car->Body.position.y;
    // Centre to centre, f is the distance along this car's heading and s the distance sideways
    // from it; a negative f lies behind and leaves both results at NO_OBSTACLE.
    const float f = dx * cosine + dy * sine;
    const float s = dy * cosine - dx * sine;
    if (f >= 0.0f && (1.0f - k) * otherLength + k * otherWidth + ownWidth >= bAbs(s))
        *gap = bMax(0.0f, f - otherLength - ownLength);

    if (car->Body.speed > 0.1f && *gap < NO_OBSTACLE)
    {
        const bVector2 own(car->Body.velocity.x, car->Body.velocity.y);
        const bVector2 other = avoidable->Velocity != nullptr
                                   ? bVector2(avoidable->Velocity->x, avoidable->Velocity->y)
                                   : bVector2(0.0f, 0.0f);
        const float ownSquared = bDot2D(own, own);
        if (ownSquared > 0.0f)
        {
            // The relative velocity along this car's motion as a fraction of its own speed,
            // negative while the gap shrinks. At 30 m/s behind a car doing 20 m/s, u is -1/3 and
            // closing is 10 m/s, so a 40 m gap takes 4 s.
            const float u = bDot2D(other - own, own) / ownSquared;
            const float closing = bAbs(u) * bSqrt(ownSquared);
            if (u < 0.0f && closing > 0.001f) *time = *gap / closing;
        }
    }
}

Avoidable *FindObstacleAhead(int line, float lateral, float nearDistance, const DrivingInformation &info,
                             float *time, float *gap)
{
    *time = NO_OBSTACLE;
    *gap = NO_OBSTACLE;
    const NearbyCar *own = info.GetOwnEntry();
    if (own == nullptr || info.Owner == nullptr) return nullptr;
    const Car *car = info.Owner;
    const float w = own->HalfWidth, l = own->HalfLength, r = own->RouteDistance;
    // Entries before the own one run from the furthest ahead to the nearest, so counting down
    // meets the nearest first and the first match can be returned.
    for (int i = info.OwnIndex - 1; i >= 0; i--)
    {
        const NearbyCar &e = info.Nearby[i];
        if (e.RouteDistance < r) continue;
        // Half-widths of 1 m each accept a car up to 2.5 m to either side of the wanted lateral
        // position.
        if (bAbs(e.GetLateral(line) - lateral) > e.HalfWidth + 0.5f + w) continue;
        const float g = bMax(0.0f, e.RouteDistance - e.HalfLength - r - l);
        const float routeTime = e.Along < -0.01f ? g / bAbs(e.Along) : NO_OBSTACLE;
        Avoidable *a = e.GetAvoidable();
        float boxGap, boxTime;
        GapToAvoidable(a, car, &boxGap, &boxTime);
        const float t = bMin(routeTime, boxTime);
        const float d = bMin(g, boxGap);
        const bool close = g <= nearDistance || boxGap <= nearDistance ||
                           (car->Body.speed < 0.1f && (g <= 20.0f || boxGap <= 20.0f));
        // A time that differs from NO_OBSTACLE means one of the two measures found the gap
        // closing. A car further off that is not closing is passed over and the search goes on to
        // the next one ahead.
        if (close || bAbs(t - NO_OBSTACLE) > 0.001f)
        {
            *time = close ? 0.0f : t;
            *gap = d;
            return a;
        }
    }
    return nullptr;
}

// The time interval in which the projections of two boxes on one axis
// overlap.
static void AxisInterval(const MovingBox &a, const MovingBox &b, const bVector2 &axis, float *enter, float *leave)
{
    // The boxes overlap on the axis while |p + v * t| <= r. With p = 10, r = 4 and v = -2 the
    // bounds come out as 7 and 3, and the swap for negative v turns them into the interval 3 to 7.
    const float p = bDot2D(b.Centre - a.Centre, axis);
    const float v = bDot2D(b.Velocity - a.Velocity, axis);
    float r = 0.0f;
    for (const MovingBox *box : {&a, &b})
        for (int k = 0; k < 2; k++)
            r += box->HalfExtents[k] * bAbs(bDot2D(box->Axes[k], axis));
    if (bAbs(v) < 0.0001f)
    {
        *enter = bAbs(p) <= r ? -9999.0f : 9999.0f;
        *leave = 9999.0f;
        return;
    }
    float t0 = -(r + p) / v, t1 = (r - p) / v;
    if (v < 0.0f)
    {
        const float t = t0;
        t0 = t1;
        t1 = t;
    }
    *enter = t0;
    *leave = t1;
}

float BoxContactTime(const MovingBox &a, const MovingBox &b)
{
    const bVector2 *axes[4] = {&a.Axes[0], &a.Axes[1], &b.Axes[0], &b.Axes[1]};
    float enter = -bFLOAT_MAX, leave = bFLOAT_MAX;
    // Two boxes overlap only while their projections overlap on all four axes, so the latest entry
    // and the earliest exit bound the contact. An entry later than the exit means that at every
    // moment some axis separates them.
    for (const bVector2 *axis : axes)
    {
        float t0, t1;
        AxisInterval(a, b, *axis, &t0, &t1);
        enter = bMax(enter, t0);
        leave = bMin(leave, t1);
    }
    if (enter <= leave)
    {
        if (enter > 0.0f) return enter;
        if (enter < 0.0f && 0.0f < leave) return 0.0f;
    }
    return NO_OBSTACLE;
}

bool SegmentsIntersect(const bVector2 &a, const bVector2 &b, const bVector2 &c, const bVector2 &d, bVector2 *point)
{
    const bVector2 r = b - a, s = d - c, q = c - a;
    const float cross = r.x * s.y - r.y * s.x;
    if (bAbs(cross) < 0.001f)
    {
        *point = bVector2(0.0f, 0.0f);
        return false;
    }
    // t is the place of the crossing along a-b and u along c-d, both 0 to 1 inside the segments.
    // For (0,0)-(4,0) and (2,-1)-(2,1) cross is 8 and both are 0.5, giving (2,0). The point is
    // also written when the lines cross outside the segments.
    const float t = (q.x * s.y - q.y * s.x) / cross;
    const float u = (q.x * r.y - q.y * r.x) / cross;
    *point = a + r * t;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

float RelativeAcceleration(const Avoidable *target, const Car *car)
{
    if (target == nullptr || car == nullptr) return 0.0f;
    const bVector3 forward = car->GetForwardVector();
    const bool sameWay = target->Forward != nullptr && bDot(forward, *target->Forward) > 0.0f;
    const float own = car->GetForwardAcceleration();
    const float other = target->GetAccelerationAlongVelocity();
    // When the cars face apart, either one speeding up shrinks the gap, hence the negated sum: 2
    // and 1 give -3. A target without a forward vector is treated this way too.
    return sameWay ? other - own : -(own + other);
}

bool CanCatch(const Avoidable *target, const Car *car, float gap, float relativeSpeed)
{
    if (target == nullptr || car == nullptr) return false;
    // The target's acceleration less this car's: the harder this car
    // accelerates, the sooner it catches the target.
    const float k = RelativeAcceleration(target, car);
    // The gap after 3 s of constant acceleration, which must have turned negative. A gap of 20 m
    // at -6 m/s leaves 2 m and fails; with a relative acceleration of -1 it becomes -2.5 m and
    // succeeds.
    return gap + kCatchTime * (relativeSpeed + kCatchTime * 0.5f * k) < 0.0f;
}

int ChoosePassSide(int line, const NearbyCar &other, const DrivingInformation &info)
{
    const NearbyCar *own = info.GetOwnEntry();
    if (own == nullptr) return PASS_EITHER;
    const float d = other.GetLateral(line);
    const float g = own->GetLateral(line);
    const float h = info.Points.Curvature(line, own->FuturePointIndex, -1.0f);
    // Positive while more than 5 m remain between the two cars' ends; the room checks below change
    // the side only then.
    const float l = other.RouteDistance - own->RouteDistance - (own->HalfLength + 5.0f + other.HalfLength);
    const Car *car = info.Owner;
    int side;
    if (car != nullptr && car->GetDriverKind() == DRIVER_KIND_TRAFFIC && d < 5.0f)
        side = PASS_RIGHT;
    else if (bAbs(g) <= 1.0f && bAbs(d) <= 1.0f && info.GetGap(other) > 50.0f && bAbs(h) >= 0.12f)
        side = h > 0.0f ? PASS_RIGHT : PASS_LEFT;
    else if (bAbs(g - d) < 2.0f && l > 0.0f)
        side = PASS_EITHER;
    else
        side = d < g ? PASS_RIGHT : PASS_LEFT;

    // The lateral space a pass needs from the other car's centre. With half-widths of 1 m each it
    // is 7 m, so a car at lateral 1 needs the road to reach -6 on the left or 8 on the right.
    const float u = own->HalfWidth + other.HalfWidth + 5.0f;
    const FuturePoint *at = info.Points.GetPoint(other.FuturePointIndex);
    const int index = GetFutureLineIndex(line);
    const float left = at != nullptr && index >= 0 ? at->LeftRooms[index] : 0.0f;
    const float right = at != nullptr && index >= 0 ? at->RightRooms[index] : 0.0f;
    // The chosen side is swapped only when it lacks room and the opposite one has it. PASS_EITHER
    // narrows to the side that fits, and when neither fits the first choice stands.
    if ((side == PASS_LEFT || side == PASS_EITHER) && left > d - u)
    {
        if (right >= d + u && l > 0.0f) side = PASS_RIGHT;
    }
    else if ((side == PASS_RIGHT || side == PASS_EITHER) && right < d + u && d - u >= left && l > 0.0f)
        side = PASS_LEFT;
    return side;
}
