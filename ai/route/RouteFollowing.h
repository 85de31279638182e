#pragma once
// Where a car lies along a stored route, and the point a distance further
// along it: the route is walked from its start segment, its junction choices
// consumed in order.
#include "base/bVector.h"

struct RoadSegment;
struct RouteRecord;

// The segment of the route next to the position (within 5 m of it) and the
// direction there (1 along the segment), or null when the walk leaves the
// road network or the route first.
RoadSegment *FollowRoute(const RouteRecord *route, const bVector3 &position, int travelKind, int *direction);

// The point the distance further along the route than the position's place
// on it; the walk stops at the last segment it can reach. False when the
// route does not pass the position.
bool GetRoutePointAhead(const RouteRecord *route, const bVector3 &position, int travelKind, float distance,
                        bVector3 *point);

// How far ahead of the car the navigation route is laid (and the GPS arrow
// aims): 1.5 s at the car's speed, at least 100 m, plus 30 m.
float GetNavigationLookAhead(float speed);
