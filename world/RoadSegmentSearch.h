#pragma once
// STAND-IN: the road network build's Road::FindNearestSegment replaces this search, which knows no flags.
// The segment of a road nearest to a point: the 3-D distance to each
// segment's start at its elevation, within the road's box grown by the limit.
#include "base/bVector.h"

struct Road;
struct RoadSegment;

// Null when no segment lies nearer than the limit; *distance (may be null)
// receives the distance of the one found.
RoadSegment *FindNearestSegmentOfRoad(const Road *road, const bVector3 &point, float limit, float *distance);
