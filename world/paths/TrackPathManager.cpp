/*
 * Takes the track's path tables out of a chunk, checks and links them in place, and turns a chosen
 * route record into ordered nodes with a track distance at each path point. Load drops the
 * previous data, trims the zone table, refuses non-finite numbers and only then links indices into
 * pointers. BuildRoute later searches the node graph between successive control points, builds a
 * curve per route node and, for branching records, adds side routes that rejoin the main one.
 * Curves has one slot per node, and a filled slot is also how the search recognises a node that is
 * already on the route.
 */
#include "world/paths/TrackPathManager.h"

#include "base/MemoryPool.h"
#include "base/QuickSpline.h"
#include "base/bPrintf.h"
#include "base/core/PrintChannels.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/WorldChunkData.h"

#include <cmath>
#include <cstring>
#include <new>

TrackPathManager TheTrackPathManager;

// A route search visits at most this many nodes before it gives up, so that a
// damaged or hostile path graph cannot hold the loading for long.
static const int ROUTE_SEARCH_BUDGET = 200000;
// Shared by all branches of one search, whose state is copied at each link and so could not keep a
// common count. It is set to 0 before each outermost FindRoute call.
static int sRouteSearchVisits;

// The unloaded state at program start.
struct TrackPathManagerStart
{
    // The object has static storage, so Curves is already null here and Reset finds nothing to
    // free. What it adds over plain zeroes is mainly the non-zero defaults, such as a track length
    // of 1.
    TrackPathManagerStart() { TheTrackPathManager.Reset(); }
};
static TrackPathManagerStart sTrackPathManagerStart;

// Indexed by the zone type number, so the order here must follow the type values.
static const char *const sZoneTypeNames[ZONE_TYPE_COUNT] = {
    "NO_WRONG_WAY",    "WRONG_WAY",        "RESET",           "RESET_TO_POINT",    "GUIDED_RESET",
    "TUNNEL",          "OVERPASS",         "OVERPASS_SMALL",  "DRIFT_GATE",        "DRIFT_HOT_SPOT",
    "TUTORIAL",        "SHORTCUT",         "STREAMER_PREDICTION", "RACE_START_TRIGGER", "SHOP_TRIGGER",
    "SHOWCASE_TRIGGER", "TRAFFIC_TYPE",    "NEIGHBOURHOOD",   "SMS_TRIGGER",       "BANK_TRIGGER",
    "GARAGE",
};

const char *GetZoneTypeName(int type)
{
    return (type >= 0 && type < ZONE_TYPE_COUNT) ? sZoneTypeNames[type] : nullptr;
}

// RouteKeys holds the allowed keys first and the refused ones straight after: with AllowCount 2
// and RefuseCount 1, slots 0 and 1 allow and slot 2 refuses. An empty allow list admits every key
// that is not refused, and a key in both lists is refused.
bool TrackPathNode::AdmitsRouteKey(int key) const
{
    // Both bounds are cut to the array size, so large counts in the record cannot read past
    // RouteKeys.
    const int allow = AllowCount < TRACK_PATH_ROUTE_KEYS ? AllowCount : TRACK_PATH_ROUTE_KEYS;
    const int refuseEnd = allow + RefuseCount < TRACK_PATH_ROUTE_KEYS ? allow + RefuseCount : TRACK_PATH_ROUTE_KEYS;
    bool allowed = allow == 0;
    for (int i = 0; i < allow; i++)
        allowed = allowed || RouteKeys[i] == (uint16_t)key;
    for (int i = allow; i < refuseEnd; i++)
        if (RouteKeys[i] == (uint16_t)key)
            return false;
    return allowed;
}

void TrackPathManager::ResetRoute()
{
    // Curves has exactly NodeCount slots, so this loop must run while both still describe the same
    // load. Clearing each slot lets the route be reset again without a second delete.
    for (int i = 0; Curves != nullptr && i < NodeCount; i++)
    {
        delete Curves[i];
        Curves[i] = nullptr;
    }
    // The length is 1 rather than 0 while no route is built, so a fraction taken as distance /
    // length stays defined.
    TrackLength = 1.0f;
    HalfTrackLength = 1.0f;
    RouteWidth = 128.0f;
    IsLooped = 0;
    Reversed = 0;
    RaceRouteActive = 0;
    RouteKey = 0;
    std::memset(Entries, 0, sizeof(Entries));
    EntryCount = 0;
    RouteNodeCount = 0;
}

