// The speed profile, racing line and room of a route: after the extension the
// points get the speed caps their lanes post, made consistent with what the
// car can brake and accelerate; the racing line is bent through the sharp
// turns on a spline through five control points, with the turn speeds its
// curvature allows; interpolated points are smoothed onto curves; and the
// room to each side of every line is limited from the end of the list back.
#include "ai/route/FuturePoints.h"

#include "base/CubicBlend.h"
#include "base/bMath.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/RideInfo.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/RoadNetworkBuild.h"

static const float kGravity = 9.8f;
static const float kFarControl = 75.0f;
static const float kNearOutside = 8.0f;
static const float kNearEdgeMargin = 5.0f;
static const float kMaxTurnSpeed = 60.0f;
static const float kLaneTurnSpeed = 6.0f;
// In m/s per metre: a lane capped at 6 m/s at a turn may reach 6 + 0.2 * 50 = 16 m/s at 50 m from
// it.
static const float kLaneSpeedSlope = 0.2f;
static const float kTangentScale = 0.75f;
static const float kFarTangentScale = 0.1f;
static const float kMinimumPiece = 0.1f;
static const float kRoomAllowance = 99999.0f;
static const float kBendLimit = 0.12f;
// Marks a point whose caps are still to be filled. It is negative because 0 is a real cap that
// SpeedAfter can return.
static const float kUnsetCap = -1.0f;

// The car's braking deceleration (m/s2) and lateral grip (in g) by its
// performance class, from the alternative row for car types that ask for it.
static void GetCarLimits(Car *car, float *braking, float *grip)
{
    // Without a car or its ride the limits are those of class 0 from the usual row, so callers may
    // pass null.
    int carClass = 0;
    bool alternative = false;
    if (car != nullptr && car->Ride != nullptr)
    {
        carClass = car->Ride->GetPerformance().GetClass();
        alternative = car->CarType != nullptr && car->CarType->HasAlternativeLimits();
    }
    *braking = GetCarAccelerationFactor(carClass, alternative);
    *grip = GetCarCorneringFactor(carClass, alternative);
}

// The car's net drive per unit mass at a speed.
static float CarAcceleration(Car *car, float speed)
{
    // With no car the drive is 0, so a forward pass holds each racing cap at or below the one
    // before it.
    return car != nullptr ? car->GetNetDriveForce(speed) : 0.0f;
}

// A speed reached from v over a distance at an acceleration (negative:
// braking); a speed the car cannot keep comes out as 0, never as NaN.
static float SpeedAfter(float v, float acceleration, float distance)
{
    // A negative distance with braking gives the speed the car may still have earlier on: from 20
    // m/s, at -10 m/s2 over -30 m, the root of 400 + 600 is 31.6 m/s.
    return bSqrt(bMax(v * v + 2.0f * acceleration * distance, 0.0f));
}

static bVector2 Flat(const bVector3 &v)
{
    return bVector2(v.x, v.y);
}

static bVector2 Unit(const bVector2 &v)
{
    bVector2 u;
    bNormalize2D(&u, v);
    return u;
}

// The direction the route arrives at a point from before the list's first point.
static bVector2 ArrivalDirection(const FuturePoint *point)
{
    const bVector2 end = point->EndDirection();
    return point->IsReversed() ? bVector2(-end.x, -end.y) : end;
}

// A Hermite piece in the plane from a to b with the two tangents (unit
// directions times their lengths).
static CubicBlend2 MakePiece(const bVector2 &a, const bVector2 &ta, const bVector2 &b, const bVector2 &tb)
{
    CubicBlend2 piece;
    piece.SetPosition(a.x, a.y);
    piece.SetVelocity(ta.x, ta.y);
    piece.SetTarget(b.x, b.y);
    piece.SetTargetVelocity(tb.x, tb.y);
    piece.Axis[0].ComputeCoefficients();
    piece.Axis[1].ComputeCoefficients();
    return piece;
}

