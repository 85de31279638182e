#pragma once
// The road network's preparation steps that the track load runs once per race:
// the road mode's parameters, the lane reset and preparation, the driving
// permissions granted from the links, the annotation of a road with track
// distances, and the small geometry of corner speeds.

#include "base/bVector.h"

#include <cstdint>

struct Road;
struct RoadLink;
struct RoadSegment;

const int ROAD_MODE_COUNT = 7;
const int ROAD_MODE_PARAMETERS = 8;
const float ROAD_LANE_STATE_LIMIT = 999.0f;

// The 8 parameters of each road mode 0..6 (edge margin, four values of the
// build, neighbour radius, acceleration, lateral grip).
extern const float RoadModeTable[ROAD_MODE_COUNT][ROAD_MODE_PARAMETERS];

// The class limit table of the lane preparation: per car class {0, 0, limit, -1, 0}
// filled by the physics; the third value is the class's speed limit.
struct RoadClassLimits
{
    float Records[4][5];
};

// Copies the parameters of the network's road mode and scales the acceleration
// and the lateral grip by the factors of the car class (the special tables when
// the race asks for them).
void SelectRoadParameters(int carClass);

// The speed at which a car takes the curvature with lateral acceleration 9.8 a,
// never above the limit.
float CornerSpeed(float lateralAcceleration, float curvature, float speedLimit);
// 1 / radius of the circle through three points (radius at least 0.001),
// negative when the turn is clockwise; 0 for points on a line.
float SignedCurvature(const bVector2 &a, const bVector2 &b, const bVector2 &c);
// The crossing of the lines a + s da and b + t db; false for parallel lines.
bool LineIntersection2D(const bVector2 &a, const bVector2 &da, const bVector2 &b, const bVector2 &db, bVector2 *out);

// For every segment of the road, unless told to keep the offsets, centres lane 0
// or 1 between the road's edges; sets that lane's speed byte; resets the road's
// lane state of that direction to {0, 1, 999.0}.
void ResetRoadLanes(Road *road, int lane, float speed, bool keepOffsets);
// The lane preparation at the end of the build: the class limits, the network's
// car class (the lowest among computer racers, else players, else 3), and a lane
// reset of every enabled road off the race route whose direction is not kept.
void PrepareRoadLanes(RoadClassLimits *limits);

// Sets the driving permissions along the roads from the links (see the .cpp).
void GrantSegmentPermissions(RoadLink *links, int count);
// Walks a road from a segment in a direction, granting a class's permission.
void GrantPermissionsAlong(RoadSegment *segment, bool forward, int drivingClass);

// Whether a link has a parallel approach through a free-roam road ahead of it,
// with only junction marks or blocked links between.
bool CheckJunctionApproach(RoadLink *link);

// Annotates a road with track distances along the race route, its distance span
// and its direction against the track. The flag is set when the road runs one
// way along the track and has no open link; the barrier flag when it crosses an
// enabled barrier of no group. Returns the smallest distance seen between the
// road and the track path.
float AnnotateRoad(Road *road, bool *flag, bool *barrierFlag);