void TrackPathManager::Reset()
{
    // Must come first: it needs NodeCount and Curves to find the splines, and both are cleared
    // below.
    ResetRoute();
    if (Curves != nullptr)
        bFree(Curves);
    // Only the curve array was allocated here. The tables point into the loaded chunk data, so
    // they are forgotten and not freed.
    Curves = nullptr;
    Nodes = nullptr;
    Points = nullptr;
    Routes = nullptr;
    Zones = nullptr;
    Barriers = nullptr;
    NodeCount = PointCount = RouteCount = ZoneBytes = ZoneCount = BarrierCount = 0;
    std::memset(ZoneTypeIndex, 0, sizeof(ZoneTypeIndex));
}

// The next zone record after one, or null when it would leave the zone table.
static TrackPathZone *NextZoneRecord(const TrackPathManager &m, const TrackPathZone *z)
{
    // Relies on CountZones having run: ZoneBytes then ends right after the last accepted record,
    // and each accepted Size is at least the header, so the walk moves forward.
    uint8_t *next = (uint8_t *)z + z->Size;
    return next < m.Zones + m.ZoneBytes ? (TrackPathZone *)next : nullptr;
}

// Counts the zones: a record must be at least its header and its points long,
// a multiple of 4 bytes, and lie inside the table; the first that is not ends
// the table there.
static void CountZones(TrackPathManager &m)
{
    int32_t offset = 0, count = 0;
    while (offset + (int32_t)sizeof(TrackPathZone) <= m.ZoneBytes)
    {
        const TrackPathZone *z = (const TrackPathZone *)(m.Zones + offset);
        // Each zone point takes 8 bytes, so a zone with 3 points needs its header plus 24. A
        // negative count is taken as 0 here and rejected by the test below.
        const int32_t needed = (int32_t)sizeof(TrackPathZone) + 8 * (z->PointCount > 0 ? z->PointCount : 0);
        if (z->PointCount < 0 || z->Size < needed || (z->Size & 3) != 0 || offset + z->Size > m.ZoneBytes)
            break;
        offset += z->Size;
        count++;
    }
    // Shrinking the byte size to the accepted records lets later walks step by Size without
    // repeating these checks.
    m.ZoneBytes = offset;
    m.ZoneCount = count;
}

// Whether all count values from values on are finite; *bad receives the index of the first that is not.
static bool AllFinite(const float *values, int count, int *bad)
{
    for (int i = 0; i < count; i++)
        if (!std::isfinite(values[i]))
        {
            *bad = i;
            return false;
        }
    return true;
}

// Names the first record of the path data that holds a coordinate, length or
// placement that is not a finite number (which no query over the path could
// use), or returns false when every one is finite. The values the route build
// writes are not looked at.
static bool FindNonFiniteRecord(const TrackPathManager &m, char *what, int size)
{
    // Must follow CountZones, because the zone loop trusts Size and PointCount of each record it
    // steps over.
    int bad = 0;
    for (int i = 0; i < m.PointCount; i++)
        if (!AllFinite(&m.Points[i].X, 2, &bad))
        {
            bSNPrintf(what, size, "point %d's %s", i, bad == 0 ? "x" : "y");
            return true;
        }
    for (int i = 0; i < m.NodeCount; i++)
    {
        const TrackPathNode &n = m.Nodes[i];
        // The five groups, their value counts and their names run in parallel; a change to one
        // array needs the same change in the others and in the loop bound.
        const float *groups[] = {&n.Length, n.End0, n.End1, n.BoxMin, n.BoxMax};
        const int counts[] = {1, 2, 2, 2, 2};
        const char *const names[] = {"length", "first end", "last end", "box", "box"};
        for (int g = 0; g < 5; g++)
            if (!AllFinite(groups[g], counts[g], &bad))
            {
                bSNPrintf(what, size, "node %d's %s", i, names[g]);
                return true;
            }
    }
    int index = 0;
    for (const uint8_t *at = m.Zones; at != nullptr && at < m.Zones + m.ZoneBytes; index++)
    {
        const TrackPathZone *z = (const TrackPathZone *)at;
        if (!AllFinite(z->Placement, 4, &bad) || !AllFinite(&z->AudioValue, 1, &bad) ||
            !AllFinite(z->BoxMin, 2, &bad) || !AllFinite(z->BoxMax, 2, &bad) ||
            !AllFinite(z->GetPoints(), 2 * z->PointCount, &bad))
        {
            const char *type = GetZoneTypeName((int)z->Type);
            bSNPrintf(what, size, "zone %d (%s)", index, type != nullptr ? type : "of no type");
            return true;
        }
        at += z->Size;
    }
    for (int i = 0; i < m.RouteCount; i++)
        if (!AllFinite(&m.Routes[i].ControlPoints[0][0], 2 * m.Routes[i].GetControlPointCount(), &bad))
        {
            // The control points are checked as one flat run of x, y pairs, so the value index is
            // halved: value 7 is the y of control point 3.
            bSNPrintf(what, size, "route %d's control point %d", i, bad / 2);
            return true;
        }
    for (int i = 0; i < m.BarrierCount; i++)
        if (!AllFinite(m.Barriers[i].A, 2, &bad) || !AllFinite(m.Barriers[i].B, 2, &bad))
        {
            bSNPrintf(what, size, "barrier %d", i);
            return true;
        }
    return false;
}

