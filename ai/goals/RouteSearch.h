#pragma once
// Route search to a point: a bounded search over the road network from one
// start segment, and the planner that tries the segments under a start point
// and keeps the shortest route. Goals that chase or flee a car run it in their
// think; it finishes within the call. The route it gives is a RouteRecord: the
// start segment and direction and the junction choices on the way.
#include "base/bVector.h"

#include <cstdint>

struct RoadSegment;
struct RouteRecord;

enum
{
    ROUTE_SEARCH_RING = 100,        // open states of one search
    ROUTE_SEARCH_STATE_CHOICES = 15,
    ROUTE_PLAN_CANDIDATES = 6,
};

// Whether a point lies on a segment: between its side edges (widened by
// widen), from its start to its end along its own direction, and within the
// height limit of its elevation.
bool IsPointOnRoadSegment(const RoadSegment *segment, const bVector3 &point, float widen, float heightLimit);

// The signed distance from a segment to the next one along the travel
// direction on the first (its direction, else its end direction): what a
// route covers when it leaves the segment by a connection.
float GetRoadSegmentStepDistance(const RoadSegment *from, bool forward, const RoadSegment *to);

// Searches from the start segment, travelling along it when forward is set,
// for a route that reaches the target within the budget (metres). At a
// junction entry (segment flag 0x800 when restrict is set, the road's flag
// 0x2000000 otherwise) blocked and junction connections are passed over and a
// forced connection is followed; every other connection opens a branch. True
// with the route in out; false (out untouched) when no route was found.
bool FindRouteFrom(RouteRecord *out, RoadSegment *start, const bVector3 &target, float budget, bool forward,
                   bool restrict);

// Tries the first fitting segment of every road whose box holds the start
// point (up to 6 of them), travelling along it when the start direction points
// its way, and keeps the shortest route found. An exclusive plan takes no
// segment. False when no route was found.
bool PlanRoute(RouteRecord *out, const bVector3 &start, const bVector2 &direction, const bVector3 &target,
               float budget, bool forward, bool exclusive);
