/*
 * Holds a car's route ahead as an ordered run of points from a shared slot pool, and converts
 * between world positions and distances along that route. Each point pairs a distance along its
 * segment with a route distance, and the queries rest on RouteDistanceOf and PositionOnLine, which
 * convert one way and the other. The list also stores places within itself, such as the current
 * index, turn brackets and line ends, so the calls that shorten it must adjust them too.
 * ScanLineEnds rebuilds the look-ahead results from the current point on. Snapshot writes or
 * hashes the whole state, or reads it into locals and replaces the list only after checking them.
 */
#include "ai/route/FuturePoints.h"

#include "ai/AIPools.h"
#include "ai/route/RoadSegmentQueries.h"
#include "base/Average.h"
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "control/DriveTarget.h"
#include "world/roads/RoadNetwork.h"

#include <new>

// Serves both as the end distance of a line that does not end on the list and as the upper limit
// on ground distance in FindNearest.
static const float kNoDistance = 99999.0f;
// Negative, so it cannot be mistaken for a real route distance. DropBehind folds every distance
// that falls below 0 into this value, and DropUnfinishedTail compares against it to see whether a
// turn was found.
static const float kNoTurnLink = -99999.0f;
static const float kHeightWeight = 10.0f;
static const float kSparseSampling = 0.02f;
static const int kNoBracket = -1;
// Link flag bit 21 marks a crossing; link type 9 is reported by the line-end scan.
static const uint32_t kCrossingLink = 1u << 21;
static const uint32_t kTurnLink = 1u << 26;
static const int kType9Link = 9;
// Snapshot ranges of the quantised per-line values.
static const float kOffsetRange = 128.0f;
static const float kSpeedRange = 512.0f;

FuturePoints::FuturePoints(bool routeFixed)
    : Count(0), LineSpeedAverage(nullptr), RouteFixed(routeFixed ? 1 : 0), CurrentIndex(-1), ReportedIndex(-1),
      ClearRequest(0), FirstIntersectionIndex(-1), Crossing(0), FirstType9Index(-1), TurnCount(0),
      LastTurnLinkDistance(kNoTurnLink)
{
    for (FuturePoint *&p : Points)
        p = nullptr;
    // With Count at 0 this destroys nothing. It is needed because the initialiser list leaves
    // LineEndDistances unset.
    Clear();
}

FuturePoints::~FuturePoints()
{
    // Must come before the delete, because Clear resets the average through the pointer.
    Clear();
    delete LineSpeedAverage;
}

// RouteFixed and ClearRequest are left as they are, so an emptied list still knows its mode and
// any pending request. Slots from Count up are null afterwards, a state RemoveLast and DropBehind
// keep as well.
void FuturePoints::Clear()
{
    for (int i = 0; i < Count; i++)
    {
        DestroyPoint(Points[i]);
        Points[i] = nullptr;
    }
    Count = 0;
    CurrentIndex = -1;
    ReportedIndex = -1;
    TurnCount = 0;
    LastTurnLinkDistance = kNoTurnLink;
    if (LineSpeedAverage != nullptr) LineSpeedAverage->Reset(0.0f);
    FirstIntersectionIndex = -1;
    FirstType9Index = -1;
    Crossing = 0;
    for (float &d : LineEndDistances)
        d = kNoDistance;
}

// The new point belongs to the list through Owner but is not on it until Append is called. The
// direction is fixed here by the class that is built, so a point cannot be turned round later.
FuturePoint *FuturePoints::CreatePoint(const RoadSegment *segment, bool reversed)
{
    SlotPool *pool = GetAIPool(AI_POOL_FUTURE_POINTS);
    void *slot = pool != nullptr ? pool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    FuturePoint *point = reversed ? (FuturePoint *)new (slot) ReverseFuturePoint()
                                  : (FuturePoint *)new (slot) ForwardFuturePoint();
    point->Owner = this;
    // A segment without an index in a road is treated like no segment: the point keeps the indices
    // its constructor gave it.
    const int index = segment != nullptr ? segment->GetIndexInRoad() : -1;
    if (index >= 0)
    {
        point->RoadIndex = (int16_t)segment->GetRoadId();
        point->SegmentIndex = (int16_t)index;
    }
    return point;
}

void FuturePoints::DestroyPoint(FuturePoint *point)
{
    // A point whose pool went with its track is gone already.
    SlotPool *pool = GetAIPool(AI_POOL_FUTURE_POINTS);
    if (point == nullptr || SlotPool::GetSlotNumber(pool, point) < 0) return;
    // The point was built with placement new in a pool slot, so its destructor is called by hand
    // before the slot goes back.
    point->~FuturePoint();
    pool->FreeSlot(point);
}

// Takes the point over in either case. After a call on a full list the point no longer exists, so
// the caller must not use its pointer.
void FuturePoints::Append(FuturePoint *point)
{
    if (point == nullptr) return;
    if (Count >= FUTURE_POINTS_MAX)
    {
        DestroyPoint(point);
        return;
    }
    point->Owner = this;
    point->Next = nullptr;
    point->Previous = Count > 0 ? Points[Count - 1] : nullptr;
    if (point->Previous != nullptr) point->Previous->Next = point;
    Points[Count++] = point;
}

