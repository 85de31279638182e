/*
 * Works out which roads are open for the current race route or for free roam, then sets the type
 * of each road link per driving class and cuts unusable links from the table. BuildRoadNetwork
 * drives the sequence: roads are opened first, links are classified from those road flags, and
 * repeated passes then adjust the links until they settle. Blocking a connection can spread along
 * its road and change further links. Roads, segments and links are shared state in TheRoadNetwork,
 * and the route is read from TheTrackPathManager, which must be set up beforehand. Sorting moves
 * links, so a link pointer must not be held across it.
 */
#include "world/roads/BuildRoadNetwork.h"

#include "base/MemoryPool.h"
#include "world/roads/RoadBuildRecord.h"
#include "world/roads/RoadNetwork.h"
#include "world/roads/RoadNetworkBuild.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

#include <cstring>

static const int kFreeRoamRouteKey = 4000;
// Upper bound on the repeated link passes. A spreading block can turn a blocked link back into a
// connection, so the passes are not certain to settle by themselves.
static const int kPassRepeats = 20;

static RoadNetwork &Net()
{
    return TheRoadNetwork;
}

static bool ListsKey(const int16_t keys[4], int key)
{
    for (int i = 0; i < 4; i++)
        if (keys[i] == key)
            return true;
    return false;
}

static bool IsEnabled(const Road *road)
{
    return road != nullptr && road->IsEnabled();
}

static float RemovalKey(int index)
{
    // Ten track lengths put the key past distances within the route, so the sort moves the link to
    // the end. With a length of 5000, link 7 gets 50007.
    return 10.0f * TheTrackPathManager.TrackLength + (float)index;
}

static void BlockAllClasses(RoadLink *link)
{
    link->SetType(0, LINK_BLOCKED);
    link->SetType(1, LINK_BLOCKED);
}

// The travel direction after the link: forward along the own road when bit 18
// and bit 23 agree.
static bool TravelsForward(const RoadLink &link)
{
    return !(((link.Flags & LINK_DIRECTION) != 0) ^ ((link.Flags & LINK_REVERSES) != 0));
}

// Whether a segment's point lies on the race route (within its width).
static bool SegmentLiesOnRoute(const RoadSegment *segment)
{
    // Without an active route no segment counts as on it, and a link with a missing segment may be
    // passed in as null.
    if (segment == nullptr || !TheTrackPathManager.RaceRouteActive)
        return false;
    TrackPathCoordinate c;
    TheTrackPathManager.UpdateCoordinate(&c, bVector2(segment->X, segment->Y), nullptr);
    return c.Point != nullptr && c.IsOnRoute(false);
}

// ---------------------------------------------------------------------------
// Open roads

static bool sMet[ROAD_TABLE_SIZE];

// Walks the far road away from a junction for up to the route width: a walk
// whose track distance leaves the route's range (an open route) or jumps across
// its start (a looped one) leads across the route. The walk starts on the
// junction's own side, so a junction that itself closes a loop (the track
// distance jumping across the start between its two ends) leads across too.
static bool WalkLeadsAcrossRoute(const RoadLink &link)
{
    const TrackPathManager &m = TheTrackPathManager;
    RoadSegment *s = link.GetFarSegment();
    const RoadSegment *own = link.GetOwnSegment();
    const bool forward = (link.Flags & LINK_DIRECTION) == 0;
    float walked = 0.0f, previous = 0.0f;
    TrackPathCoordinate c;
    // With an own segment, its distance seeds the comparison, so a jump is already detectable at
    // the first far segment. Without one, the first far segment only sets the starting value.
    if (own != nullptr)
    {
        c.UpdateFresh(bVector2(own->X, own->Y));
        previous = c.Distance;
    }
    for (int guard = 0; s != nullptr && walked <= m.RouteWidth && guard < 10000; guard++)
    {
        c.UpdateFresh(bVector2(s->X, s->Y));
        const float d = c.Distance;
        // On a looped route, a change of more than half a lap means the start was crossed. With a
        // lap of 1000, going from 980 to 20 is a change of 960, above 500.
        const bool jumped = (guard > 0 || own != nullptr) && m.IsLooped && bAbs(d - previous) > m.HalfTrackLength;
        if (jumped || (guard > 0 && !m.IsLooped && (d < 0.0f || d > m.TrackLength)))
            return true;
        previous = d;
        walked += s->GetLengthUnits();
        s = s->GetAdjacentSegment(forward);
    }
    return false;
}

