// Road networks for the route search and pathfinding cases: straight roads
// joined by links written into the segments' link slots.
#pragma once

#include "ai/tests/AITestSupport.h"

namespace aitest
{

// A link of a kind (for every driving class) from the end of a segment onto
// the start of another; it goes into the first free link slot of the segment
// it leaves. Returns its index.
inline int AddRoadLink(RoadNetworkDesc *roads, int fromRoad, int fromSegment, int toRoad, int toSegment, int kind,
                       uint32_t flags = 0)
{
    const int index = (int)roads->Links.size();
    roads->Links.push_back({toRoad, toSegment, fromRoad, fromSegment, kind, kind, flags});
    for (RoadDesc &road : roads->Roads)
    {
        if (road.Id != fromRoad) continue;
        int *slots = road.Segments[fromSegment].Links;
        (slots[0] < 0 ? slots[0] : slots[1]) = index;
    }
    return index;
}

} // namespace aitest
