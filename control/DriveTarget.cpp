/*
 * Holds the line of points a car is to follow, with each point's road, segment and lane code in
 * parallel arrays under the same index. A path is built by emptying the target and adding points
 * one at a time, and is then asked for the current point, a point some distance ahead or the
 * sideways offset. Length follows the points as they are added or dropped. The current point is
 * cached for one world tick, so code that adds, moves or drops points must also forget that cache.
 */
#include "control/DriveTarget.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/LookupTable.h"
#include "base/bMath.h"

#include <cstring>

// A point counts as ahead only beyond this distance.
static const float kCurrentPointMinimumDistance = 0.0f;

void DriveTarget::Clear()
{
    // Zero is the empty state: no points are in use, and a NextPointTime of 0 marks the cache as
    // unset.
    memset(this, 0, sizeof(*this));
}

void DriveTarget::RestartEmpty()
{
    // The old points stay in the arrays, but a Count of 0 puts them out of use.
    Count = 0;
    Length = 0.0f;
    ClearedTime = gWorldTime.Ticks4000;
    FromChoice = 0;
    RestartFlag = 0;
    NearFirstPoint = 0;
    NextPoint = 0;
    NextPointTime = 0;
    CachedValue = 0.0f;
}

// Ahead means less than 90 degrees off the car's direction, seen from above. A point exactly
// abreast gives 0 and does not count.
static bool IsAheadOf(const DriveTargetCar &car, const bVector3 &point)
{
    bVector2 to(point.x - car.Position.x, point.y - car.Position.y);
    bVector2 direction(car.Direction.x, car.Direction.y);
    bNormalize2D(&to, to);
    bNormalize2D(&direction, direction);
    return bDot2D(to, direction) > 0.0f;
}

// Adds a point at the end, or returns false and leaves the list as it was when the list is full or
// the point is too close or leads backwards.
bool DriveTarget::AddPoint(const bVector3 &position, int road, int segment, int line, bool checkDirection,
                           const DriveTargetCar *car)
{
    if (Count >= DRIVE_TARGET_MAX_POINTS || Count < 0) return false;
    if (Count == 0)
    {
        if (car != nullptr)
        {
            const float d = bDistBetween2D(position, car->Position);
            // A first point behind the car is refused only within this reach. One 10 units behind
            // is refused at a reach of 20 but accepted at 8.
            const float reach = NearFirstPoint ? 8.0f : 20.0f;
            // The shorter reach applies to one attempt only, even if that attempt is refused.
            NearFirstPoint = 0;
            if (d < 1.0f || (!IsAheadOf(*car, position) && d <= reach)) return false;
        }
        NearFirstPoint = 0;
    }
    else
    {
        const bVector3 &last = Points[Count - 1];
        const float d = bDistBetween2D(position, last);
        if (d < 1.0f) return false;
        if (checkDirection && d < 20.0f)
        {
            // The new leg is compared with the one before it. With a single point so far, the leg
            // from the car to that point serves instead, and without a car the check is left out.
            const bVector3 *reference = Count >= 2 ? &Points[Count - 2] : car != nullptr ? &car->Position : nullptr;
            // A negative product means a turn of more than 90 degrees.
            if (reference != nullptr && bDot(position - last, last - *reference) < 0.0f) return false;
        }
    }
    const int i = Count;
    Points[i] = position;
    RoadNumbers[i] = (uint16_t)road;
    SegmentIndices[i] = (uint16_t)segment;
    LaneCodes[i] = (uint8_t)line;
    // The new point can become the current one if none was ahead before, so the cached answer no
    // longer holds.
    NextPointTime = 0;
    CachedValue = 0.0f;
    if (i > 0) Length += bDistBetween(Points[i - 1], position);
    Count++;
    return true;
}

void DriveTarget::RecomputeLength()
{
    Length = 0.0f;
    for (int i = 1; i < Count; i++)
        Length += bDistBetween(Points[i - 1], Points[i]);
}

// The cached current point is to be found again.
static void ForgetCurrentPoint(DriveTarget *t)
{
    t->NextPointTime = 0;
    t->CachedValue = 0.0f;
}