// Returns 0 both for a chunk with another id and for refused data; in the first case the loaded
// path data stays, in the second it is gone. If a sub-chunk id occurs twice, the later one
// replaces the earlier.
int TrackPathManager::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_PATH)
        return 0;
    TrackPathManager &m = TheTrackPathManager;
    m.Reset();
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        const ChunkSpan span = GetChunkRecords(c);
        switch (c->GetID())
        {
        case BCHUNK_TRACK_PATH_POINTS:
            m.Points = (TrackPathPoint *)span.Data;
            // Points are referred to by signed 16-bit indices (see Alternatives, where -1 means
            // none), which reach no further than 32767.
            m.PointCount = (int32_t)bMin((int)span.Count(sizeof(TrackPathPoint)), 32767);
            break;
        case BCHUNK_TRACK_PATH_NODES:
            m.Nodes = (TrackPathNode *)span.Data;
            // A point names its node in 16 bits with 0xFFFF meaning none, so 65535 nodes, indices
            // 0 to 65534, are the most that can be told apart.
            m.NodeCount = (int32_t)bMin((int)span.Count(sizeof(TrackPathNode)), 65535);
            break;
        case BCHUNK_TRACK_PATH_ZONES:
            m.Zones = span.Data;
            m.ZoneBytes = (int32_t)span.Size;
            break;
        case BCHUNK_TRACK_PATH_ROUTES:
            m.Routes = (TrackRouteRecord *)span.Data;
            m.RouteCount = (int32_t)span.Count(sizeof(TrackRouteRecord));
            break;
        case BCHUNK_TRACK_PATH_BARRIERS:
            m.Barriers = (TrackBarrier *)span.Data;
            m.BarrierCount = (int32_t)span.Count(sizeof(TrackBarrier));
            break;
        default:
            break;
        }
    }
    // The order matters: the finite check walks the zones that this call has bounded, and linking
    // starts only once the data is accepted.
    CountZones(m);
    char what[96];
    if (FindNonFiniteRecord(m, what, (int)sizeof(what)))
    {
        // Nothing of the path data is kept: its loader names the file.
        SysPrintAlert("vexorun: track path: %s is not a finite number; the path data is refused\n", what);
        m.Reset();
        return 0;
    }
    m.LinkPathData();
    return 1;
}

int TrackPathManager::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_PATH)
        return 0;
    TheTrackPathManager.Reset();
    return 1;
}

int LoadTrackPathChunk(bChunk *chunk)
{
    return TrackPathManager::Load(chunk);
}

int UnloadTrackPathChunk(bChunk *chunk)
{
    return TrackPathManager::Unload(chunk);
}