static void OpenRoadsWithoutRoute()
{
    for (Road *road : Net().RoadTable)
    {
        if (road == nullptr)
            continue;
        // The flags are cleared before the closed list is consulted, so a road opened by an
        // earlier build closes again if it lists the free roam key.
        road->Flags &= ~(uint32_t)(ROAD_ENABLED | ROAD_AGAINST_TRACK);
        if (!ListsKey(road->ClosedRouteKeys, kFreeRoamRouteKey))
            road->Flags |= ROAD_ENABLED;
        // Distances left by an earlier race would otherwise end up in the links' sort keys. With
        // zeros, the kept links tie and stay in their old order.
        road->LowestDistance = road->HighestDistance = 0.0f;
        for (int i = 0; i < road->GetSegmentCount(); i++)
            road->GetSegments()[i].TrackDistance = 0.0f;
    }
}

// Encloses the race route's path nodes.
static void RouteBox(float min[2], float max[2])
{
    const TrackPathManager &m = TheTrackPathManager;
    // The box starts inside out so the first node sets both corners. With no nodes it stays that
    // way, and the caller's overlap test turns roads away.
    min[0] = min[1] = 1.0e30f;
    max[0] = max[1] = -1.0e30f;
    for (int i = 0; i < m.RouteNodeCount; i++)
    {
        const TrackPathNode *node = m.RouteNodes[i];
        for (int k = 0; k < 2; k++)
        {
            min[k] = bMin(min[k], node->BoxMin[k]);
            max[k] = bMax(max[k], node->BoxMax[k]);
        }
    }
}

static void OpenRoadsWithRoute()
{
    RoadNetwork &n = Net();
    const TrackPathManager &m = TheTrackPathManager;
    for (Road *road : n.RoadTable)
        if (road != nullptr)
            road->Flags &= ~(uint32_t)(ROAD_ENABLED | ROAD_CROSSES_ROUTE | ROAD_ON_ROUTE);
    // The table is static and still holds the marks of the previous build.
    std::memset(sMet, 0, sizeof(sMet));

    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        Road *own = link.GetOwnRoad();
        Road *far = link.GetFarRoad();
        // Only links whose own segment lies on the route count here. Roads of kind 1 are left to
        // the distance test at the end of this function.
        if (own == nullptr || own->Kind == 1 || ListsKey(own->ClosedRouteKeys, m.RouteKey) ||
            (own->Flags & ROAD_EXCLUDED) || !SegmentLiesOnRoute(link.GetOwnSegment()))
            continue;
        for (int c = 0; c < ROAD_DRIVING_CLASSES; c++)
        {
            if (link.IsBlocked(c))
                continue;
            // A link open to class 1 only marks its road as on the route. It neither records a
            // meeting nor touches the far road.
            if (c == 1)
            {
                own->Flags |= ROAD_ON_ROUTE;
                continue;
            }
            // The junction joins the route: both of its roads meet it.
            sMet[own->Id] = true;
            if (far != nullptr && far->Id < ROAD_TABLE_SIZE)
            {
                sMet[far->Id] = true;
                if (WalkLeadsAcrossRoute(link))
                    far->Flags |= ROAD_CROSSES_ROUTE;
            }
        }
    }
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr || !(sMet[road->Id] || (road->Flags & ROAD_ON_ROUTE)))
            continue;
        bool flag = false, barrier = false;
        AnnotateRoad(road, &flag, &barrier);
        // A met road opens if no barrier was reported and it was not flagged, except that the flag
        // is overlooked for a road leading across the route. Roads marked only as on the route are
        // handled in the next loop.
        if (sMet[road->Id] && !barrier && (!flag || (road->Flags & ROAD_CROSSES_ROUTE)))
            road->Flags |= ROAD_ENABLED;
    }
    // After this loop the on-route mark remains just on roads opened because of class 1 links; a
    // road already opened above loses it. ClassifyRoadLinks relies on that to keep class 0 off the
    // marked roads.
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr || (road->Flags & ROAD_ON_ROUTE) == 0)
            continue;
        if (road->IsEnabled())
            road->Flags &= ~(uint32_t)ROAD_ON_ROUTE;
        else
            road->Flags |= ROAD_ENABLED;
    }
    // The route's open list overrides the reported flag and barrier, so both results are ignored
    // here.
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr || road->IsEnabled() || !ListsKey(road->OpenRouteKeys, m.RouteKey))
            continue;
        bool flag = false, barrier = false;
        AnnotateRoad(road, &flag, &barrier);
        road->Flags |= ROAD_ENABLED;
    }
    // Roads of kind 1 open by nearness, with a reach of at least 150: a route width of 60 gives
    // 150, one of 200 stays 200. The box test rejects distant roads before the costlier
    // measurement.
    const float grow = bMax(m.RouteWidth, 150.0f);
    float min[2], max[2];
    RouteBox(min, max);
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr || road->Kind != 1 || road->IsEnabled())
            continue;
        if (road->BoxMax[0] < min[0] - grow || road->BoxMin[0] > max[0] + grow || road->BoxMax[1] < min[1] - grow ||
            road->BoxMin[1] > max[1] + grow)
            continue;
        bool flag = false, barrier = false;
        const float distance = AnnotateRoad(road, &flag, &barrier);
        if (!barrier && distance <= grow)
            road->Flags |= ROAD_ENABLED;
    }
}

