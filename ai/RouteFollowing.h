#pragma once
// STAND-IN: finds no place on a route; the route-search issue walks the route's choices from its start.
// Where a car lies along a stored route.
#include "base/bVector.h"

struct RoadSegment;
struct RouteRecord;

// The segment of the route next to the position and the direction there (1
// along the segment), or null.
RoadSegment *FollowRoute(const RouteRecord *route, const bVector3 &position, int travelKind, int *direction);