// Rewrites the records in place, in passes that build on each other: node point ranges first, then
// the owner of each point, which is decided from those ranges, then the zone index. Bad indices
// are neutralised one by one and do not fail the load.
void TrackPathManager::LinkPathData()
{
    if (NodeCount > 0)
    {
        Curves = (QuickSpline **)bMalloc(NodeCount * (int)sizeof(QuickSpline *), 0);
        // Without the curve array the node table is treated as empty, which keeps NodeCount equal
        // to the number of curve slots.
        if (Curves == nullptr)
            NodeCount = 0;
        else
            std::memset(Curves, 0, (size_t)NodeCount * sizeof(QuickSpline *));
    }
    for (int ni = 0; ni < NodeCount; ni++)
    {
        TrackPathNode &n = Nodes[ni];
        // A node whose point range does not lie in the point table has no points.
        if (n.FirstPoint < 0 || n.FirstPoint > n.EndPoint || n.EndPoint > PointCount)
            n.FirstPoint = n.EndPoint = 0;
        n.PointCount = (int16_t)(n.EndPoint - n.FirstPoint);
        // This is the base of the whole point table, not the node's first point; FirstPoint
        // remains the offset into it.
        n.Points = n.PointCount > 0 ? Points : (TrackPathPoint *)nullptr;
        for (int e = 0; e < 2; e++)
        {
            for (int k = 0; k < TRACK_PATH_LINKS_PER_END; k++)
            {
                TrackPathLink &l = n.Links[e][k];
                // A slot past the end's link count, a node outside the table or an end other than
                // 0 or 1 gives a null target, which the route searches skip.
                const bool valid = k < n.GetLinkCount(e) && l.TargetNode < NodeCount && l.TargetEnd <= 1;
                l.Target = valid ? &Nodes[l.TargetNode] : (TrackPathNode *)nullptr;
            }
        }
        n.BarrierCount = (int16_t)bClamp((int)n.BarrierCount, 0, TRACK_PATH_NODE_BARRIERS);
    }
    // The point ranges decide which node a point belongs to: the node it names
    // when that node's range holds it, else the first node whose range does.
    for (int ni = 0; ni < NodeCount; ni++)
    {
        const TrackPathNode &n = Nodes[ni];
        for (int i = n.FirstPoint; i < n.EndPoint; i++)
        {
            const TrackPathNode *owner = GetNodeOfPoint(&Points[i]);
            // Once a node claims a point, later nodes find a valid owner and leave it alone. If
            // point 12 names a node that does not hold it, and nodes 3 and 4 both do, node 3 gets
            // it.
            if (owner == nullptr || i < owner->FirstPoint || i >= owner->EndPoint)
                Points[i].Node = (uint16_t)ni;
        }
    }
    for (int i = 0; i < PointCount; i++)
    {
        TrackPathPoint &p = Points[i];
        const TrackPathNode *owner = GetNodeOfPoint(&p);
        // What is still unowned lies in no node's range. The marker makes GetNodeOfPoint return
        // null for it.
        if (owner == nullptr || i < owner->FirstPoint || i >= owner->EndPoint)
            p.Node = 0xFFFF;
        for (int16_t &a : p.Alternatives)
            if (a < -1 || a >= PointCount)
                a = -1;
    }
    // The first zone of each type (the zones are sorted by type) and the end.
    TrackPathZone *z = ZoneCount > 0 ? (TrackPathZone *)Zones : nullptr;
    // The zone pointer only moves forward, so a type without zones gets the first zone of a later
    // type. With zones of types 0, 0 and 2, slots 1 and 2 both point at the third zone, and the
    // slots from 3 on are null.
    for (int t = 0; t < ZONE_TYPE_COUNT; t++)
    {
        while (z != nullptr && z->Type < (uint32_t)t)
            z = NextZoneRecord(*this, z);
        ZoneTypeIndex[t] = z;
    }
    ZoneTypeIndex[ZONE_TYPE_COUNT] = nullptr;
}

int TrackPathManager::GetNodeIndex(const TrackPathNode *node) const
{
    if (node == nullptr || node < Nodes || node >= Nodes + NodeCount)
        return -1;
    return (int)(node - Nodes);
}

int TrackPathManager::GetPointIndex(const TrackPathPoint *point) const
{
    if (point == nullptr || point < Points || point >= Points + PointCount)
        return -1;
    return (int)(point - Points);
}

TrackPathNode *TrackPathManager::GetNode(int index) const
{
    return (index >= 0 && index < NodeCount) ? &Nodes[index] : nullptr;
}

TrackPathNode *TrackPathManager::GetNodeOfPoint(const TrackPathPoint *point) const
{
    // The point itself must not be null; only a point without a node gives a null result.
    return GetNode(point->Node == 0xFFFF ? -1 : point->Node);
}

TrackPathNode *TrackPathManager::FindNodeByKey(uint32_t key) const
{
    for (int i = 0; i < NodeCount; i++)
        if (Nodes[i].Key == key)
            return &Nodes[i];
    return nullptr;
}

QuickSpline *TrackPathManager::GetCurve(const TrackPathNode *node) const
{
    const int i = GetNodeIndex(node);
    return i >= 0 && Curves != nullptr ? Curves[i] : nullptr;
}

bVector2 TrackPathManager::GetPathDirection(const TrackPathPoint *point) const
{
    const TrackPathNode *node = GetNodeOfPoint(point);
    if (node == nullptr || node->PointCount < 2)
        return bVector2(1.0f, 0.0f);
    const int i = (int)(point - Points) - node->FirstPoint;
    // The step follows the stored order of the points, whichever way the route runs. In a node of
    // 5 points, point 4 has no successor and uses the step from 3 to 4.
    const TrackPathPoint *a = i + 1 < node->PointCount ? point : point - 1;
    const TrackPathPoint *b = a + 1;
    return bVector2(b->X - a->X, b->Y - a->Y).Normalize();
}

// The position of a node's end (0: its first point, 1: its last).
static bVector2 NodeEnd(const TrackPathNode *node, int end)
{
    return end == 0 ? bVector2(node->End0[0], node->End0[1]) : bVector2(node->End1[0], node->End1[1]);
}