// Removes the first n points. A request for zero, a negative number or the whole list is ignored,
// so this does not empty a target. A caller that goes on to shorten the list can skip the length
// here and recompute it once.
void DriveTarget::DropLeading(int n, bool recompute)
{
    if (n <= 0 || n >= Count) return;
    const int rest = Count - n;
    // Copying upwards from the front is sound because each source lies n places behind its
    // destination and has not been overwritten yet.
    for (int i = 0; i < rest; i++)
    {
        Points[i] = Points[i + n];
        RoadNumbers[i] = RoadNumbers[i + n];
        SegmentIndices[i] = SegmentIndices[i + n];
        LaneCodes[i] = LaneCodes[i + n];
    }
    Count = (int8_t)rest;
    ForgetCurrentPoint(this);
    if (recompute) RecomputeLength();
    // The index moves with its point: 5 becomes 3 after dropping two, and an index among the
    // dropped points becomes 0.
    NextPoint = (uint8_t)bMax(0, (int)NextPoint - n);
}

// No points, no length, emptied now, not built from a choice.
static void Empty(DriveTarget *t)
{
    t->Count = 0;
    t->Length = 0.0f;
    t->ClearedTime = gWorldTime.Ticks4000;
    t->FromChoice = 0;
}

// Keeps the part of a path from the first point ahead up to the distance keep, provided the path
// was built from a choice. Otherwise the target is emptied.
void DriveTarget::Restart(const bVector3 &position, const bVector3 &velocity, float keep)
{
    if (Count <= 0 || keep < 0.001f || !FromChoice)
        Empty(this);
    else
    {
        const bVector2 v(velocity.x, velocity.y);
        int ahead = -1;
        // A car at rest has a zero velocity, so no point counts as ahead and the path is emptied
        // below.
        for (int i = 0; i < Count && ahead < 0; i++)
            if (bDot2D(bVector2(Points[i].x - position.x, Points[i].y - position.y), v) > 0.0f) ahead = i;
        if (ahead < 0)
        {
            Count = 0;
            Length = 0.0f;
        }
        else
        {
            // The length is left alone here because the far end is still to be cut.
            DropLeading(ahead, false);
            const int reach = IndexAtDistance(position, velocity, keep);
            // The point that reaches the distance is kept too: a reach of 4 leaves five points. A
            // path that ends sooner gives a reach of Count and is kept whole.
            if (reach + 1 < Count) Count = (int8_t)(reach + 1);
            RecomputeLength();
        }
    }
    RestartFlag = 0;
    NearFirstPoint = 0;
    NextPoint = 0;
    ForgetCurrentPoint(this);
}

// Walks from the position to the current point and on along the path, and returns the first index
// at or beyond the distance, or Count when the path ends sooner. With the first point 5 away and
// the others 10 apart, a distance of 20 passes 5 and 15 and stops at 25, index 2.
int DriveTarget::IndexAtDistance(const bVector3 &position, const bVector3 &velocity, float distance)
{
    if (Count <= 0) return 0;
    int i = FindCurrentPoint(position, velocity);
    float walked = bDistBetween2D(position, Points[i]);
    while (walked < distance)
    {
        if (++i >= Count) return Count;
        walked += bDistBetween2D(Points[i - 1], Points[i]);
    }
    return i;
}

// The argument is a point index with a fraction, so 1.5 lies midway between points 1 and 2. Values
// outside the path are held at its ends, and an empty path gives the origin.
bVector3 DriveTarget::PointAt(float fraction) const
{
    if (Count <= 0) return bVector3(0.0f, 0.0f, 0.0f);
    const float last = (float)(Count - 1);
    const float f = fraction > 0.0f ? bMin(fraction, last) : 0.0f;
    const int i = bMin((int)f, Count - 1);
    if (i + 1 >= Count) return Points[i];
    const float t = f - (float)i;
    return Points[i] + (Points[i + 1] - Points[i]) * t;
}