FuturePoint *FuturePoints::AddPoint(int road, int segment, const float *offsets, const float *left,
                                    const float *right, float routeDistance, float along, RoadLink *link,
                                    bool reversed)
{
    // Checked before a point is made: otherwise Append would destroy it on a full list and the
    // pointer returned below would dangle.
    if (Count >= FUTURE_POINTS_MAX) return nullptr;
    FuturePoint *point = CreatePoint(nullptr, reversed);
    if (point == nullptr) return nullptr;
    point->RoadIndex = (int16_t)road;
    point->SegmentIndex = (int16_t)segment;
    for (int i = 0; i < FUTURE_POINT_LINES; i++)
    {
        point->LineOffsets[i] = offsets != nullptr ? offsets[i] : 0.0f;
        point->LeftRooms[i] = left != nullptr ? left[i] : 0.0f;
        point->RightRooms[i] = right != nullptr ? right[i] : 0.0f;
    }
    point->RouteDistance = routeDistance;
    point->AlongDistance = along;
    point->Link = link;
    Append(point);
    return point;
}

// Closes the gap by moving later records down one place, so the turns stay in route order. A
// caller looping over the turns must look at the same index again afterwards.
void FuturePoints::RemoveTurn(int i)
{
    for (int k = i; k + 1 < TurnCount; k++)
        Turns[k].Copy(Turns[k + 1]);
    TurnCount--;
}

void FuturePoints::RemoveLast()
{
    if (Count <= 0) return;
    DestroyPoint(Points[--Count]);
    Points[Count] = nullptr;
    // The new last point still links to the one just destroyed, so its Next has to be cut.
    if (Count > 0) Points[Count - 1]->Next = nullptr;
}

static bool IsTurnLink(const RoadLink *link)
{
    return link != nullptr && (link->Flags & kTurnLink) != 0;
}

// Moves a stored index along with the list after n points went from the front. With n = 3, index 5
// becomes 2, index 1 was dropped and becomes 0, and -1 stays -1.
static int8_t DropIndex(int index, int n)
{
    return index < 0 ? (int8_t)-1 : (int8_t)bMax(index - n, 0);
}

void FuturePoints::DropBehind(int n)
{
    // An n that would empty the list is ignored, so Points[n] exists below and at least one point
    // is left.
    if (n <= 0 || n >= Count) return;
    // The first point kept becomes the new origin. With route distances 0, 10, 20, 35, 50 and n =
    // 3, base is 35 and the two points left lie at 0 and 15. It is read before the loop below
    // changes that point's distance.
    const float base = Points[n]->RouteDistance;
    for (int i = 0; i < n; i++)
        DestroyPoint(Points[i]);
    for (int i = n; i < Count; i++)
    {
        Points[i - n] = Points[i];
        Points[i - n]->RouteDistance -= base;
    }
    for (int i = Count - n; i < Count; i++)
        Points[i] = nullptr;
    Count -= n;
    // The new first point still links back to a destroyed one.
    Points[0]->Previous = nullptr;
    LastTurnLinkDistance -= base;
    // A turn link behind the new origin no longer counts: with base 35, a turn link at 20 would
    // lie at -15 and becomes none.
    if (LastTurnLinkDistance < 0.0f) LastTurnLinkDistance = kNoTurnLink;
    CurrentIndex = DropIndex(CurrentIndex, n);
    ReportedIndex = DropIndex(ReportedIndex, n);
    for (int t = 0; t < TurnCount;)
    {
        TurnRecord &turn = Turns[t];
        turn.TurnDistance -= base;
        for (float &d : turn.ControlDistances)
            d -= base;
        // Kept within int8_t. An apex that fell behind stays negative here instead of being raised
        // to 0, since the sign decides below whether the record goes.
        turn.ApexIndex = (int8_t)bMax(turn.ApexIndex - n, -128);
        for (int k = 0; k < 4; k++)
        {
            turn.EntryBrackets[k] = (int8_t)bClamp(turn.EntryBrackets[k] - n, 0, Count - 1);
            turn.ExitBrackets[k] = (int8_t)bClamp(turn.ExitBrackets[k] - n, 0, Count - 1);
        }
        // After a removal t stays, because the next record has moved into its place.
        if (turn.ApexIndex < 0)
            RemoveTurn(t);
        else
            t++;
    }
    // Comes last, because the scan starts at CurrentIndex and stores indices and route distances
    // that have just shifted.
    ScanLineEnds();
}