// The step from a node's end point to the point next to it inside the node.
static bVector2 InwardStep(const TrackPathNode *node, int end)
{
    // With no inner point the step is zero, so an extension built from it falls on the join
    // itself.
    if (node->PointCount < 2)
        return bVector2(0.0f, 0.0f);
    const TrackPathPoint *a = end == 0 ? node->GetPoint(0) : node->GetPoint(node->PointCount - 1);
    const TrackPathPoint *b = end == 0 ? node->GetPoint(1) : node->GetPoint(node->PointCount - 2);
    return bVector2(b->X - a->X, b->Y - a->Y);
}

// The extensions are in stored order: one before the first point, one after the last, however the
// node is travelled. On success the new spline belongs to Curves; a node with fewer than two
// points gets none.
bool TrackPathManager::BuildNodeCurve(TrackPathNode *node, const bVector2 *startExtension,
                                      const bVector2 *endExtension)
{
    const int index = GetNodeIndex(node);
    const int n = node->PointCount;
    if (index < 0 || Curves == nullptr || n < 2)
        return false;
    delete Curves[index];
    Curves[index] = nullptr;
    QuickSpline *curve = new (std::nothrow) QuickSpline(QUICKSPLINE_CLAMPED, 0, n + 2);
    if (curve == nullptr || curve->Capacity < n + 2)
    {
        delete curve;
        return false;
    }
    curve->SetNumPoints(n + 2);
    const TrackPathPoint *first = node->GetPoint(0);
    const TrackPathPoint *last = node->GetPoint(n - 1);
    const bVector2 p0(first->X, first->Y), p1(first[1].X, first[1].Y);
    const bVector2 pn(last->X, last->Y), pm(last[-1].X, last[-1].Y);
    // Without a neighbour the first step is mirrored: p0 (10, 0) and p1 (14, 0) give an extension
    // at (6, 0). The other end works the same way.
    const bVector2 start = startExtension != nullptr ? *startExtension : p0 - (p1 - p0);
    const bVector2 end = endExtension != nullptr ? *endExtension : pn + (pn - pm);
    curve->SetPoint(0, start.x, start.y, 0.0f);
    // The extension takes slot 0, so node point i is spline point i + 1. SetNodeDistanceMapping
    // depends on the same shift.
    for (int i = 0; i < n; i++)
        curve->SetPoint(i + 1, first[i].X, first[i].Y, 0.0f);
    curve->SetPoint(n + 1, end.x, end.y, 0.0f);
    curve->ComputeArcLengths(16);
    const QuickSplinePoint *points = curve->GetPoints();
    // Arc lengths are measured from the extension point, so its stretch is taken off: 4 at the
    // first node point and 104 at the last give a curve length of 100.
    node->CurveStartArc = points[1].w;
    node->CurveLength = points[n].w - points[1].w;
    Curves[index] = curve;
    return true;
}

// StartDistance and EndDistance belong to the node's first and last point, not to entry and exit.
// A node of length 100 entered at end 1 with start 500 and scale 1 gets 600, 500 and scale -1, so
// a point 30 along the curve lies at 30 x -1 + 600 = 570.
void TrackPathManager::SetNodeDistanceMapping(TrackPathNode *node, int entryEnd, float start, float scale)
{
    const float lower = start;
    const float upper = start + scale * node->CurveLength;
    node->LowerDistance = lower;
    node->UpperDistance = upper;
    if (entryEnd == 1)
    {
        node->StartDistance = upper;
        node->EndDistance = lower;
        node->Scale = -scale;
    }
    else
    {
        node->StartDistance = lower;
        node->EndDistance = upper;
        node->Scale = scale;
    }
    const QuickSpline *curve = GetCurve(node);
    if (curve == nullptr)
        return;
    const QuickSplinePoint *points = curve->GetPoints();
    for (int i = 0; i < node->PointCount; i++)
        node->GetPoint(i)->TrackDistance = (points[i + 1].w - node->CurveStartArc) * node->Scale + node->StartDistance;
}