// Moves a point's line onto the curve at t.
static void PutLineOnCurve(FuturePoint *point, int line, const CubicBlend2 &curve, float t)
{
    float x, y;
    curve.Evaluate(t, &x, &y);
    const int index = GetFutureLineIndex(line);
    // The sideways distance is counted from where the line lies now, so it is added to the offset
    // instead of replacing it.
    point->LineOffsets[index] += FuturePoints::LateralFromLine(point, bVector3(x, y, 0.0f), line);
}

void FuturePoints::PropagateSpeedCaps(int start, bool forward, Car *car)
{
    if (Count == 0) return;
    float braking, grip;
    GetCarLimits(car, &braking, &grip);
    const int step = forward ? 1 : -1;
    // The reference is the point just behind the start, so its caps must be final before the call.
    // At the list's edge it is the start point itself, where t is 0 and nothing is gained.
    int r = bClamp(start - step, 0, Count - 1);
    for (int i = start; i >= 0 && i < Count; i += step)
    {
        FuturePoint *p = Points[i];
        const FuturePoint *reference = Points[r];
        const float t = p->RouteDistance - reference->RouteDistance;
        const float v = reference->SpeedCaps[0];
        const float k = forward ? CarAcceleration(car, v) : -braking;
        p->SpeedCaps[0] = bMin(p->SpeedCaps[0], SpeedAfter(v, k, t));
        for (int lane = 1; lane < FUTURE_POINT_LINES; lane++)
            p->SpeedCaps[lane] = bMin(p->SpeedCaps[lane], reference->SpeedCaps[lane] + kLaneSpeedSlope * bAbs(t));
        r = i;
    }
}

// Finds the first point still marked unset and gives it and all points after it fresh lane speeds,
// even those already filled. The lane speeds must be in place before the pass, as taking the
// minimum with the -1 mark would keep the mark.
void FuturePoints::FillSpeedCaps(Car *car)
{
    int first = -1;
    for (int i = 0; i < Count && first < 0; i++)
        if (bAbs(Points[i]->SpeedCaps[0] - kUnsetCap) < 0.001f) first = i;
    if (first < 0) return;
    for (int i = first; i < Count; i++)
    {
        FuturePoint *p = Points[i];
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            p->SpeedCaps[k] = (float)p->LaneSpeed(GetFutureLine(k));
    }
    PropagateSpeedCaps(first, true, car);
}

// Sets the near and far control points on one side of a turn, the entry for a negative side and
// the exit for a positive one. The far point lies the whole distance from the turn and the near
// one half of it: with 75 m and a turn at 200 m, the entry points are at 125 m and 162.5 m. When
// the side has no point to start from, its slots and brackets stay as they were.
void FuturePoints::SetTurnControlPoints(TurnRecord *turn, float side, Car *)
{
    const bool entry = side < 0.0f;
    const int s = entry ? turn->ApexIndex : turn->ApexIndex + 1;
    if (s < 0 || s >= Count) return;
    const float far = turn->TurnDistance + side;
    const float near = turn->TurnDistance + side * 0.5f;
    const int step = entry ? -1 : 1;
    // Beyond a distance in the walking direction: before it on the entry side.
    auto beyond = [entry](float r, float d) { return entry ? r <= d : r >= d; };
    // Walking outwards, nearInner ends as the last point before the near distance and farAt as the
    // first at or past the far one. With points 0 to 3 at 120, 150, 170 and 190 m, near 162.5 and
    // far 125, the entry brackets become 0, 1, 1, 2.
    int nearInner = s, farAt = -1;
    for (int i = s; i >= 0 && i < Count; i += step)
    {
        const float r = Points[i]->RouteDistance;
        if (!beyond(r, near)) nearInner = i;
        if (beyond(r, far))
        {
            farAt = i;
            break;
        }
    }
    // The list ends before the far distance, so its end point stands in and the far position is
    // worked out from there.
    if (farAt < 0) farAt = entry ? 0 : Count - 1;
    const int nearOuter = bClamp(nearInner + step, 0, Count - 1);
    const int farInner = bClamp(farAt - step, 0, Count - 1);

    const FuturePoint *p = Points[nearInner];
    const float offset = p->LineOffsets[0];
    // Aims for an offset of 8 to the turn's side but stays 5 inside the room there. With offset 2
    // and right room 9 the move is min(6, 4) = 4, which gives offset 6.
    const float lateral = turn->Side == 1 ? bMin(kNearOutside - offset, p->RightRoom(0) - kNearEdgeMargin)
                                          : bMax(-offset - kNearOutside, p->LeftRoom(0) + kNearEdgeMargin);
    const bVector2 nearPoint = Flat(PositionOnLine(p, near, lateral, 0));
    const FuturePoint *f = Points[farAt];
    // Taking away the line's own offset puts the far point at offset 0, whatever earlier bending
    // did to the line.
    const bVector2 farPoint = Flat(PositionOnLine(f, far, -f->LineOffsets[0], 0));
    const int nearSlot = entry ? 1 : 3, farSlot = entry ? 0 : 4;
    turn->ControlPoints[nearSlot] = nearPoint;
    turn->ControlDistances[nearSlot] = near;
    turn->ControlPoints[farSlot] = farPoint;
    turn->ControlDistances[farSlot] = far;
    // The brackets in the order of the route: the far pair first on the entry side.
    const int entryOrder[4] = {farAt, farInner, nearOuter, nearInner};
    const int exitOrder[4] = {nearInner, nearOuter, farInner, farAt};
    // Brackets are stored as 8-bit signed values, so point indices must not exceed 127.
    for (int k = 0; k < 4; k++)
        (entry ? turn->EntryBrackets : turn->ExitBrackets)[k] = (int8_t)(entry ? entryOrder[k] : exitOrder[k]);
}