void DecideOpenRoads()
{
    if (TheTrackPathManager.RaceRouteActive)
        OpenRoadsWithRoute();
    else
        OpenRoadsWithoutRoute();
}

// ---------------------------------------------------------------------------
// Blocks

void SpreadRoadBlock(RoadLink *link, int drivingClass, int depth)
{
    // Follows the link's own road in the travel direction and adjusts links at the segments it
    // passes, calling itself for connections it blocks. The depth limit bounds that recursion.
    if (depth > 100)
        return;
    const Road *road = link->GetOwnRoad();
    if (!IsEnabled(road))
        return;
    const TrackPathManager &m = TheTrackPathManager;
    const bool forward = TravelsForward(*link);
    int guard = 0;
    for (RoadSegment *s = link->GetOwnSegment(); s != nullptr && guard < 10000; s = s->GetAdjacentSegment(forward), guard++)
    {
        bool stop = false;
        for (int k = 0; k < s->GetLinkCount(); k++)
        {
            RoadLink *other = s->GetLink(k);
            const Road *into = other->GetOwnRoad();
            // Only links whose own road is a different one are adjusted, which also leaves the
            // link that started the spread alone.
            if (other == link || into == road)
                continue;
            if (IsEnabled(into))
            {
                // At an open road the link becomes a connection, even if it was blocked. Losing
                // the pending mark keeps RoadPendingLinkPass and RoadValidityPass from blocking it
                // later.
                if (!other->IsConnection(drivingClass))
                {
                    other->Flags &= ~(uint32_t)LINK_PENDING;
                    other->SetType(drivingClass, LINK_CONNECTION);
                }
                // The walk ends at this segment, but not before the remaining links and their
                // reverses have been handled.
                stop = true;
            }
            else
            {
                other->SetType(drivingClass, LINK_BLOCKED);
            }
        }
        for (int k = 0; k < s->GetLinkCount(); k++)
        {
            RoadLink *reverse = s->GetLink(k)->FindReverse();
            // Skipping links already blocked keeps two roads from spreading into each other
            // endlessly.
            if (reverse == nullptr || reverse == link || reverse->IsBlocked(drivingClass))
                continue;
            // Must be read before the type is overwritten, since only a former connection carries
            // the block onward.
            const bool wasConnection = reverse->IsConnection(drivingClass);
            reverse->SetType(drivingClass, LINK_BLOCKED);
            if (wasConnection)
                SpreadRoadBlock(reverse, drivingClass, depth + 1);
        }
        if (stop)
            break;
        // On an open route, a road leading across is followed only while its segments are on the
        // route.
        if (!m.IsLooped && (road->Flags & ROAD_CROSSES_ROUTE) && !s->IsOnRaceRoute())
            break;
    }
}

