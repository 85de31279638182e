/*
 * Places a position on the track's path: it picks a path point, refines a parameter along the
 * curve of that point's node, and turns the arc length there into a track distance, fraction and
 * direction. The TrackPathCoordinate methods choose a position and sometimes a starting point,
 * then hand over to TrackPathManager::UpdateCoordinate. The coordinate remembers its point,
 * parameter and last position, so the next update can start from them instead of searching the
 * route. Nodes, points and curves belong to the manager and must be set up first.
 */
#include "world/paths/TrackPathCoordinate.h"

#include "base/QuickSpline.h"
#include "base/SnapshotStream.h"
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathManager.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The curve of a node is parameterised 0..n+1 over its n points and the two
// extension points: point i of the node lies at parameter i + 1.
static float CurveMinParameter()
{
    return 1.0f;
}

// The last of n points has index n - 1 and so lies at parameter n.
static float CurveMaxParameter(const TrackPathNode *node)
{
    return (float)node->PointCount;
}

static QuickSplinePoint CurveAt(QuickSpline *curve, float t)
{
    QuickSplinePoint p;
    curve->Evaluate(&p, t, QUICKSPLINE_POSITION);
    return p;
}

static bVector2 TangentAt(QuickSpline *curve, float t)
{
    QuickSplinePoint d;
    curve->Evaluate(&d, t, QUICKSPLINE_TANGENT);
    // Only the x and y parts are used, so the direction is a flat unit vector whatever the slope.
    return bVector2(d.x, d.y).Normalize();
}

