/*
 * Finds a road's nearest segment by rejecting points outside its grown box, then scanning its
 * segments in order.
 */
#include "world/RoadSegmentSearch.h"

#include "world/RoadNetwork.h"

RoadSegment *FindNearestSegmentOfRoad(const Road *road, const bVector3 &point, float limit, float *distance)
{
    if (road == nullptr || point.x < road->BoxMin[0] - limit || point.x > road->BoxMax[0] + limit ||
        point.y < road->BoxMin[1] - limit || point.y > road->BoxMax[1] + limit)
        return nullptr;
    RoadSegment *best = nullptr;
    // Starting from the limit with a strict comparison leaves out a segment exactly that far away;
    // among equals the first wins.
    float bestDistance = limit;
    for (int i = 0; i < road->GetSegmentCount(); i++)
    {
        RoadSegment *s = &road->GetSegments()[i];
        const float d = s->Distance3D(point);
        if (d < bestDistance)
        {
            best = s;
            bestDistance = d;
        }
    }
    if (best != nullptr && distance != nullptr) *distance = bestDistance;
    return best;
}