void FuturePoints::FitRacingLine(TurnRecord *turn, Car *)
{
    // The points each piece runs over: far entry .. near entry .. apex ..
    // near exit .. far exit.
    const int starts[4] = {turn->EntryBrackets[0], turn->EntryBrackets[3], turn->ApexIndex + 1, turn->ExitBrackets[1]};
    const int ends[4] = {turn->EntryBrackets[2], turn->ApexIndex, turn->ExitBrackets[0], turn->ExitBrackets[3]};
    for (int k = 0; k < 4; k++)
    {
        const int first = starts[k], last = ends[k];
        if (first < 0 || last < 0 || first >= Count || last >= Count) continue;
        const float d0 = turn->ControlDistances[k], d1 = turn->ControlDistances[k + 1];
        const float length = d1 - d0;
        // Also keeps the division by length below away from zero.
        if (length <= kMinimumPiece) continue;
        const bVector2 a = turn->ControlPoints[k], b = turn->ControlPoints[k + 1];
        const float tangent = bMax(kTangentScale * bDistBetween2D(a, b), 1.0f);
        bVector2 startDirection;
        if (first == 0)
            startDirection = ArrivalDirection(Points[0]);
        else
        {
            const FuturePoint *before = Points[first - 1];
            startDirection = Unit(a - Flat(PositionOnLine(before, before->RouteDistance, 0.0f, 0)));
        }
        bVector2 endDirection = Unit(b - a);
        // Inner joints head along the chord to the control point; only the last piece looks past
        // its end, to meet the line that goes on from there.
        if (k == 3)
        {
            if (last == Count - 1)
                endDirection = Points[last]->StartDirection();
            else
            {
                const FuturePoint *after = Points[last + 1];
                endDirection = Unit(Flat(PositionOnLine(after, after->RouteDistance, 0.0f, 0)) - b);
            }
        }
        // The outer ends get a tenth of the tangent, so the curve leaves and rejoins the route
        // with little pull: a 40 m chord gives 30 m inside and 3 m at the far ends.
        const float startLength = k == 0 ? tangent * kFarTangentScale : tangent;
        const float endLength = k == 3 ? tangent * kFarTangentScale : tangent;
        const CubicBlend2 curve = MakePiece(a, startDirection * startLength, b, endDirection * endLength);
        for (int i = first; i <= last; i++)
        {
            const float t = (Points[i]->RouteDistance - d0) / length;
            // The outermost bracket points usually lie beyond the far control distance and are
            // left where they are: 120 m on a piece from 125 to 162.5 m gives t below 0.
            if (t >= 0.0f && t <= 1.0f) PutLineOnCurve(Points[i], 0, curve, t);
        }
    }
}