// Blocks a link for a class, spreading when it was a connection.
static void Block(RoadLink *link, int drivingClass)
{
    // The old type decides whether the block spreads, so it is taken before the change. Callers
    // that set LINK_BLOCKED directly affect that one link alone.
    const bool wasConnection = link->IsConnection(drivingClass);
    link->SetType(drivingClass, LINK_BLOCKED);
    if (wasConnection)
        SpreadRoadBlock(link, drivingClass, 0);
}

// ---------------------------------------------------------------------------
// Classification

static bool IsThreeSevenOrTen(int type)
{
    // Link types that the on-route rules below leave as they are.
    return type == LINK_REVERSED || type == LINK_BLOCKED || type == LINK_JUNCTION_B;
}

static float LinkKey(const RoadLink &link)
{
    const RoadSegment *far = link.GetFarSegment();
    return far != nullptr ? far->TrackDistance : 0.0f;
}

// Returns how many links received a removal key. DropRemovedLinks cuts exactly that many from the
// end of the sorted table, so each removal key must be matched by one count.
int ClassifyRoadLinks()
{
    RoadNetwork &n = Net();
    const TrackPathManager &m = TheTrackPathManager;
    int removed = 0;
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        link.SortKey = LinkKey(link);
        const Road *own = link.GetOwnRoad(), *far = link.GetFarRoad();
        // A link naming a road or segment that is not loaded goes like a link into a disabled road.
        if (!IsEnabled(far) || link.GetOwnSegment() == nullptr || link.GetFarSegment() == nullptr || own == nullptr)
        {
            BlockAllClasses(&link);
            link.SortKey = RemovalKey(i);
            removed++;
            continue;
        }
        if (own->IsEnabled())
        {
            // Between two open roads only class 0 is changed directly; class 1 keeps its type.
            const int type = link.GetType(0);
            const bool ownOnRoute = (own->Flags & ROAD_ON_ROUTE) != 0, farOnRoute = (far->Flags & ROAD_ON_ROUTE) != 0;
            if (ownOnRoute)
            {
                if (!IsThreeSevenOrTen(type))
                {
                    // A distance that clamping changes lies outside the route. With a track length
                    // of 5000, -40 becomes 0, so a link to a crossing road turns reversed; 1200
                    // stays 1200 and the link is blocked.
                    const float raw = link.GetOwnSegment()->TrackDistance;
                    if (farOnRoute)
                        link.SetType(0, LINK_BLOCKED);
                    else if ((far->Flags & ROAD_CROSSES_ROUTE) && bClamp(raw, 0.0f, m.TrackLength) != raw)
                        link.SetType(0, LINK_REVERSED);
                    else
                        Block(&link, 0);
                }
            }
            else if (farOnRoute)
            {
                if (!IsThreeSevenOrTen(type))
                    link.SetType(0, LINK_BLOCKED);
            }
            else if (m.RaceRouteActive && !link.GetOwnSegment()->IsOnRaceRoute() &&
                     !link.GetFarSegment()->IsOnRaceRoute() && type != LINK_REVERSED)
            {
                // During a race, a link with both ends off the route is closed to class 0, and the
                // block spreads if it was a connection.
                Block(&link, 0);
            }
            continue;
        }
        // The own road is closed, the far one open.
        bool allBlocked = true;
        for (int c = 0; c < 2; c++)
        {
            const int type = link.GetType(c);
            if (type == LINK_CONNECTION)
            {
                if ((far->Flags & ROAD_CROSSES_ROUTE) || c == 1)
                {
                    // Both classes are set at once, so when this happens for class 0, the turn for
                    // class 1 finds a reversed link and leaves it.
                    link.SetType(0, LINK_REVERSED);
                    link.SetType(1, LINK_REVERSED);
                }
                else
                {
                    Block(&link, c);
                }
            }
            else if (type != LINK_REVERSED && type != LINK_BLOCKED && type < 11)
            {
                link.SetType(c, LINK_BLOCKED);
            }
        }
        // A link is dropped only when blocked for each driving class, so one still usable by a
        // single class stays in the table.
        for (int c = 0; c < ROAD_DRIVING_CLASSES; c++)
            allBlocked = allBlocked && link.IsBlocked(c);
        if (allBlocked)
        {
            link.SortKey = RemovalKey(i);
            removed++;
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------
// Sorting

static int CompareLinks(const void *a, const void *b)
{
    const RoadLink *x = (const RoadLink *)a, *y = (const RoadLink *)b;
    if (x->SortKey != y->SortKey)
        return x->SortKey < y->SortKey ? -1 : 1;
    // Equal keys fall back to the old index, which gives a repeatable order whether or not the
    // sort is stable.
    int32_t ix, iy;
    std::memcpy(&ix, x->Unused16, 4);
    std::memcpy(&iy, y->Unused16, 4);
    return ix < iy ? -1 : (ix > iy ? 1 : 0);
}

void SortRoadLinksByKey()
{
    RoadNetwork &n = Net();
    const int count = n.LinkCount;
    if (count < 2)
        return;
    // Each link carries its old index through the sort (in bytes no reader uses).
    for (int i = 0; i < count; i++)
    {
        int32_t index = i;
        std::memcpy(n.Links[i].Unused16, &index, 4);
    }
    SortRoadLinks(n.Links, count, (int)sizeof(RoadLink), CompareLinks);
    // Segments refer to links by index, so the sort needs a map from old to new places. If link 5
    // moves to place 2, newIndex[5] is 2 and a segment entry of 5 becomes 2.
    int32_t *newIndex = (int32_t *)bMalloc((int)sizeof(int32_t) * count, 0);
    for (int i = 0; i < count; i++)
    {
        int32_t old;
        std::memcpy(&old, n.Links[i].Unused16, 4);
        if (old >= 0 && old < count)
            newIndex[old] = i;
        std::memset(n.Links[i].Unused16, 0, 4);
    }
    // Without this rewrite segments would refer to whichever link now sits at the old index. Empty
    // entries, and entries at or past the count from links dropped earlier, are left alone.
    for (Road *road : n.RoadTable)
    {
        if (road == nullptr)
            continue;
        for (int s = 0; s < road->GetSegmentCount(); s++)
            for (uint16_t &index : road->GetSegments()[s].Links)
                if (index != ROAD_NO_LINK && (int)index < count)
                    index = (uint16_t)newIndex[index];
    }
    bFree(newIndex);
}

// ---------------------------------------------------------------------------
// Passes

static bool HasLinkToOtherRoad(const RoadSegment *s, const Road *road, const RoadLink *except)
{
    for (int k = 0; k < s->GetLinkCount(); k++)
    {
        const RoadLink *other = s->GetLink(k);
        if (other != except && other->GetOwnRoad() != road)
            return true;
    }
    return false;
}

// Walks a road from a segment: with barriers, true when an enabled barrier lies
// across the way within 200 units; else true when the track distance runs
// against the road's direction at two segments within 100 units.
static bool EndRunsBackwards(RoadSegment *start, const RoadLink *link, bool forward, bool barriers)
{
    const Road *road = start != nullptr ? start->GetRoad() : nullptr;
    if (road == nullptr)
        return false;
    TrackPathManager &m = TheTrackPathManager;
    const float limit = barriers ? 200.0f : 100.0f;
    // Forward along a road that runs with the track the distance grows.
    const bool expectGrowing = forward != ((road->Flags & ROAD_AGAINST_TRACK) != 0);
    int against = 0;
    float walked = 0.0f;
    RoadSegment *s = start;
    for (int guard = 0; guard < 10000; guard++)
    {
        // A road that ends before anything is found does not count as running backwards.
        RoadSegment *next = s->GetAdjacentSegment(forward);
        if (next == nullptr)
            return false;
        const bVector2 a(s->X, s->Y), b(next->X, next->Y);
        walked += bDistBetween2D(a, b);
        if (barriers)
        {
            if (m.FindCrossedBarrier(a, b) != nullptr)
                return true;
        }
        else
        {
            const float change = m.LoopDistanceDelta(next->TrackDistance, s->TrackDistance);
            if ((expectGrowing && change < 0.0f) || (!expectGrowing && change > 0.0f))
                against++;
            // One segment against the expected direction is tolerated; the second decides.
            if (against >= 2)
                return true;
        }
        // A junction with another road ends the walk, since the way may continue there. The limit
        // is tested after the step, so with a limit of 100 and steps of 60, the second step is
        // still examined.
        if (walked >= limit || HasLinkToOtherRoad(next, road, link))
            return false;
        s = next;
    }
    return false;
}

bool RoadRouteDirectionPass(bool barriers)
{
    RoadNetwork &n = Net();
    bool changed = false;
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        for (int c = 0; c < ROAD_DRIVING_CLASSES; c++)
        {
            // Class 2 is left out altogether, and class 1 is judged only against barriers, not by
            // track distance.
            if (c == 2 || (c == 1 && !barriers) || link.IsBlocked(c))
                continue;
            const bool nearBack = EndRunsBackwards(link.GetOwnSegment(), &link, TravelsForward(link), barriers);
            const bool farBack =
                EndRunsBackwards(link.GetFarSegment(), &link, (link.Flags & LINK_DIRECTION) == 0, barriers);
            // Trouble on the near side blocks the link. Trouble only on the far side instead makes
            // it a connection, unless it is one already or is reversed.
            if (nearBack)
            {
                Block(&link, c);
                changed = true;
            }
            else if (farBack && !link.IsConnection(c) && link.GetType(c) != LINK_REVERSED)
            {
                link.SetType(c, LINK_CONNECTION);
                changed = true;
            }
        }
    }
    return changed;
}

bool RoadPendingLinkPass()
{
    RoadNetwork &n = Net();
    bool changed = false;
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        // Thins out pending links that lie close together: each one still open to class 0 blocks
        // others ahead on its road. A link blocked this way is skipped when its own turn comes, so
        // earlier table places win.
        if ((link.Flags & LINK_PENDING) == 0 || link.IsBlocked(0))
            continue;
        const Road *road = link.GetOwnRoad();
        const bool forward = TravelsForward(link);
        float walked = 0.0f;
        RoadSegment *s = link.GetOwnSegment();
        // The distance is tested before each segment. With segments 20 long, those starting at 0
        // and 20 are searched, and the walk stops at 40.
        for (int guard = 0; s != nullptr && walked <= 30.0f && guard < 10000; guard++)
        {
            bool end = false;
            for (int k = 0; k < s->GetLinkCount(); k++)
            {
                RoadLink *other = s->GetLink(k);
                if (other == &link || other->GetOwnRoad() == road || TravelsForward(*other) != forward)
                    continue;
                const bool connection = other->GetType(0) == LINK_CONNECTION ||
                                        other->GetType(0) == LINK_CONNECTION_CLASS2;
                if ((other->Flags & LINK_PENDING) && !connection)
                {
                    if (!other->IsBlocked(0))
                    {
                        other->SetType(0, LINK_BLOCKED);
                        changed = true;
                    }
                }
                else
                {
                    // A connection or a link that is not pending ends the walk, but the other
                    // links on this segment are still looked at.
                    end = true;
                }
            }
            if (end)
                break;
            walked += s->GetLengthUnits();
            s = s->GetAdjacentSegment(forward);
        }
    }
    return changed;
}