// Handles the nodes in travel order, because each start after the first is looked up on the route
// as built so far. Returns the upper distance of the last node that got a curve, or the entry's
// start distance if none did.
float TrackPathManager::ComputeRouteDistances(int entry, bool closed, float scale)
{
    const TrackRouteEntry &e = Entries[entry];
    const int count = e.NodeCount;
    float result = e.StartDistance;
    for (int k = 0; k < count; k++)
    {
        TrackPathNode *node = RouteNodes[e.FirstNode + k];
        const int end = RouteNodeEnds[e.FirstNode + k];
        const int index = GetNodeIndex(node);
        // The old curve goes before the lookup below, so the node has none of its own while its
        // start distance is being resolved.
        delete Curves[index];
        Curves[index] = nullptr;
        // Extension points continue the neighbouring nodes' steps across the joins.
        bVector2 entryExtension, exitExtension;
        const bool hasPrevious = k > 0 || closed;
        const bool hasNext = k + 1 < count || closed;
        if (hasPrevious)
        {
            // Adding count - 1 before the modulo wraps backwards: with 3 nodes on a closed route,
            // node 0 follows node 2. The step is taken at the end where the previous node is left,
            // the opposite of its entry end.
            const int pk = e.FirstNode + (k + count - 1) % count;
            entryExtension = NodeEnd(node, end) + InwardStep(RouteNodes[pk], 1 - RouteNodeEnds[pk]);
        }
        if (hasNext)
        {
            const int nk = e.FirstNode + (k + 1) % count;
            exitExtension = NodeEnd(node, 1 - end) + InwardStep(RouteNodes[nk], RouteNodeEnds[nk]);
        }
        // The spline wants its extensions in stored order, so for a node entered at end 1 the exit
        // extension goes before the first point and the entry extension after the last.
        const bVector2 *startExtension = end == 0 ? (hasPrevious ? &entryExtension : nullptr)
                                                  : (hasNext ? &exitExtension : nullptr);
        const bVector2 *endExtension = end == 0 ? (hasNext ? &exitExtension : nullptr)
                                                : (hasPrevious ? &entryExtension : nullptr);
        float start = e.StartDistance;
        if (k > 0)
        {
            TrackPathCoordinate c;
            UpdateCoordinate(&c, NodeEnd(node, end), nullptr);
            start = c.Distance;
        }
        node->EnteredDirection = (uint32_t)end;
        if (!BuildNodeCurve(node, startExtension, endExtension))
            continue;
        SetNodeDistanceMapping(node, end, start, scale);
        result = node->UpperDistance;
    }
    return result;
}

TrackRouteRecord *TrackPathManager::FindRouteRecord(int routeKey)
{
    for (int i = 0; i < RouteCount; i++)
        if (Routes[i].Key == (int16_t)routeKey)
            return &Routes[i];
    return nullptr;
}

// An unknown key leaves the current route as it was, whereas a failed build has already cleared
// it.
bool TrackPathManager::SelectRoute(int routeKey, bool reversed)
{
    const TrackRouteRecord *route = FindRouteRecord(routeKey);
    if (route == nullptr)
        return false;
    RaceRouteActive = BuildRoute(route, reversed) ? 1 : 0;
    return RaceRouteActive != 0;
}

static bool SearchHolds(const TrackRouteSearch *s, const TrackPathNode *node)
{
    for (int i = 0; i < s->NodeCount; i++)
        if (s->Nodes[i] == node)
            return true;
    return false;
}

// Depth-first search for the shortest way by summed node Length. With a Target it ends on that
// node; with none it ends on the first node that has a curve, which means it met the route again.
// On failure the caller's state may already hold extra nodes, so it must be discarded.
bool TrackPathManager::FindRoute(TrackRouteSearch *s, TrackPathNode *node, int entryEnd, int depth)
{
    // Once the budget is spent each further call fails at once, which unwinds the recursion; a way
    // already found on an outer level can still be returned.
    if (++sRouteSearchVisits > ROUTE_SEARCH_BUDGET)
        return false;
    if (s->NodeCount >= TRACK_ROUTE_SEARCH_NODES || !node->AdmitsRouteKey(s->RouteKey))
        return false;
    if (SearchHolds(s, node) && node != s->Target)
        return false;
    // Barrier state is read at the time of the search, so barriers have to be switched before the
    // route is built. Indices outside the table are ignored.
    for (int i = 0; i < node->BarrierCount; i++)
    {
        const int b = node->Barriers[i];
        if (b >= 0 && b < BarrierCount && Barriers[b].Enabled != 0)
            return false;
    }
    if (s->Target != nullptr || GetCurve(node) == nullptr)
    {
        s->Nodes[s->NodeCount] = node;
        s->Ends[s->NodeCount] = (uint8_t)entryEnd;
        s->NodeCount++;
        s->AccumulatedLength += node->Length;
        if (node == s->Target)
            return true;
        // The target test comes first, so a MaxDepth of 10 allows 11 nodes when the last is the
        // target. A branch already longer than the best way found is dropped here.
        if (depth + 1 > s->MaxDepth || s->AccumulatedLength > s->BestLength)
            return false;
        const int exitEnd = 1 - entryEnd;
        TrackRouteSearch winner;
        bool found = false;
        float best = s->BestLength;
        for (int k = 0; k < node->GetLinkCount(exitEnd); k++)
        {
            const TrackPathLink &link = node->Links[exitEnd][k];
            TrackPathNode *target = link.Target.Get();
            if (target == nullptr)
                continue;
            // Each link works on its own copy, so a failed branch leaves no nodes behind, and the
            // shortened bound prunes the links tried after it. Of two equally long ways the first
            // is kept.
            TrackRouteSearch copy = *s;
            copy.BestLength = best;
            if (!FindRoute(&copy, target, link.TargetEnd, depth + 1))
                continue;
            if (!found || copy.AccumulatedLength < winner.AccumulatedLength)
            {
                winner = copy;
                best = copy.AccumulatedLength;
                found = true;
            }
        }
        if (!found)
            return false;
        *s = winner;
        s->BestLength = best;
        return true;
    }
    // A side route meeting the route again: only in the direction the route
    // runs there, ahead of where it left, and not too roundabout.
    if (entryEnd != (int)node->EnteredDirection)
        return false;
    float distance = entryEnd == 1 ? node->EndDistance : node->StartDistance;
    // On a loop the start line is both 0 and the full length. Leaving at 4800 on a 5000 track and
    // rejoining at 0 must count as 5000, or the way would seem to lead backwards.
    if (IsLooped && distance == 0.0f)
        distance = TrackLength;
    // The distance gained must be at least half the length driven: leaving at 1000 and rejoining
    // at 1300 passes with 400 driven (0.75) and fails with 700 (0.43). The middle test also keeps
    // the division from having a zero divisor.
    if (distance < s->StartDistance || !(s->AccumulatedLength > 0.0f) ||
        (distance - s->StartDistance) / s->AccumulatedLength < 0.5f)
        return false;
    s->ResultDistance = distance;
    return true;
}