// For each turn with an apex point, rebuilds the control points, bends the line, derives the turn
// speed and then spreads it over the list. The control points must come first, since the fit and
// the curvature both read them.
void FuturePoints::UpdateTurns(Car *car)
{
    float braking, grip;
    GetCarLimits(car, &braking, &grip);
    for (int t = 0; t < TurnCount; t++)
    {
        TurnRecord *turn = &Turns[t];
        if (turn->ApexIndex < 0) continue;
        // Cleared first because SetTurnControlPoints may return without writing, and FitRacingLine
        // would then use brackets from an earlier update.
        for (int k = 0; k < 4; k++)
            turn->EntryBrackets[k] = turn->ExitBrackets[k] = -1;
        turn->ControlDistances[0] = turn->ControlDistances[1] = -1.0f;
        turn->ControlDistances[3] = turn->ControlDistances[4] = -1.0f;
        SetTurnControlPoints(turn, -kFarControl, car);
        SetTurnControlPoints(turn, kFarControl, car);
        FitRacingLine(turn, car);

        const int apex = turn->ApexIndex;
        float v = kMaxTurnSpeed;
        // Control point 3 is set only when a point follows the apex; without one the curvature is
        // not taken and the speed stays at 60.
        if (apex <= Count - 2)
        {
            const float c = SignedCurvature(turn->ControlPoints[1], turn->ControlPoints[FUTURE_TURN_APEX],
                                            turn->ControlPoints[3]);
            // The speed at which grip supplies the lateral acceleration v * v * |c|: with grip 1
            // and curvature 0.02 it is the root of 490, about 22.1 m/s. A straight line has no
            // such limit, and would divide by zero.
            if (c != 0.0f) v = bMin(kMaxTurnSpeed, bSqrt(grip * kGravity / bAbs(c)));
        }
        turn->RacingSpeed = v;
        for (float &lane : turn->LaneSpeeds)
            lane = kLaneTurnSpeed;
        if (apex > Count - 2) continue;

        FuturePoint *p = Points[apex], *q = Points[apex + 1];
        // Signed distances from the turn, e normally negative and f positive, so both caps rise
        // away from it: e = -10 gives the lanes 6 + 2 = 8 m/s.
        const float e = p->RouteDistance - turn->TurnDistance;
        const float f = q->RouteDistance - turn->TurnDistance;
        p->SpeedCaps[0] = bMin(p->SpeedCaps[0], SpeedAfter(v, -braking, e));
        q->SpeedCaps[0] = bMin(q->SpeedCaps[0], SpeedAfter(v, CarAcceleration(car, v), f));
        for (int lane = 1; lane < FUTURE_POINT_LINES; lane++)
        {
            p->SpeedCaps[lane] = bMin(p->SpeedCaps[lane], kLaneTurnSpeed - kLaneSpeedSlope * e);
            q->SpeedCaps[lane] = bMin(q->SpeedCaps[lane], kLaneTurnSpeed + kLaneSpeedSlope * f);
        }
        // The points at the apex and just after it have their caps now and serve as references for
        // the two passes; either pass does nothing if it would start outside the list.
        PropagateSpeedCaps(apex - 1, false, car);
        PropagateSpeedCaps(apex + 2, true, car);
    }
}

// The next point from i on (in the step's direction) that was not interpolated; -1 none.
static int NextLaid(FuturePoint *const *points, int count, int i, int step)
{
    for (; i >= 0 && i < count; i += step)
        if (points[i]->Interpolated == 0) return i;
    return -1;
}