void RoadValidityPass()
{
    RoadNetwork &n = Net();
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        const int type = link.GetType(0);
        if ((link.Flags & LINK_PENDING) == 0 || type == LINK_REVERSED || type == LINK_BLOCKED)
            continue;
        // A pending link is blocked when CheckJunctionApproach returns true. This runs once after
        // the repeated passes, so its blocks do not feed back into them.
        if (CheckJunctionApproach(&link))
            Block(&link, 0);
    }
}

// ---------------------------------------------------------------------------
// The build

static void DropRemovedLinks(int removed)
{
    RoadNetwork &n = Net();
    // Removal keys sort last, so lowering the count drops those links without touching the kept
    // ones. Segment entries for dropped links then lie at or past the new count.
    SortRoadLinksByKey();
    n.LinkCount = bMax(0, n.LinkCount - removed);
}

static void MarkJunctionRoads()
{
    RoadNetwork &n = Net();
    for (int i = 0; i < n.LinkCount; i++)
    {
        RoadLink &link = n.Links[i];
        if (!link.IsJunctionMark(0))
            continue;
        Road *own = link.GetOwnRoad();
        const Road *far = link.GetFarRoad();
        if (own == nullptr || far == nullptr)
            continue;
        // Exactly one of the two conditions gives mark B; both or neither gives A. A road can
        // collect both marks from different links.
        const bool b = ((far->Flags & ROAD_AGAINST_TRACK) != 0) != ((link.Flags & LINK_DIRECTION) != 0);
        own->Flags |= b ? ROAD_JUNCTION_MARK_B : ROAD_JUNCTION_MARK_A;
    }
}