// Spreads the points evenly along the path without changing their number. Points at 0, 2 and 10
// along a straight line move to 0, 5 and 10, the middle one read at index 1.375. Road, segment and
// lane codes stay at their indices.
void DriveTarget::Respace()
{
    if (Count < 3 || Count > DRIVE_TARGET_MAX_POINTS) return;
    float along[DRIVE_TARGET_MAX_POINTS];
    along[0] = 0.0f;
    for (int i = 1; i < Count; i++)
        along[i] = along[i - 1] + bDistBetween(Points[i - 1], Points[i]);
    // The index along the polyline at which a length is reached.
    LookupTable byLength = {Count, 0.0f, (float)(Count - 1), 1.0f, along};
    bVector3 even[DRIVE_TARGET_MAX_POINTS];
    const float step = along[Count - 1] / (float)(Count - 1);
    // The new points are gathered apart first, since PointAt still reads the old ones.
    for (int k = 0; k < Count; k++)
        even[k] = PointAt(byLength.FindX(step * (float)k));
    for (int k = 0; k < Count; k++)
        Points[k] = even[k];
    NextPoint = 0;
    ForgetCurrentPoint(this);
}

int DriveTarget::FindCurrentPoint(const bVector3 &position, const bVector3 &direction)
{
    if (Count <= 0) return 0;
    const int32_t now = gWorldTime.Ticks4000;
    // Within one tick the cached index is returned whatever position and direction are passed in.
    // Callers that change the points must therefore clear NextPointTime first.
    if (NextPointTime != 0 && NextPointTime == now && NextPoint < Count) return NextPoint;
    const bVector2 d(direction.x, direction.y);
    // When no point lies ahead, the last one is the answer.
    int found = Count - 1;
    for (int i = 0; i < Count; i++)
    {
        const bVector2 offset(Points[i].x - position.x, Points[i].y - position.y);
        if (bDot2D(offset, d) > 0.0f && bLength2D(offset) > kCurrentPointMinimumDistance)
        {
            found = i;
            break;
        }
    }
    NextPoint = (uint8_t)found;
    NextPointTime = now;
    return found;
}

// Walks the legs while the position lies ahead of the next leg's start; the
// offset is taken across the leg it stops on.
float DriveTarget::GetLateralOffset(const bVector3 &position) const
{
    if (Count <= 0) return 0.0f;
    // One point gives no line to measure across, so the result is the plain distance, without a
    // side.
    if (Count == 1) return bDistBetween(position, Points[0]);
    int leg = 0;
    while (leg + 2 < Count && bDot(Points[leg + 2] - Points[leg + 1], position - Points[leg + 1]) > 0.0f)
        leg++;
    const bVector3 along = Points[leg + 1] - Points[leg];
    bVector3 right;
    // Crossing the leg with the up axis gives its right side, so offsets to the right are
    // positive. For a leg along +x, a position at y = 2 gives -2.
    bCross(&right, along, bVector3(0.0f, 0.0f, 1.0f));
    bNormalize(&right, right);
    return bDot(position - Points[leg], right);
}

// Finds the point at path distance t from the car and returns the index where its leg starts. The
// result is -1 for a point before the current one or for an empty path.
int DriveTarget::GetPointAhead(const bVector3 &carPosition, const bVector3 &carVelocity, float t, float bendWeight,
                               bVector3 *out)
{
    if (Count <= 0)
    {
        *out = carPosition;
        return -1;
    }
    if (Count == 1)
    {
        bVector3 direction;
        // The distance is kept even if it runs past the single point.
        bScaleToLength(&direction, Points[0] - carPosition, t);
        *out = carPosition + direction;
        return 0;
    }
    const int k = FindCurrentPoint(carPosition, carVelocity);
    float reached = bDistBetween(Points[k], carPosition);
    if (t <= reached)
    {
        // The car may stand exactly on the point, which would make this a division by zero.
        const float f = reached > 0.0f ? t / reached : 0.0f;
        *out = carPosition + (Points[k] - carPosition) * f;
        return -1;
    }
    bVector3 before = carPosition;
    for (int j = k; j + 1 < Count; j++)
    {
        const float leg = bDistBetween(Points[j + 1], Points[j]);
        // How much longer the way through this point is than going straight past it: 0 on a
        // straight line, and 3 + 4 - 5 = 2 for a right-angled corner with legs of 3 and 4.
        const float detour = bDistBetween(Points[j], before) + leg - bDistBetween(Points[j + 1], before);
        // Bends use up extra distance, so a positive weight brings the point nearer in corners.
        // With a weight of 0.5, the leg of 4 in that corner counts as 5.
        const float next = reached + leg + bendWeight * detour;
        if (next >= t)
        {
            const float f = next > reached ? (t - reached) / (next - reached) : 0.0f;
            *out = Points[j] + (Points[j + 1] - Points[j]) * f;
            return j;
        }
        reached = next;
        before = Points[j];
    }
    // Past the last point: the last leg goes on.
    const int last = Count - 1;
    // If the current point is already the last, no leg was walked and the line from the car sets
    // the direction.
    const bVector3 from = last > k ? Points[last - 1] : carPosition;
    bVector3 direction;
    bScaleToLength(&direction, Points[last] - from, t - reached);
    *out = Points[last] + direction;
    return last;
}