// Puts the interpolated points between each pair of laid points on a Hermite curve, separately for
// every line. The laid points stay fixed, and pairs are handled front to back so that each curve
// can start in the direction the previous one ended.
void FuturePoints::SmoothInterpolatedPoints(int from, Car *)
{
    if (Count == 0) return;
    int start = bClamp(from, 0, Count - 1);
    // Goes back to the second laid point at or before the start, or to the list's first point, so
    // stretches whose end direction depends on newer points are smoothed again.
    for (int passed = 0; start > 0; start--)
        if (Points[start]->Interpolated == 0 && ++passed == 2) break;
    int a = NextLaid(Points, Count, start, 1);
    while (a >= 0)
    {
        const int b = NextLaid(Points, Count, a + 1, 1);
        if (b < 0) break;
        if (b - a > 1)
        {
            const FuturePoint *pa = Points[a], *pb = Points[b];
            const float span = pb->RouteDistance - pa->RouteDistance;
            // The end direction looks to the next laid point, since interpolated points after b
            // have not been smoothed yet in this pass.
            const int after = NextLaid(Points, Count, b + 1, 1);
            // A span of zero would leave the curve parameter undefined, so such pairs are skipped.
            for (int k = 0; k < FUTURE_POINT_LINES && span > 0.0f; k++)
            {
                const int line = GetFutureLine(k);
                const bVector2 from2 = Flat(PositionOnLine(pa, pa->RouteDistance, 0.0f, line));
                const bVector2 to2 = Flat(PositionOnLine(pb, pb->RouteDistance, 0.0f, line));
                bVector2 startDirection = ArrivalDirection(pa);
                if (a > 0)
                {
                    const FuturePoint *before = Points[a - 1];
                    startDirection = Unit(from2 - Flat(PositionOnLine(before, before->RouteDistance, 0.0f, line)));
                }
                bVector2 endDirection = pb->StartDirection();
                if (after >= 0)
                {
                    const FuturePoint *next = Points[after];
                    endDirection = Unit(Flat(PositionOnLine(next, next->RouteDistance, 0.0f, line)) - to2);
                }
                const float tangent = kTangentScale * span;
                const CubicBlend2 curve = MakePiece(from2, startDirection * tangent, to2, endDirection * tangent);
                for (int i = a + 1; i < b; i++)
                    PutLineOnCurve(Points[i], line, curve, (Points[i]->RouteDistance - pa->RouteDistance) / span);
            }
        }
        a = b;
    }
}

// Stores each point's room, held to that of the point after it plus an allowance for the gap. It
// runs backwards because the next point's stored rooms must be final first. Left rooms are lower
// bounds and right rooms upper bounds, hence the maximum for one and the minimum for the other.
void FuturePoints::LimitRoom(Car *)
{
    if (Count == 0) return;
    const float bend = CurrentIndex >= 0 ? Curvature(0, CurrentIndex, -1.0f) : 0.0f;
    FuturePoint *last = Points[Count - 1];
    last->GetRooms(last->LeftRooms, last->RightRooms);
    for (int i = Count - 2; i >= 0; i--)
    {
        FuturePoint *p = Points[i];
        const FuturePoint *next = Points[i + 1];
        // A 1 m gap already allows 99999 more, so the next point's room matters only where two
        // points nearly coincide; at a gap of 0 the tighter one wins.
        const float u = (next->RouteDistance - p->RouteDistance) * kRoomAllowance;
        float lefts[FUTURE_POINT_LINES], rights[FUTURE_POINT_LINES];
        p->GetRooms(lefts, rights);
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
        {
            float left = lefts[k];
            float right = rights[k];
            float ul = u, ur = u;
            if (k == 0)
            {
                // With practically unbounded room, a bound more than 1 past the line on the wrong
                // side is pulled back to the line itself.
                if (right - left >= kRoomAllowance)
                {
                    if (left > 1.0f) left = 0.0f;
                    if (right < -1.0f) right = 0.0f;
                }
                if (bend >= kBendLimit) ul = 3.0f * u;
                if (bend <= -kBendLimit) ur = 3.0f * u;
            }
            p->LeftRooms[k] = bMax(left, next->LeftRooms[k] - ul);
            p->RightRooms[k] = bMin(right, next->RightRooms[k] + ur);
        }
    }
}