void FuturePoints::DropUnfinishedTail()
{
    bool turnDropped = false;
    while (Count > 0 && bAbs(Points[Count - 1]->AlongDistance) > 0.001f)
    {
        // The link has to be read before RemoveLast destroys the point that holds it.
        turnDropped = turnDropped || IsTurnLink(Points[Count - 1]->Link);
        RemoveLast();
    }
    // A turn whose outgoing point went is laid again: the last turn taken is
    // the latest one still on the list (taken where the point before it lies).
    if (turnDropped)
    {
        LastTurnLinkDistance = kNoTurnLink;
        // Searches from the end and stops at the first hit. It runs down to 1 only, because the
        // distance is taken from the point before. With no turn link left the value stays
        // kNoTurnLink.
        for (int i = Count - 1; i >= 1 && LastTurnLinkDistance == kNoTurnLink; i--)
            if (IsTurnLink(Points[i]->Link)) LastTurnLinkDistance = Points[i - 1]->RouteDistance;
    }
    for (int t = 0; t < TurnCount;)
    {
        // An apex index at or past Count refers to a point just removed, so the record cannot be
        // kept.
        if (Turns[t].ApexIndex >= Count)
            RemoveTurn(t);
        else
            t++;
    }
}

// Measures the position along the point's segment and shifts it by the point's own place. A point
// at route distance 100 and 5 along its segment puts a position 12 along that segment at 12 + 100
// - 5 = 107. A point without a segment gives 0, which is also a valid distance.
float FuturePoints::RouteDistanceOf(const FuturePoint *point, const bVector3 &position)
{
    const RoadSegment *segment = point->GetSegment();
    if (segment == nullptr) return 0.0f;
    return point->Along(segment, position) + point->RouteDistance - point->AlongDistance;
}

// The inverse of RouteDistanceOf along the segment: for a point at route distance 100 and 5 along,
// d = 107 lands 5 + 7 = 12 along. Sideways, across is added to the lane position and the line's
// offset at this point. Without a segment the result is the world origin.
bVector3 FuturePoints::PositionOnLine(const FuturePoint *point, float d, float across, int line)
{
    const RoadSegment *segment = point->GetSegment();
    if (segment == nullptr) return bVector3(0.0f, 0.0f, 0.0f);
    float lateral = across;
    if (line != -1) lateral += point->GetLanePosition(line) + point->GetLineOffset(line);
    return point->PointAtOffset3D(segment, point->AlongDistance + (d - point->RouteDistance), lateral);
}

float FuturePoints::LateralFromLine(const FuturePoint *point, const bVector3 &position, int line)
{
    const RoadSegment *segment = point->GetSegment();
    if (segment == nullptr) return 0.0f;
    return point->Lateral(segment, position) - (point->GetLanePosition(line) + point->GetLineOffset(line));
}

// Equals what LateralFromLine gives for a position whose lateral on the segment is 0, without
// needing a position.
float FuturePoints::LineLateral(const FuturePoint *point, int line)
{
    if (point->GetSegment() == nullptr) return 0.0f;
    return -(point->GetLanePosition(line) + point->GetLineOffset(line));
}

// Runs in two stages: a scan picks the best score among the points visited, then a flag moves the
// result along the list from there. With both flags set, only FUTURE_FIND_AHEAD takes effect.
int FuturePoints::FindNearest(const bVector3 &position, int flags, int line, int start, float margin) const
{
    int best = -1;
    float bestScore = 0.0f;
    const int lineIndex = GetFutureLineIndex(line);
    for (int i = bMax(start, 0); i < Count;)
    {
        // The point on the line, in the plane: the height is the segment's own.
        bVector2 at;
        float height;
        Points[i]->GetLinePlace(line, lineIndex, &at, &height);
        const float dx = at.x - position.x, dy = at.y - position.y;
        // The upper limit also keeps the conversion to int for the step below in range.
        const float g = bClamp(bSqrt(dx * dx + dy * dy), 0.0f, kNoDistance);
        // A point 3 m higher or lower scores like one 30 m further away on the ground, so a road
        // passing over or under the position tends to lose to the one at its own level.
        const float score = g + kHeightWeight * bAbs(height - position.z);
        if (best < 0 || score < bestScore)
        {
            best = i;
            bestScore = score;
        }
        // Points past 150 m are sampled sparsely: the step grows with the
        // distance. The near case is the usual one, and taken as a branch the
        // next point's look-up need not wait for this one's distance.
        const int skip = (int)(kSparseSampling * g) - 2;
        if (__builtin_expect(skip > 0, 0))
            i += 1 + skip;
        else
            i += 1;
    }
    if (best < 0) return -1;
    if (flags & FUTURE_FIND_AHEAD)
    {
        // The position is measured afresh on each candidate's segment, so the gap belongs to that
        // point's own frame. Stepping off the end of the list means no point qualifies, hence -1
        // and not the last point.
        while (Points[best]->RouteDistance - RouteDistanceOf(Points[best], position) < margin)
            if (++best >= Count) return -1;
    }
    else if (flags & FUTURE_FIND_BEHIND)
    {
        while (Points[best]->RouteDistance - RouteDistanceOf(Points[best], position) > margin)
            if (--best < 0) return -1;
    }
    return best;
}