void DriveTarget::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DriveTarget");
    stream->Value8(&Count);
    stream->Value8(&NextPoint);
    stream->Value32(&NextPointTime);
    stream->Value32(&CachedValue);
    stream->Value32(&ClearedTime);
    stream->Value32(&Length);
    stream->Value8(&RestartFlag);
    stream->Value8(&FromChoice);
    // Count bounds the writes into the arrays below, so a value out of range must be caught before
    // the loop. The target is left empty and the stream is marked as failed.
    if (stream->IsReading() && (Count < 0 || Count > DRIVE_TARGET_MAX_POINTS || NextPoint > DRIVE_TARGET_MAX_POINTS))
    {
        Count = 0;
        NextPoint = 0;
        NextPointTime = 0;
        stream->Fail();
    }
    // Only the points in use are stored, so Count has to come earlier in the block.
    for (int i = 0; i < Count; i++)
    {
        stream->Vector3(&Points[i]);
        stream->Value16(&SegmentIndices[i]);
        stream->Value16(&RoadNumbers[i]);
        stream->Value8(&LaneCodes[i]);
    }
    stream->EndBlock();
}

// Lays points at 0, 20, 40, 60 and 80 percent of the distance, so 50 gives 0, 10, 20, 30 and 40.
// Below a distance of 5 the spacing drops under 1 and AddPoint refuses some of them.
void BuildStraightTarget(DriveTarget *target, float distance, const bVector3 &direction, const bVector3 &start,
                         int heading)
{
    target->RestartEmpty();
    bVector3 unit;
    // A direction this short is too weak to give a course, so the heading is used.
    if (bLength(direction) < 1.0f)
        unit = bVector3(bCos(heading), bSin(heading), 0.0f);
    else
        bNormalize(&unit, direction);
    for (int k = 0; k < 5; k++)
        target->AddPoint(start + unit * ((float)k * 0.2f * distance), DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD,
                         DRIVE_TARGET_NO_LINE, false, nullptr);
    target->FromChoice = 0;
}

// Seconds between the points of a path built from motion.
static const float kMotionStep = 0.1f;

// Predicts the path by stepping the motion forward under constant acceleration, until the length
// is covered, the car would turn back or the steps run out.
void DriveTarget::BuildFromMotion(float length, const bVector3 &position, const bVector3 &velocity,
                                  const bVector3 &acceleration, int heading)
{
    RestartEmpty();
    const bVector2 v0(velocity.x, velocity.y);
    // At a speed of 20 the limit is 15; a stronger acceleration would bend the prediction too
    // sharply, so a straight path is laid instead.
    if (0.75f * bLength2D(v0) < bLength2D(bVector2(acceleration.x, acceleration.y)))
    {
        BuildStraightTarget(this, length, velocity, position, heading);
        return;
    }
    if (length > 0.0f)
    {
        bVector3 v = velocity;
        bVector3 p = position;
        float travelled = 0.0f;
        for (int step = 0; step < DRIVE_TARGET_MAX_POINTS; step++)
        {
            // The velocity is advanced first, and the new value then moves the position.
            v = v + acceleration * kMotionStep;
            const bVector3 next = p + v * kMotionStep;
            // The points lie at height 0. Below a speed of 10 a step is shorter than 1, so
            // AddPoint skips steps until the gap is wide enough.
            AddPoint(bVector3(next.x, next.y, 0.0f), DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_LINE,
                     true, nullptr);
            travelled += bDistBetween2D(p, next);
            p = next;
            // A negative product means that the velocity has turned more than 90 degrees from
            // where it started.
            if (bDot2D(bVector2(v.x, v.y), v0) < 0.0f || travelled >= length) break;
        }
    }
    FromChoice = 0;
}
