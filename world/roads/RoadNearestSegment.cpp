// The nearest-segment searches the AI places cars with once the build is done.
#include "world/roads/RoadNetwork.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

#include <cmath>

// Positive to the right of the segment's direction: for a segment at the origin heading along +y,
// the point (3, 5) gives 3, and (-3, 5) gives -3.
float RoadSegment::GetLateralOffset(const bVector2 &point, float distance) const
{
    const bVector2 d = GetDirection();
    bVector2 base(X, Y);
    if (distance >= 0.0f && distance <= GetLengthUnits())
        base = base + d * distance;
    const bVector2 right(d.y, -d.x);
    return bDot2D(point - base, right);
}

static bool PassesFlags(const RoadSegment &s, const bVector3 &point, uint32_t flags)
{
    // Positive when the segment's start lies further on than the point, measured along the
    // segment's own direction; height plays no part.
    const float ahead = bDot2D(bVector2(s.X, s.Y) - bVector2(point.x, point.y), s.GetDirection());
    // The 0.1 margin leaves a narrow band that counts as neither ahead nor behind, so asking for
    // both at once matches nothing.
    if ((flags & ROAD_SEARCH_AHEAD) && !(ahead > 0.1f))
        return false;
    if ((flags & ROAD_SEARCH_BEHIND) && !(ahead < -0.1f))
        return false;
    if ((flags & ROAD_SEARCH_CLASS0_FORWARD) && (s.Flags & SEGMENT_CLASS0_FORWARD) == 0)
        return false;
    if ((flags & ROAD_SEARCH_CLASS1_FORWARD) && (s.Flags & SEGMENT_CLASS1_FORWARD) == 0)
        return false;
    if ((flags & ROAD_SEARCH_CLASS2_FORWARD) && (s.Flags & SEGMENT_CLASS2_FORWARD) == 0)
        return false;
    return true;
}

RoadSegment *Road::FindNearestSegment(const bVector3 &point, float limit, uint32_t flags, float *distance) const
{
    // Rejects the whole road by its box widened by the limit, which makes the tighter limits
    // passed by the network search worthwhile.
    if (point.x < BoxMin[0] - limit || point.x > BoxMax[0] + limit || point.y < BoxMin[1] - limit ||
        point.y > BoxMax[1] + limit)
        return nullptr;
    TrackPathManager &m = TheTrackPathManager;
    // Without an active race route the request for the track metric falls back to plain 3D
    // distance.
    const bool trackMetric = (flags & ROAD_SEARCH_TRACK_METRIC) && m.RaceRouteActive;
    float trackDistance = 0.0f;
    if (trackMetric)
    {
        TrackPathCoordinate c;
        m.UpdateCoordinate(&c, bVector2(point.x, point.y), nullptr);
        trackDistance = c.Distance;
    }
    RoadSegment *best = nullptr;
    float bestDistance = limit;
    const int count = GetSegmentCount();
    for (int h = 0; h < count; h++)
    {
        RoadSegment &s = GetSegments()[h];
        const float d = trackMetric ? s.TrackDistanceMetric(bVector2(point.x, point.y), trackDistance) : s.Distance3D(point);
        // The comparison is strict, so a segment exactly at the limit is not taken and the first
        // of equals wins.
        if (d < bestDistance && PassesFlags(s, point, flags))
        {
            best = &s;
            bestDistance = d;
        }
        // Far segments let the search skip ahead in proportion to the distance.
        const float skip = std::nearbyint(bClamp(0.02f * d, -1.0e6f, 1.0e6f)) - 2.0f;
        // At distance 200 the skip is 4 - 2 = 2, so the next two segments are passed over
        // untested; at 100 it is 0 and the search goes one by one.
        if (skip > 0.0f)
            h += (int)skip;
    }
    // Written only on success, so the caller's value survives a failed search.
    if (best != nullptr && distance != nullptr)
        *distance = bestDistance;
    return best;
}

// The best distance so far becomes the limit for the next road, so the search narrows as it goes;
// normal roads come first and win ties.
RoadSegment *RoadNetwork::FindNearestSegment(const bVector3 &point, float limit, uint32_t flags) const
{
    RoadSegment *best = nullptr;
    float bestDistance = limit;
    const RecordList<Road> *lists[2] = {(flags & ROAD_SEARCH_NO_NORMAL) ? nullptr : &NormalRoads,
                                        (flags & ROAD_SEARCH_NO_OTHER) ? nullptr : &OtherRoads};
    for (const RecordList<Road> *list : lists)
    {
        if (list == nullptr)
            continue;
        for (const Road *road = list->Head; road != nullptr; road = road->Next.Get())
        {
            float d = bestDistance;
            RoadSegment *s = road->FindNearestSegment(point, bestDistance, flags, &d);
            if (s != nullptr)
            {
                best = s;
                bestDistance = d;
            }
        }
    }
    return best;
}
