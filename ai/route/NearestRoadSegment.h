#pragma once
// The search for the road segment nearest to a car over every road of the
// road network, with the controllers' filters.
#include <cstdint>

class Car;
struct RoadSegment;

enum NearestSegmentFlags
{
    NEAREST_ROUTE_DISTANCE = 0x20,   // measured along the race route when the track has one
    NEAREST_CONTAINING = 0x40,       // only segments whose extent holds the car
    NEAREST_LANED_ROADS = 0x80,      // only roads with a lane entry
    NEAREST_UNLANED_ROADS = 0x100,   // only roads without
    NEAREST_WITHIN_100 = 0x800,      // at most 100 m away
    NEAREST_SIGHT_LINE = 0x1000,     // candidates 90 m or more away must be in sight of the car
    NEAREST_SAME_LEVEL = 0x2000,     // the segment's elevation within 4 m of the car's height
};

// The nearest segment to the car over all roads in road-table order (the
// first of equals wins), or null.
RoadSegment *FindNearestRoadSegment(Car *car, uint32_t flags, float raceDistance);