// Appends a found node to the route: a node equal to the last appended (or, on a
// looped route, to the first) is kept once; any other repeat fails the build.
static bool AppendRouteNode(TrackPathManager &m, TrackPathNode *node, int end)
{
    // Successive searches share a node, since one starts where the last ended: A B C followed by C
    // D becomes A B C D.
    if (m.RouteNodeCount > 0 && m.RouteNodes[m.RouteNodeCount - 1] == node)
        return true;
    if (m.IsLooped && m.RouteNodeCount > 0 && m.RouteNodes[0] == node)
        return true;
    for (int i = 0; i < m.RouteNodeCount; i++)
        if (m.RouteNodes[i] == node)
            return false;
    if (m.RouteNodeCount >= TRACK_ROUTE_NODES)
        return false;
    m.RouteNodes[m.RouteNodeCount] = node;
    m.RouteNodeEnds[m.RouteNodeCount] = (uint8_t)end;
    m.RouteNodeCount++;
    return true;
}

// BestLength starts as a bound meant to exceed any real way. A null target selects the search for
// a way back onto the route.
static void InitSearch(TrackRouteSearch *s, int routeKey, TrackPathNode *target, int maxDepth)
{
    std::memset(s, 0, sizeof(*s));
    s->BestLength = 9999999.0f;
    s->MaxDepth = maxDepth;
    s->Target = target;
    s->RouteKey = routeKey;
}