// Looks at every point from start, so it does not depend on the distances rising, and the earlier
// point wins a tie. With points at 40, 52 and 60, d = 50 and margin 5, no flags give 52, ahead
// gives 60 because 52 is below 55, and behind gives 40.
int FuturePoints::FindByRouteDistance(float d, int flags, int start, float margin) const
{
    int best = -1;
    float bestGap = 0.0f;
    for (int i = bMax(start, 0); i < Count; i++)
    {
        const float r = Points[i]->RouteDistance;
        if ((flags & FUTURE_FIND_AHEAD) && r < d + margin) continue;
        if ((flags & FUTURE_FIND_BEHIND) && r > d - margin) continue;
        const float gap = bAbs(r - d);
        if (best < 0 || gap < bestGap)
        {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

int FuturePoints::RouteQuery(const bVector3 &position, float *distance, float *lateral, int line) const
{
    *distance = 0.0f;
    *lateral = 0.0f;
    // No direction flag is passed, so the point may lie on either side of the position. Both
    // results are then measured on that one point's segment.
    const int i = Count > 0 ? FindNearest(position, 0, line, 0, 0.0f) : -1;
    if (i < 0) return -1;
    *distance = RouteDistanceOf(Points[i], position);
    *lateral = LateralFromLine(Points[i], position, line);
    return i;
}

bool FuturePoints::PointAtRouteDistance(bVector3 *out, float d, float across, int line, int start) const
{
    const int i = FindByRouteDistance(d, FUTURE_FIND_AHEAD, start, 0.0f);
    if (i < 0) return false;
    const FuturePoint *p = Points[i];
    *out = PositionOnLine(p, d, across, line);
    // The value set above, measured on the point's own segment, stands when there is no earlier
    // point or the two share a route distance. Otherwise the result lies on the straight chord
    // between the two points: with 20 and 30 around d = 24, it is 0.4 of the way.
    if (i > 0)
    {
        const FuturePoint *q = Points[i - 1];
        const float span = p->RouteDistance - q->RouteDistance;
        if (span > 0.0f)
        {
            const bVector3 a = PositionOnLine(q, q->RouteDistance, across, line);
            const bVector3 b = PositionOnLine(p, p->RouteDistance, across, line);
            *out = a + (b - a) * ((d - q->RouteDistance) / span);
        }
    }
    return true;
}

static bVector2 Flat(const bVector3 &v)
{
    return bVector2(v.x, v.y);
}

// Takes three points on the line, at the start, about half way and at the end of the look-ahead,
// and crosses the unit directions of the two legs. The size is the sine of the angle between them,
// so a 30 degree bend to the right gives 0.5, and the size peaks at 1 for a right angle. Fewer
// than two points from start on give 0.
float FuturePoints::Curvature(int line, int start, float look) const
{
    start = bMax(start, 0);
    const int c = Count - start;
    if (c <= 1) return 0.0f;
    const int middle = start + c / 2;
    int i = -1, j = -1;
    if (look >= 0.0f)
    {
        const float from = Points[start]->RouteDistance;
        for (int k = start; k < Count && (i < 0 || j < 0); k++)
        {
            const float r = Points[k]->RouteDistance - from;
            // Each index takes the first point at or past its distance. With look = 100 and points
            // at 0, 30, 60, 90 and 120 from the start, the middle point is the one at 60 and the
            // end point the one at 120.
            if (i < 0 && r >= look * 0.5f) i = k;
            if (j < 0 && r >= look) j = k;
        }
    }
    // Used when look is negative or the route is too short to reach a distance: the middle of the
    // remaining points and the last point stand in.
    if (i < 0) i = middle;
    if (j < 0) j = Count - 1;
    const FuturePoint *a = Points[start], *b = Points[i], *e = Points[j];
    const bVector2 pa = Flat(PositionOnLine(a, a->RouteDistance, 0.0f, line));
    const bVector2 pb = Flat(PositionOnLine(b, b->RouteDistance, 0.0f, line));
    const bVector2 pe = Flat(PositionOnLine(e, e->RouteDistance, 0.0f, line));
    bVector2 u1, u2;
    bNormalize2D(&u1, pb - pa);
    bNormalize2D(&u2, pe - pb);
    const float cross = u1.x * u2.y - u1.y * u2.x;
    // A left bend has a positive cross product with x and y as ground axes, so the sign is turned
    // to make right positive.
    return cross >= 0.0f ? -bAbs(cross) : bAbs(cross);
}

int FuturePoints::FindLineNearby(int line, float *offset, const FuturePoint *point, const DriveTarget *target) const
{
    if (point == nullptr || point->IsLinePresent(line)) return line;
    for (int step = 1; step <= 3; step++)
    {
        const int candidates[2] = {line + step, line - step};
        for (int k : candidates)
        {
            if (k < 2 || k > 5 || !point->IsLinePresent(k)) continue;
            // The offset is added to, not replaced, and only when a target with points is given.
            // It is measured from the target's last point to the lane found.
            if (target != nullptr && target->Count > 0)
                *offset += LateralFromLine(point, target->Points[target->Count - 1], k);
            return k;
        }
    }
    return line;
}

// Whether the 2-D segments p0-p1 and q0-q1 cross.
static bool SegmentsCross(const bVector2 &p0, const bVector2 &p1, const bVector2 &q0, const bVector2 &q1)
{
    // Solves p0 + t * r = q0 + u * s. For (0,0)-(2,0) and (1,-1)-(1,1) the denominator is 4 and
    // both t and u are 0.5, so they cross. Ends count, so touching is crossing; parallel segments,
    // overlapping ones included, give false.
    const bVector2 r = p1 - p0, s = q1 - q0;
    const float denominator = r.x * s.y - r.y * s.x;
    if (denominator == 0.0f) return false;
    const bVector2 qp = q0 - p0;
    const float t = (qp.x * s.y - qp.y * s.x) / denominator;
    const float u = (qp.x * r.y - qp.y * r.x) / denominator;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

bool FuturePoints::CorridorClear(const bVector3 &a, const bVector3 &b, int from, int to) const
{
    if (from == -1) from = FindNearest(a, FUTURE_FIND_AHEAD, 0, 0, 0.0f);
    if (to == -1) to = FindNearest(b, FUTURE_FIND_BEHIND, 0, 0, 0.0f);
    if (from < 0 || to < 0) return true;
    for (int i = bMax(from, 0); i <= to && i < Count; i++)
    {
        const FuturePoint *p = Points[i];
        const bVector2 left = Flat(PositionOnLine(p, p->RouteDistance, p->LeftRooms[0], 0));
        const bVector2 right = Flat(PositionOnLine(p, p->RouteDistance, p->RightRooms[0], 0));
        if (SegmentsCross(left, right, Flat(a), Flat(b))) return false;
    }
    return true;
}

// Blends between the cap of the first point at or past the distance and that of the next point on
// another segment. Past the last point its cap holds; an empty list or a line without an index
// gives 0.
float FuturePoints::SpeedCapAt(int line, float distance) const
{
    const int k = GetFutureLineIndex(line);
    if (k < 0 || Count == 0) return 0.0f;
    int i = 0;
    while (i < Count && Points[i]->RouteDistance < distance)
        i++;
    if (i == Count) return Points[Count - 1]->SpeedCaps[k];
    const FuturePoint *first = Points[i];
    // Further points on the same segment are skipped, so the blend runs over the whole segment and
    // not between neighbouring points.
    int j = i + 1;
    while (j < Count && Points[j]->RoadIndex == first->RoadIndex && Points[j]->SegmentIndex == first->SegmentIndex)
        j++;
    if (j == Count) return first->SpeedCaps[k];
    // The route distance at which the segment starts. A point at 40 lying 10 along starts at 30;
    // with a cap of 30 there and 20 at the next segment at 80, distance 35 gives t = 0.1 and a cap
    // of 29.
    const float from = first->RouteDistance - first->AlongDistance;
    const float to = Points[j]->RouteDistance;
    // A distance before the segment's start takes the first cap: the line
    // is not stretched back beyond the two points.
    const float t = to > from ? bClamp((distance - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    return first->SpeedCaps[k] + (Points[j]->SpeedCaps[k] - first->SpeedCaps[k]) * t;
}

float FuturePoints::RouteDistanceOfTarget(const DriveTarget *target) const
{
    if (target == nullptr || target->Count <= 0) return 0.0f;
    // Keeps the index inside the target's arrays: a NextPoint past the end uses the last point.
    const int current = bClamp((int)target->NextPoint, 0, target->Count - 1);
    const int road = target->RoadNumbers[current], segment = target->SegmentIndices[current];
    for (int i = 0; i < Count; i++)
        if (Points[i]->RoadIndex == road && Points[i]->SegmentIndex == segment)
            return RouteDistanceOf(Points[i], target->Points[current]);
    return 0.0f;
}

void FuturePoints::CopyFrom(const FuturePoints &other)
{
    // Comes first, because it gives the old points back to the pool before new ones are drawn and
    // resets fields that are set below. The other list must therefore not be this one. The speed
    // average is emptied, not copied.
    Clear();
    RouteFixed = other.RouteFixed;
    CurrentIndex = other.CurrentIndex;
    ReportedIndex = other.ReportedIndex;
    ClearRequest = other.ClearRequest;
    FirstIntersectionIndex = other.FirstIntersectionIndex;
    Crossing = other.Crossing;
    FirstType9Index = other.FirstType9Index;
    LastTurnLinkDistance = other.LastTurnLinkDistance;
    TurnCount = other.TurnCount;
    for (int t = 0; t < other.TurnCount; t++)
        Turns[t].Copy(other.Turns[t]);
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
        LineEndDistances[k] = other.LineEndDistances[k];
    for (int i = 0; i < other.Count; i++)
    {
        const FuturePoint *from = other.Points[i];
        // The direction has to be given at creation, since it selects the point's class. The
        // segment is passed as null because both indices are copied directly below.
        FuturePoint *to = CreatePoint(nullptr, from->IsReversed());
        if (to == nullptr) break;
        to->RoadIndex = from->RoadIndex;
        to->SegmentIndex = from->SegmentIndex;
        to->RouteDistance = from->RouteDistance;
        to->AlongDistance = from->AlongDistance;
        to->Link = from->Link;
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
        {
            to->LineOffsets[k] = from->LineOffsets[k];
            to->LeftRooms[k] = from->LeftRooms[k];
            to->RightRooms[k] = from->RightRooms[k];
            to->SpeedCaps[k] = from->SpeedCaps[k];
        }
        Append(to);
    }
}

// Whether the segment belongs to a traffic intersection both of whose roads are enabled.
static bool IsActiveIntersection(const RoadSegment *segment)
{
    // The pair record's index is packed into the segment's flags. It is checked against the marker
    // for no pair and the size of the table before it is used.
    const int index = (int)((segment->Flags & SEGMENT_PAIR_MASK) >> SEGMENT_PAIR_SHIFT);
    if (index == SEGMENT_NO_PAIR || index >= TheRoadNetwork.PairRecordCount || TheRoadNetwork.PairRecords == nullptr)
        return false;
    return IsRoadPairRecordActive(&TheRoadNetwork.PairRecords[index]);
}

// Starts at the current point, or at 0 when there is none, and rebuilds every result from scratch.
// Whatever moves CurrentIndex or the route distances makes the earlier results stale.
void FuturePoints::ScanLineEnds()
{
    FirstIntersectionIndex = -1;
    FirstType9Index = -1;
    Crossing = 0;
    for (float &d : LineEndDistances)
        d = kNoDistance;
    const int from = bMax((int)CurrentIndex, 0);
    for (int i = from; i < Count; i++)
    {
        const FuturePoint *p = Points[i];
        const RoadSegment *segment = p->GetSegment();
        if (segment == nullptr) continue;
        const FuturePoint *previous = i > 0 ? Points[i - 1] : nullptr;
        // Lines are checked at the first point scanned and wherever the road changes, not at
        // points further along the same road. The first test also guards the second: previous is
        // read only when i is past from, so it is not null.
        if (i == from || previous->RoadIndex != p->RoadIndex)
        {
            // A missing line ends at the point before, the last place it could still be driven.
            // With points at 0, 40 and 90 and a new road without lane 5 at 90, lane 5 ends at 40.
            // The minimum keeps the nearest end when a line is missing more than once.
            const float end = previous != nullptr ? previous->RouteDistance : 0.0f;
            for (int k = 0; k < FUTURE_POINT_LINES; k++)
                if (!p->IsLinePresent(GetFutureLine(k))) LineEndDistances[k] = bMin(LineEndDistances[k], end);
        }
        if (FirstIntersectionIndex < 0 && IsActiveIntersection(segment)) FirstIntersectionIndex = i;
        // Looks at every link of the segment, not just the one the route takes, so a junction the
        // route passes by counts as well.
        for (int k = 0; k < segment->GetLinkCount(); k++)
        {
            const RoadLink *link = segment->GetLink(k);
            if (FirstType9Index < 0 && link->GetType(0) == kType9Link) FirstType9Index = i;
            if (link->Flags & kCrossingLink) Crossing = 1;
        }
    }
}

RoadSegment *FuturePoints::GetSegment(int i) const
{
    const FuturePoint *p = GetPoint(i);
    return p != nullptr ? p->GetSegment() : nullptr;
}

RoadLink *FuturePoints::GetLink(int i) const
{
    const FuturePoint *p = GetPoint(i);
    return p != nullptr ? p->Link : nullptr;
}

bool FuturePoints::IsReversed(int i) const
{
    const FuturePoint *p = GetPoint(i);
    return p != nullptr && p->IsReversed();
}

bool FuturePoints::ContainsSegment(const RoadSegment *segment) const
{
    // Points without a segment yield null, so a null argument would otherwise match them.
    if (segment == nullptr) return false;
    for (int i = 0; i < Count; i++)
        if (Points[i]->GetSegment() == segment) return true;
    return false;
}

// The snapshot: a point's fields as the block carries them, read into this
// image first so that a refused block leaves nothing half read.
struct FuturePointImage
{
    // Not part of the point's block. Snapshot carries the directions ahead of the points, and on a
    // read this picks the class to create.
    uint8_t Reversed;
    int16_t RoadIndex, SegmentIndex;
    float RouteDistance, AlongDistance;
    uint8_t Interpolated;
    RoadLink *Link;
    float Offsets[FUTURE_POINT_LINES], Left[FUTURE_POINT_LINES], Right[FUTURE_POINT_LINES], Caps[FUTURE_POINT_LINES];
};

static void TakeImage(const FuturePoint *p, FuturePointImage *image)
{
    image->Reversed = p->IsReversed() ? 1 : 0;
    image->RoadIndex = p->RoadIndex;
    image->SegmentIndex = p->SegmentIndex;
    image->RouteDistance = p->RouteDistance;
    image->AlongDistance = p->AlongDistance;
    image->Interpolated = p->Interpolated;
    image->Link = p->Link;
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
    {
        image->Offsets[k] = p->LineOffsets[k];
        image->Left[k] = p->LeftRooms[k];
        image->Right[k] = p->RightRooms[k];
        image->Caps[k] = p->SpeedCaps[k];
    }
}

// Leaves direction, owner and neighbour links alone; these come from CreatePoint and Append.
static void PutImage(const FuturePointImage &image, FuturePoint *p)
{
    p->RoadIndex = image.RoadIndex;
    p->SegmentIndex = image.SegmentIndex;
    p->RouteDistance = image.RouteDistance;
    p->AlongDistance = image.AlongDistance;
    p->Interpolated = image.Interpolated;
    p->Link = image.Link;
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
    {
        p->LineOffsets[k] = image.Offsets[k];
        p->LeftRooms[k] = image.Left[k];
        p->RightRooms[k] = image.Right[k];
        p->SpeedCaps[k] = image.Caps[k];
    }
}

// One function serves writing, hashing and reading, so the order of calls is the block's format
// and cannot differ between them. It works on an image because the quantised fields may come back
// changed.
static void VisitPoint(SnapshotStream *stream, FuturePointImage *image)
{
    stream->BeginBlock("FuturePoint");
    stream->Value16(&image->RoadIndex);
    stream->Value16(&image->SegmentIndex);
    stream->Value32(&image->RouteDistance);
    stream->Value32(&image->AlongDistance);
    stream->Value8(&image->Interpolated);
    SnapshotRoadLinkPointer(stream, &image->Link);
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
    {
        stream->QuantizedFloat(&image->Offsets[k], kOffsetRange);
        stream->QuantizedFloat(&image->Left[k], kOffsetRange);
        stream->QuantizedFloat(&image->Right[k], kOffsetRange);
        stream->QuantizedFloat(&image->Caps[k], kSpeedRange);
    }
    stream->EndBlock();
}

// Visits the record field by field in the block's own order, which differs from the order of
// declaration in TurnRecord. The calls must stay in this sequence for written blocks to be read
// back.
static void VisitTurn(SnapshotStream *stream, TurnRecord *turn)
{
    for (int k = 0; k < FUTURE_TURN_CONTROL_POINTS; k++)
    {
        stream->Bytes(&turn->ControlPoints[k], 8);
        stream->Value32(&turn->ControlDistances[k]);
    }
    for (int k = 0; k < 4; k++)
    {
        stream->Value8(&turn->EntryBrackets[k]);
        stream->Value8(&turn->ExitBrackets[k]);
    }
    stream->Value32(&turn->RacingSpeed);
    for (int k = 0; k < FUTURE_TURN_LANES; k++)
    {
        stream->Bytes(&turn->LaneApexPoints[k], 8);
        stream->Value32(&turn->LaneSpeeds[k]);
    }
    stream->Value32(&turn->TurnDistance);
    stream->Value8(&turn->ApexIndex);
    stream->Value8(&turn->Side);
}

// The list's header fields in block order.
struct FuturePointsHeader
{
    // Snapshot fills this struct by position, so the fields must keep the order of its initialiser
    // list.
    int32_t FirstIntersectionIndex;
    uint8_t Crossing;
    int32_t FirstType9Index;
    int32_t Count;
    int8_t CurrentIndex, ReportedIndex;
    uint8_t ClearRequest, RouteFixed;
    float LastTurnLinkDistance;
};

static void VisitHeader(SnapshotStream *stream, FuturePointsHeader *h)
{
    stream->Value32(&h->FirstIntersectionIndex);
    stream->Value8(&h->Crossing);
    stream->Value32(&h->FirstType9Index);
    stream->Value32(&h->Count);
    stream->Value8(&h->CurrentIndex);
    stream->Value8(&h->ReportedIndex);
    stream->Value8(&h->ClearRequest);
    stream->Value8(&h->RouteFixed);
    stream->Value32(&h->LastTurnLinkDistance);
}

// An index of the list: -1 (none) or one of its count points.
static bool IsListIndex(int index, int count)
{
    // With a count of 0 only -1 passes.
    return index >= -1 && index < count;
}

static bool IsTurnInList(const TurnRecord &turn, int count)
{
    if (!IsListIndex(turn.ApexIndex, count)) return false;
    for (int k = 0; k < 4; k++)
        if (!IsListIndex(turn.EntryBrackets[k], count) || !IsListIndex(turn.ExitBrackets[k], count)) return false;
    return true;
}

// Both indexes -1 (no segment) or naming a segment of the network.
static bool IsPointInNetwork(const FuturePointImage &image)
{
    if (image.RoadIndex == FUTURE_POINT_NO_INDEX && image.SegmentIndex == FUTURE_POINT_NO_INDEX) return true;
    return SegmentAt(image.RoadIndex, image.SegmentIndex) != nullptr;
}

void FuturePoints::Snapshot(SnapshotStream *stream)
{
    stream->BeginBlock("FuturePoints");
    if (stream->IsReading() || stream->IsHashing())
    {
        // The average is not carried in the block, so a read starts it again from 0, and hashing
        // resets it in the same way. Plain writing leaves it alone.
        if (LineSpeedAverage != nullptr) LineSpeedAverage->Reset(0.0f);
    }
    FuturePointsHeader h = {FirstIntersectionIndex, Crossing, FirstType9Index, Count, CurrentIndex,
                            ReportedIndex, ClearRequest, RouteFixed, LastTurnLinkDistance};
    // Writing and hashing share this path. Points go through an image, and only writing puts the
    // image back, so hashing leaves the points unchanged.
    if (!stream->IsReading())
    {
        VisitHeader(stream, &h);
        for (int i = 0; i < Count; i++)
        {
            // All directions come before the first point block; the reading side below takes them
            // in the same order.
            uint8_t reversed = Points[i]->IsReversed() ? 1 : 0;
            stream->Value8(&reversed);
        }
        for (int i = 0; i < Count; i++)
        {
            FuturePointImage image;
            TakeImage(Points[i], &image);
            VisitPoint(stream, &image);
            // Writing leaves the quantised values, as a read of the block would.
            if (stream->IsWriting()) PutImage(image, Points[i]);
        }
        for (float &d : LineEndDistances)
            stream->Value32(&d);
        stream->Value32(&TurnCount);
        for (int t = 0; t < TurnCount; t++)
            VisitTurn(stream, &Turns[t]);
        stream->EndBlock();
        return;
    }

    // From here to Clear everything goes into locals, so this list is untouched until the whole
    // block has been checked.
    VisitHeader(stream, &h);
    // The count is used as a loop bound and to index the fixed image array, so it is checked
    // before any further use.
    bool ok = !stream->Failed && h.Count >= 0 && h.Count <= FUTURE_POINTS_MAX;
    FuturePointImage images[FUTURE_POINTS_MAX];
    const int count = ok ? h.Count : 0;
    for (int i = 0; i < count; i++)
    {
        images[i].Reversed = 0;
        stream->Value8(&images[i].Reversed);
    }
    for (int i = 0; ok && i < count; i++)
    {
        // Gives every field a defined value before the read, so the network check below never
        // looks at uninitialised memory if the stream fills in nothing.
        images[i].RoadIndex = images[i].SegmentIndex = FUTURE_POINT_NO_INDEX;
        images[i].RouteDistance = images[i].AlongDistance = 0.0f;
        images[i].Interpolated = 0;
        images[i].Link = nullptr;
        for (int k = 0; k < FUTURE_POINT_LINES; k++)
            images[i].Offsets[k] = images[i].Left[k] = images[i].Right[k] = images[i].Caps[k] = 0.0f;
        VisitPoint(stream, &images[i]);
        ok = IsPointInNetwork(images[i]);
    }
    float ends[FUTURE_POINT_LINES] = {kNoDistance, kNoDistance, kNoDistance, kNoDistance, kNoDistance};
    int32_t turnCount = 0;
    TurnRecord turns[FUTURE_POINTS_MAX_TURNS];
    if (ok)
    {
        for (float &d : ends)
            stream->Value32(&d);
        stream->Value32(&turnCount);
        // Checked before the loop, because the turn count bounds the writes into the local array.
        ok = turnCount >= 0 && turnCount <= FUTURE_POINTS_MAX_TURNS;
    }
    for (int t = 0; ok && t < turnCount; t++)
    {
        turns[t] = TurnRecord();
        VisitTurn(stream, &turns[t]);
        // Tested against the number of points in the block, since the indices in a turn refer to
        // that list.
        ok = IsTurnInList(turns[t], count);
    }
    // The header's indices can be judged only now that the count is known to be good. The stream's
    // failure flag is tested again because any read since the header may have set it.
    ok = ok && !stream->Failed && IsListIndex(h.CurrentIndex, count) && IsListIndex(h.ReportedIndex, count) &&
         IsListIndex(h.FirstIntersectionIndex, count) && IsListIndex(h.FirstType9Index, count);
    // The old route goes in both cases: a refused block leaves an empty list, not the previous
    // one.
    Clear();
    if (!ok)
    {
        stream->Fail();
        stream->EndBlock();
        return;
    }
    for (int i = 0; i < count; i++)
    {
        FuturePoint *p = CreatePoint(nullptr, images[i].Reversed != 0);
        // The pool can run out part way, which leaves Count below the block's count. The points
        // already appended stay.
        if (p == nullptr) break;
        PutImage(images[i], p);
        Append(p);
    }
    // Compared with Count, the points actually created, and not with the block's count, so an
    // index to a point the pool could not supply becomes -1.
    FirstIntersectionIndex = h.FirstIntersectionIndex < Count ? h.FirstIntersectionIndex : -1;
    Crossing = h.Crossing;
    FirstType9Index = h.FirstType9Index < Count ? h.FirstType9Index : -1;
    CurrentIndex = h.CurrentIndex < Count ? h.CurrentIndex : (int8_t)-1;
    ReportedIndex = h.ReportedIndex < Count ? h.ReportedIndex : (int8_t)-1;
    ClearRequest = h.ClearRequest;
    RouteFixed = h.RouteFixed;
    LastTurnLinkDistance = h.LastTurnLinkDistance;
    for (int k = 0; k < FUTURE_POINT_LINES; k++)
        LineEndDistances[k] = ends[k];
    TurnCount = 0;
    // Turns whose apex point was not created are left out and the rest are packed together, so
    // TurnCount may end below the number read.
    for (int t = 0; t < turnCount; t++)
        if (turns[t].ApexIndex < Count) Turns[TurnCount++] = turns[t];
    stream->EndBlock();
}