void BuildRoadNetwork(int trackNumber)
{
    RoadNetwork &n = Net();
    const bool route = TheTrackPathManager.RaceRouteActive != 0;
    n.RoadMode = GetRoadModeForTrack(trackNumber);
    // Without a route the links are rebuilt on each call; with one, only when RouteLoaded is set.
    // Otherwise just the lane steps at the end run.
    if (!route || n.RouteLoaded)
    {
        n.ResetRoadLinks();
        // Must precede ClassifyRoadLinks, which judges links by the enabled, on-route and crossing
        // flags set here.
        DecideOpenRoads();
        n.RebuildRoadLists();
        if (route)
            RoadPendingLinkPass();
        DropRemovedLinks(ClassifyRoadLinks());
        n.OrderSegmentLinks();
        n.MarkRoadsNearBarriers();
        if (route)
        {
            for (int i = 0; i < kPassRepeats; i++)
            {
                bool changed = RoadPendingLinkPass();
                // The pass stands left of the || so that it runs even when an earlier one has
                // already changed something.
                changed = RoadRouteDirectionPass(false) || changed;
                changed = RoadRouteDirectionPass(true) || changed;
                if (!changed)
                    break;
            }
            RoadValidityPass();
        }
        else
        {
            // In free roam there is no track distance to compare, so only barriers are checked.
            // The call in the condition does the work, and the loop ends at the first run without
            // a change.
            for (int i = 0; i < kPassRepeats && RoadRouteDirectionPass(true); i++)
            {
            }
        }
        n.ClearSegmentPermissions();
        GrantSegmentPermissions(n.Links, n.LinkCount);
        n.ClearRoadMarks();
        // The passes above may have changed links since the first cut, so a second one follows.
        // The returned count must match the links keyed for removal.
        DropRemovedLinks(n.DisableLinksOfDisabledRoads());
        MarkJunctionRoads();
    }
    RoadClassLimits limits;
    // The limits filled here are handed to RelaxRoadLanes, so the two calls must stay in this
    // order.
    PrepareRoadLanes(&limits);
    RelaxRoadLanes(&limits);
}