// The parameter at which the arc length reaches arc (arc length grows with the
// parameter), held to the node's points.
static float ParameterForArc(QuickSpline *curve, const TrackPathNode *node, float arc)
{
    float lo = CurveMinParameter(), hi = CurveMaxParameter(node);
    // Each pass halves the interval, so 32 passes exhaust float precision. An arc outside the
    // node's range closes in on the nearer end.
    for (int i = 0; i < 32; i++)
    {
        const float mid = 0.5f * (lo + hi);
        if (CurveAt(curve, mid).w < arc)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5f * (lo + hi);
}

// Projects the point on the segment and sets side to the nearer end, 0 for a and 1 for b. For a =
// (0,0), b = (10,0) and point (7,3), t is 0.7, side 1 and the distance 3. A segment of zero length
// gives t = 0, hence the distance to a.
float PathPointToSegmentDistance(const bVector2 &a, const bVector2 &b, const bVector2 &point, int *side)
{
    const bVector2 ab = b - a;
    const float lengthSquared = bDot2D(ab, ab);
    const float t = lengthSquared > 0.0f ? bDot2D(point - a, ab) / lengthSquared : 0.0f;
    if (t <= 0.0f)
    {
        *side = 0;
        return bDistBetween2D(point, a);
    }
    if (t >= 1.0f)
    {
        *side = 1;
        return bDistBetween2D(point, b);
    }
    *side = t > 0.5f ? 1 : 0;
    return bDistBetween2D(point, a + ab * t);
}

static bVector2 PointPosition(const TrackPathPoint *p)
{
    return bVector2(p->X, p->Y);
}

// The distance from a position to the path polyline around a point: the
// segments to the previous and the next point of its node.
static float PolylineDistance(const TrackPathManager &m, const TrackPathPoint *h, const bVector2 &position)
{
    const TrackPathNode *node = m.GetNodeOfPoint(h);
    const int i = (int)(h - m.Points) - node->FirstPoint;
    // Starting from the point's own distance gives an answer for a node of one point, which has no
    // segments.
    float d = bDistBetween2D(position, PointPosition(h));
    int side;
    if (i > 0)
        d = bMin(d, PathPointToSegmentDistance(PointPosition(h - 1), PointPosition(h), position, &side));
    if (i + 1 < node->PointCount)
        d = bMin(d, PathPointToSegmentDistance(PointPosition(h), PointPosition(h + 1), position, &side));
    return d;
}

TrackPathPoint *TrackPathManager::FindNearestPathPoint(const bVector2 &position, bool routeOnly, float limit)
{
    // A negative limit means practically no limit. The comparison below is strict, so a point
    // exactly at the limit is not found.
    if (limit < 0.0f)
        limit = 1.0e8f;
    TrackPathPoint *best = nullptr;
    float bestDistance = limit;
    for (int ni = 0; ni < NodeCount; ni++)
    {
        const TrackPathNode &n = Nodes[ni];
        if (n.PointCount <= 0 || (routeOnly && GetCurve(&n) == nullptr))
            continue;
        // The node's box grown by the limit rules out nodes that cannot hold a point near enough,
        // before their points are walked.
        if (position.x < n.BoxMin[0] - limit || position.x > n.BoxMax[0] + limit || position.y < n.BoxMin[1] - limit ||
            position.y > n.BoxMax[1] + limit)
            continue;
        for (int i = 0; i < n.PointCount; i++)
        {
            TrackPathPoint *p = n.GetPoint(i);
            // A point counts for the node that owns it (damaged data may overlap ranges).
            if (p->Node != (uint16_t)ni)
                continue;
            const float d = bDistBetween2D(position, PointPosition(p));
            if (d < bestDistance)
            {
                best = p;
                bestDistance = d;
            }
        }
    }
    return best;
}

// Compares the node's points without a distance limit; on a tie the earlier point stays, and a
// node without points gives null.
TrackPathPoint *TrackPathManager::NearestPointOfNode(const RoadSegment *segment, TrackPathNode *node)
{
    const bVector2 position(segment->X, segment->Y);
    TrackPathPoint *best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < node->PointCount; i++)
    {
        TrackPathPoint *p = node->GetPoint(i);
        const float d = bDistBetween2D(position, PointPosition(p));
        if (best == nullptr || d < bestDistance)
        {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// The signed way from b to a, taken the short way round on a loop. With a length of 1000 and a
// half length of 500, a = 950 and b = 20 give 930, which wraps to -70. One wrap is enough while
// both distances lie within a single lap.
float TrackPathManager::LoopDistanceDelta(float a, float b) const
{
    float d = a - b;
    if (IsLooped)
    {
        if (d < -HalfTrackLength)
            d += TrackLength;
        else if (d > HalfTrackLength)
            d -= TrackLength;
    }
    return d;
}

// The same wrap on a scale of 100 a lap: 95 against 5 gives 90, which becomes -10.
float TrackPathManager::LoopPercentDelta(float a, float b) const
{
    float d = a - b;
    if (IsLooped)
    {
        if (d < -50.0f)
            d += 100.0f;
        else if (d > 50.0f)
            d -= 100.0f;
    }
    return d;
}

float TrackPathManager::CarDistanceDelta(const TrackPathCarState &a, const TrackPathCarState &b) const
{
    if (RaceRouteActive)
        return LoopDistanceDelta(a.TrackDistance, b.TrackDistance);
    // Without a race route the straight distance stands in, positive when a is ahead of b. Ahead
    // is judged by b's velocity, or by its facing when it moves at 1 or less and the velocity says
    // little.
    const bVector2 ab = a.Position - b.Position;
    const float distance = bLength2D(ab);
    const bVector2 heading = bLength2D(b.Velocity) > 1.0f ? b.Velocity : b.Forward;
    return bDot2D(ab, heading) < 0.0f ? -distance : distance;
}

bVector2 TrackPathManager::PointAtDistance(float distance, float lateralOffset, TrackPathNode *node)
{
    QuickSpline *curve = GetCurve(node);
    // Without a curve or with a zero scale the division below has no meaning, so the node's first
    // end is returned and the lateral offset ignored.
    if (curve == nullptr || node->Scale == 0.0f)
        return bVector2(node->End0[0], node->End0[1]);
    // The inverse of the distance formula in UpdateCoordinate; the two must change together. With
    // StartDistance 200, Scale 2 and CurveStartArc 10, distance 260 gives arc 40.
    const float arc = (distance - node->StartDistance) / node->Scale + node->CurveStartArc;
    const float t = ParameterForArc(curve, node, arc);
    const QuickSplinePoint p = CurveAt(curve, t);
    const bVector2 tangent = TangentAt(curve, t);
    // The offset runs along the tangent turned a quarter turn clockwise: for tangent (1,0), an
    // offset of 5 moves the point by -5 in y.
    return bVector2(p.x + tangent.y * lateralOffset, p.y - tangent.x * lateralOffset);
}

// The point to switch to from h: the far re-search (a route point within 128)
// when the position strays beyond the far threshold, else the alternatives of h
// beyond the near threshold; each candidate must beat d by its own distance + 1
// and a penalty for a jump in track distance.
static TrackPathPoint *ReSearch(TrackPathManager &m, TrackPathPoint *h, const bVector2 &position, float d)
{
    // This threshold value pins the coordinate to its point; the far search also refuses
    // candidates that carry it.
    if (h->NearThreshold == TRACK_PATH_NO_RESEARCH)
        return h;
    TrackPathPoint *candidates[3];
    int count = 0;
    // Twice the distance is compared, so a threshold of 100 is reached 50 units from the path.
    if (2.0f * d >= (float)h->FarThreshold)
    {
        TrackPathPoint *c = m.FindNearestPathPoint(position, true, 128.0f);
        if (c != nullptr && c != h && c->NearThreshold != TRACK_PATH_NO_RESEARCH)
            candidates[count++] = c;
    }
    else if (2.0f * d >= (float)h->NearThreshold)
    {
        for (int16_t a : h->Alternatives)
        {
            if (a < 0)
                continue;
            TrackPathPoint *c = &m.Points[a];
            const TrackPathNode *node = m.GetNodeOfPoint(c);
            if (node != nullptr && m.GetCurve(node) != nullptr)
                candidates[count++] = c;
        }
    }
    TrackPathPoint *best = h;
    float bestScore = d;
    for (int i = 0; i < count; i++)
    {
        // Jumps of up to 40 in track distance are free, and each further unit costs a quarter: a
        // jump of 100 costs 15. With d = 20 such a candidate must lie less than 4 from the
        // position, as 4 + 1 + 15 does not beat 20. This stops flicker between neighbouring paths.
        const float penalty =
            bMax(0.0f, (bAbs(m.LoopDistanceDelta(h->TrackDistance, candidates[i]->TrackDistance)) - 40.0f) * 0.25f);
        const float score = PolylineDistance(m, candidates[i], position) + 1.0f + penalty;
        if (score < bestScore)
        {
            best = candidates[i];
            bestScore = score;
        }
    }
    return best;
}

// The curve points one refinement has evaluated, by their exact parameter: the
// walk comes back to parameters it has seen (the one it stepped from, the one
// it ends on), and the curve gives the same point for the same parameter.
class CurveWalk
{
  public:
    CurveWalk(QuickSpline *curve, const bVector2 &position) : Curve(curve), Position(position) {}

    const QuickSplinePoint &At(float t)
    {
        // Comparing the bits finds exact repeats only; a parameter that differs by rounding is
        // evaluated again.
        const uint32_t key = std::bit_cast<uint32_t>(t);
        for (int i = 0; i < kKept; i++)
            if (Used[i] && Keys[i] == key) return Points[i];
        // Slots are reused in turn, the oldest first. A reference returned by At therefore holds
        // only until its slot is overwritten, so copy the point if more calls follow.
        const int slot = Next;
        Next = (Next + 1) % kKept;
        Keys[slot] = key;
        Used[slot] = true;
        Points[slot] = CurveAt(Curve, t);
        return Points[slot];
    }

    float SquaredDistance(float t)
    {
        const QuickSplinePoint &p = At(t);
        const float dx = p.x - Position.x, dy = p.y - Position.y;
        return dx * dx + dy * dy;
    }

  private:
    static const int kKept = 6;
    QuickSpline *Curve;
    bVector2 Position;
    uint32_t Keys[kKept] = {};
    bool Used[kKept] = {};
    QuickSplinePoint Points[kKept];
    int Next = 0;
};

// Walks the parameter to the curve point nearest the position: steps of 0.05,
// then finer steps around the best.
static float RefineParameter(CurveWalk &walk, const TrackPathNode *node, float t)
{
    // The walk goes downhill and stops at the first local minimum it cannot leave, so the starting
    // parameter decides which stretch of a winding curve is found.
    const float lo = CurveMinParameter(), hi = CurveMaxParameter(node);
    t = bClamp(t, lo, hi);
    float best = walk.SquaredDistance(t);
    static const float steps[3] = {0.05f, 0.01f, 0.002f};
    for (float step : steps)
    {
        for (int i = 0; i < 1000; i++)
        {
            // At an end of the range the clamped step lands on t itself, which is not strictly
            // better, so the walk cannot run off the node or stay there looping.
            const float up = bMin(t + step, hi), down = bMax(t - step, lo);
            const float du = walk.SquaredDistance(up);
            const float dd = walk.SquaredDistance(down);
            if (du < best && du <= dd)
            {
                t = up;
                best = du;
            }
            else if (dd < best)
            {
                t = down;
                best = dd;
            }
            else
            {
                break;
            }
        }
    }
    return t;
}

// The unresolved state keeps the position but has no point. Parameter is left alone, since the
// next point found differs from null and resets it.
static void SetUnresolved(TrackPathCoordinate *c, const bVector2 &position)
{
    c->Point = nullptr;
    c->LastPosition = position;
    c->CurvePoint = position;
    c->Direction = bVector2(1.0f, 0.0f);
    c->Distance = 0.0f;
    c->Fraction = 0.0f;
}

// Chooses a point from the hint, the remembered point or a route search, in that order, shifts it
// to a better one nearby, and refines the curve parameter from there. When no usable point is
// found the coordinate is left unresolved.
void TrackPathManager::UpdateCoordinate(TrackPathCoordinate *c, const bVector2 &position, TrackPathPoint *hint)
{
    TrackPathPoint *h = hint;
    if (h == nullptr)
    {
        h = c->Point;
        // The remembered point serves while the position moved at most 128 since the last update;
        // a longer jump needs a search of the route.
        if (h == nullptr || bDistBetween2D(position, c->LastPosition) > 128.0f)
            h = FindNearestPathPoint(position, true, -1.0f);
    }
    // A point off the route (a stale hint, or one from before the route was
    // built) is looked up afresh.
    if (h != nullptr && (GetPointIndex(h) < 0 || GetNodeOfPoint(h) == nullptr || GetCurve(GetNodeOfPoint(h)) == nullptr))
        h = FindNearestPathPoint(position, true, -1.0f);
    if (h == nullptr)
    {
        SetUnresolved(c, position);
        return;
    }
    TrackPathNode *node = GetNodeOfPoint(h);
    if (node == nullptr)
    {
        SetUnresolved(c, position);
        return;
    }
    // Step to the nearer neighbour within the node when it is the closer one.
    const int index = (int)(h - Points) - node->FirstPoint;
    // At most one step is taken per update. The next point must also beat the previous one when
    // that was nearer, so the nearest of the three wins.
    float nearest = bDistBetween2D(position, PointPosition(h));
    TrackPathPoint *step = h;
    if (index > 0 && bDistBetween2D(position, PointPosition(h - 1)) < nearest)
    {
        step = h - 1;
        nearest = bDistBetween2D(position, PointPosition(h - 1));
    }
    if (index + 1 < node->PointCount && bDistBetween2D(position, PointPosition(h + 1)) < nearest)
        step = h + 1;
    h = step;
    h = ReSearch(*this, h, position, PolylineDistance(*this, h, position));
    // The re-search may have moved to a point of another node, so the node and its curve are
    // fetched again.
    node = GetNodeOfPoint(h);
    QuickSpline *curve = GetCurve(node);
    // Damaged data may give a point to two nodes; one without a curve cannot place it.
    if (curve == nullptr)
    {
        SetUnresolved(c, position);
        return;
    }
    // A parameter belongs to the curve of its point's node, so a new point starts at its own
    // place: index 4 in the node gives 5. Zero marks an unset parameter, as valid ones begin at 1.
    if (h != c->Point || c->Parameter == 0.0f)
        c->Parameter = (float)((int)(h - Points) - node->FirstPoint + 1);
    CurveWalk walk(curve, position);
    const float t = RefineParameter(walk, node, c->Parameter);
    const QuickSplinePoint p = walk.At(t);
    bVector2 direction = TangentAt(curve, t);
    // On a node with negative scale the track distance falls as the parameter grows, so the
    // tangent is reversed to point towards rising distance.
    if (node->Scale < 0.0f)
        direction = direction * -1.0f;
    c->Point = h;
    c->Parameter = t;
    c->CurvePoint = bVector2(p.x, p.y);
    c->Direction = direction;
    // Arc length from the node's start, scaled to track distance: with StartDistance 200, Scale 2,
    // CurveStartArc 10 and p.w 40, the result is 260.
    c->Distance = node->Scale * (p.w - node->CurveStartArc) + node->StartDistance;
    c->Fraction = c->Distance / TrackLength;
    c->LastPosition = position;
}

TrackPathCoordinate::TrackPathCoordinate(const bVector2 &position)
{
    Clear();
    TheTrackPathManager.UpdateCoordinate(this, position, nullptr);
}

void TrackPathCoordinate::Clear()
{
    LastPosition = bVector2(0.0f, 0.0f);
    CurvePoint = bVector2(0.0f, 0.0f);
    Point = nullptr;
    Parameter = 0.0f;
    Fraction = 0.0f;
    Distance = 0.0f;
    Direction = bVector2(1.0f, 0.0f);
    // A zero threshold lets every Update through, since the movement it is compared with is never
    // negative.
    Threshold = 0.0f;
}

void TrackPathCoordinate::Update(const bVector2 &position)
{
    // Movement is measured as the sum of the x and y changes: 3 and 4 count as 7, not 5. Below the
    // threshold the old result stands.
    if (bAbs(position.x - LastPosition.x) + bAbs(position.y - LastPosition.y) >= Threshold)
        TheTrackPathManager.UpdateCoordinate(this, position, nullptr);
}

void TrackPathCoordinate::UpdateFresh(const bVector2 &position)
{
    // With no remembered point, UpdateCoordinate searches the route instead of continuing from the
    // old place.
    Point = nullptr;
    Update(position);
}

// Calls visit for every point of the nodes of an entry (-1: every entry).
template <typename F> static void ForEachEntryPoint(TrackPathManager &m, int entry, F visit)
{
    for (int e = 0; e < m.EntryCount; e++)
    {
        if (entry >= 0 && e != entry)
            continue;
        for (int k = 0; k < m.Entries[e].NodeCount; k++)
        {
            TrackPathNode *node = m.RouteNodes[m.Entries[e].FirstNode + k];
            for (int i = 0; i < node->PointCount; i++)
                visit(node->GetPoint(i));
        }
    }
}

void TrackPathCoordinate::SetAtDistance(float distance, float lateralOffset, int entry)
{
    TrackPathManager &m = TheTrackPathManager;
    TrackPathPoint *best = nullptr;
    float bestDelta = 0.0f;
    // A negative entry means the first entry here, whereas SetNearest passes it on and so searches
    // them all.
    ForEachEntryPoint(m, entry < 0 ? 0 : entry, [&](TrackPathPoint *p) {
        const float delta = bAbs(m.LoopDistanceDelta(p->TrackDistance, distance));
        if (best == nullptr || delta < bestDelta)
        {
            best = p;
            bestDelta = delta;
        }
    });
    if (best == nullptr)
    {
        Clear();
        return;
    }
    const bVector2 position = m.PointAtDistance(distance, lateralOffset, m.GetNodeOfPoint(best));
    // Passing the point as a hint starts the update on the chosen entry, where a plain search
    // could pick another path that runs close by.
    m.UpdateCoordinate(this, position, best);
}

void TrackPathCoordinate::SetNearest(const bVector2 &position, float distance, int entry)
{
    TrackPathManager &m = TheTrackPathManager;
    TrackPathPoint *best = nullptr;
    float bestScore = 0.0f;
    ForEachEntryPoint(m, entry, [&](TrackPathPoint *p) {
        // Four units of track distance weigh as much as one unit of space. A point 10 away with a
        // gap of 100 scores 35 and loses to one 30 away with no gap, which keeps the result on the
        // right stretch where the route passes near itself.
        const float score =
            bDistBetween2D(position, PointPosition(p)) + 0.25f * bAbs(m.LoopDistanceDelta(p->TrackDistance, distance));
        if (best == nullptr || score < bestScore)
        {
            best = p;
            bestScore = score;
        }
    });
    // When the entry has no points the hint is null, and the update falls back to the remembered
    // point or a search.
    m.UpdateCoordinate(this, position, best);
}

void TrackPathCoordinate::SetFromRoadSegment(const RoadSegment *segment, TrackPathNode *node)
{
    TrackPathManager &m = TheTrackPathManager;
    m.UpdateCoordinate(this, bVector2(segment->X, segment->Y), m.NearestPointOfNode(segment, node));
}

// Tests the position of the last update, not a new one. On an open track the distance may also
// overrun either end by the width: with length 1000 and width 150, -150 to 1150 counts as on the
// route.
bool TrackPathCoordinate::IsOnRoute(bool atLeast150) const
{
    const TrackPathManager &m = TheTrackPathManager;
    float w = m.RouteWidth;
    if (atLeast150 && w < 150.0f)
        w = 150.0f;
    if (bDistBetween2D(LastPosition, CurvePoint) > w)
        return false;
    return m.IsLooped || (Distance >= -w && Distance <= m.TrackLength + w);
}

void SnapshotTrackPathCoordinate(TrackPathCoordinate *c, SnapshotStream *stream)
{
    TrackPathManager &m = TheTrackPathManager;
    stream->BeginBlock("TrackPathCoordinate");
    stream->Value32(&c->LastPosition.x);
    stream->Value32(&c->LastPosition.y);
    stream->Value32(&c->CurvePoint.x);
    stream->Value32(&c->CurvePoint.y);
    // The point is stored as its index, since a pointer would mean nothing after a reload. The
    // order of the values is the stream's layout, the same for reading and writing.
    int16_t index = (int16_t)m.GetPointIndex(c->Point);
    stream->Value16(&index);
    stream->Value32(&c->Parameter);
    stream->Value32(&c->Fraction);
    stream->Value32(&c->Distance);
    stream->Value32(&c->Direction.x);
    stream->Value32(&c->Direction.y);
    // An index outside the current points becomes null, and the next update then looks the point
    // up again.
    if (stream->IsReading())
        c->Point = (index >= 0 && index < m.PointCount) ? &m.Points[index] : nullptr;
    stream->EndBlock();
}