// Side routes: from every exit of the route's nodes into a node without a
// curve, a search for a way back onto the route further along.
static void FindSideRoutes(TrackPathManager &m)
{
    // EntryCount grows inside the loop, so side routes found here are searched for side routes of
    // their own.
    for (int entry = 0; entry < m.EntryCount; entry++)
    {
        for (int k = 0; k < m.Entries[entry].NodeCount; k++)
        {
            const int at = m.Entries[entry].FirstNode + k;
            TrackPathNode *node = m.RouteNodes[at];
            const int exitEnd = 1 - m.RouteNodeEnds[at];
            for (int l = 0; l < node->GetLinkCount(exitEnd); l++)
            {
                const TrackPathLink &link = node->Links[exitEnd][l];
                TrackPathNode *target = link.Target.Get();
                // A node with a curve is already on the main route or on an earlier side route, so
                // it is not entered a second time.
                if (target == nullptr || m.GetCurve(target) != nullptr)
                    continue;
                // Full tables end the whole search, and the side routes found so far stay.
                if (m.EntryCount >= TRACK_ROUTE_ENTRIES || m.RouteNodeCount >= TRACK_ROUTE_NODES)
                    return;
                TrackPathCoordinate c;
                m.UpdateCoordinate(&c, NodeEnd(target, link.TargetEnd), nullptr);
                TrackRouteSearch s;
                InitSearch(&s, m.RouteKey, nullptr, 15);
                s.StartDistance = c.Distance;
                sRouteSearchVisits = 0;
                if (!m.FindRoute(&s, target, link.TargetEnd, 0) || s.NodeCount == 0 ||
                    m.RouteNodeCount + s.NodeCount > TRACK_ROUTE_NODES)
                    continue;
                TrackRouteEntry &e = m.Entries[m.EntryCount];
                e.FirstNode = m.RouteNodeCount;
                e.NodeCount = s.NodeCount;
                for (int i = 0; i < s.NodeCount; i++)
                {
                    m.RouteNodes[m.RouteNodeCount] = s.Nodes[i];
                    m.RouteNodeEnds[m.RouteNodeCount] = s.Ends[i];
                    m.RouteNodeCount++;
                }
                m.EntryCount++;
                e.StartDistance = c.Distance;
                e.EndDistance = s.ResultDistance;
                const int index = m.EntryCount - 1;
                // The first pass at scale 1 only measures the side route; the second stretches its
                // distances to match the main route. Leaving at 1000 and rejoining at 1300 over a
                // length of 400 gives a scale of 0.75, so the distance runs on evenly to 1300 at
                // the rejoin.
                const float length = m.ComputeRouteDistances(index, false, 1.0f);
                e.Length = length - e.StartDistance;
                e.Scale = e.Length > 0.0f ? (e.EndDistance - e.StartDistance) / e.Length : 1.0f;
                m.ComputeRouteDistances(index, false, e.Scale);
            }
        }
    }
}

// A failure part way returns with the old route gone, no entries and no curves, though some nodes
// may already be listed. Fewer than two control points give no pair and so no route.
bool TrackPathManager::BuildRoute(const TrackRouteRecord *route, bool reversed)
{
    ResetRoute();
    IsLooped = route->Loop;
    RouteKey = route->Key;
    RouteWidth = (float)route->Width;
    Reversed = reversed ? 1 : 0;
    RaceRouteActive = 0;
    const int count = route->GetControlPointCount();
    int lastEnd = 0;
    for (int pair = 0; pair + 1 < count; pair++)
    {
        // Reversed, the pairs run from the back: 4 control points give 3 to 2, 2 to 1 and 1 to 0.
        // No pair leads from the last point back to the first, on a looped route either.
        const int fromIndex = reversed ? count - 1 - pair : pair;
        const int toIndex = reversed ? fromIndex - 1 : fromIndex + 1;
        const bVector2 from(route->ControlPoints[fromIndex][0], route->ControlPoints[fromIndex][1]);
        const bVector2 to(route->ControlPoints[toIndex][0], route->ControlPoints[toIndex][1]);
        TrackPathPoint *fromPoint = FindNearestPathPoint(from, false, -1.0f);
        TrackPathPoint *toPoint = FindNearestPathPoint(to, false, -1.0f);
        if (fromPoint == nullptr || toPoint == nullptr)
            return false;
        int end = lastEnd;
        // Only the first pair has to choose a direction. If the stored point order runs along (1,
        // 0) and the next control point lies at (-50, 10) from this one, the dot product is -50
        // and the node is entered at end 1. Later pairs start in the node the last search ended on
        // and keep its entry end.
        if (pair == 0)
            end = bDot2D(to - from, GetPathDirection(fromPoint)) > 0.0f ? 0 : 1;
        TrackRouteSearch s;
        InitSearch(&s, RouteKey, GetNodeOfPoint(toPoint), 10);
        sRouteSearchVisits = 0;
        if (!FindRoute(&s, GetNodeOfPoint(fromPoint), end, 0))
            return false;
        for (int i = 0; i < s.NodeCount; i++)
            if (!AppendRouteNode(*this, s.Nodes[i], s.Ends[i]))
                return false;
        lastEnd = s.Ends[s.NodeCount - 1];
    }
    if (RouteNodeCount == 0)
        return false;
    Entries[0].FirstNode = 0;
    Entries[0].NodeCount = RouteNodeCount;
    Entries[0].StartDistance = 0.0f;
    EntryCount = 1;
    // Entry 0 has to be filled in first, as the nodes and the start are read from it. It starts at
    // 0, so the returned distance is also the route's length.
    const float length = ComputeRouteDistances(0, IsLooped != 0, 1.0f);
    Entries[0].Length = length;
    Entries[0].EndDistance = length;
    Entries[0].Scale = 1.0f;
    TrackLength = length;
    HalfTrackLength = length * 0.5f;
    RaceRouteActive = 1;
    // Runs last because it needs the finished main curves and distances, and TrackLength for the
    // loop case. Finding no side route does not fail the build.
    if (route->Branch)
        FindSideRoutes(*this);
    return true;
}
