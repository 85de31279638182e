#pragma once
// Putting traffic cars on the road network: at race start for the race's traffic drivers, and
// while racing for the cars the traffic teleporter re-places near a player. A spot is a road
// segment, a lane and a speed, out of the viewers' sight and clear of other cars; the car then
// drives its lane as a traffic car.
#include "base/bVector.h"

#include <cstdint>

class Car;
struct CrossTrafficEmitter;
struct Road;
struct RoadSegment;
struct SnapshotStream;

enum
{
    TRAFFIC_FIRST_CAR_ID = 50,
    TRAFFIC_MAX_CARS = 16,
    TRAFFIC_NO_EMITTER = -1,
    TRAFFIC_PLACEMENT_TRIES = 100,
    TRAFFIC_EMITTER_MAX_CARS = 6,
    TRAFFIC_START_ROADS = 3,    // the near car's road and the roads beside it
    TRAFFIC_ROAD_STEPS = 16,    // the road placement's walks on past a refused spot
    ROAD_WALK_QUEUE = 20,       // entries of the road walk's ring queue
    ROAD_WALK_ROUNDS = 1000,    // the walk's limit of rounds
};

// Nothing is placed nearer to a viewer than this while racing (m).
static const float TRAFFIC_PLACEMENT_DISTANCE = 250.0f;
// Traffic cruises at 55 mph at the most (m/s).
static const float TRAFFIC_SPEED_LIMIT = 24.5865f;
static const float MPH_TO_METRES_PER_SECOND = 0.44702727f;

// The traffic cars' skill for the race's traffic setting: 0 gives 9, 1 gives 4, 2 gives 0, any
// other 255.
int GetTrafficSkillForSetting(int setting);

// A lane slot of the segment's road: 2..5 along the segment (with), else 6..9; -1 none.
int PickLane(const RoadSegment *segment, bool with);
// The requested side's lane, else the other side's (*with tells which was taken).
int PickLaneEither(const RoadSegment *segment, bool *with);
// A segment at random, weighted by segment count, among roads with lanes for the direction.
RoadSegment *PickRoadSegment(bool with);

// No car of the world (but except, cars fading in) within radius of the point in 2-D
// (opponentRadius for the computer racers).
bool SpotClear(const bVector3 &point, float radius, float opponentRadius, const Car *except);
// No traffic car within c of the track distance x either way, and no other car less than c
// behind it.
bool TrackClear(float x, float c, const Car *except);
// Whether a segment may take a traffic car: out of the viewers' reach while racing, clear of
// the other cars by the clearance.
bool PlacementOk(const RoadSegment *segment, float clearance, const Car *except);

// A random emitter with room and the side enabled for the level and direction; within the
// window from first to second (track distances, widened by the speed windows when useSpeed).
// Returns its index, -1 none.
int PickEmitter(float first, float second, float speed, int side, bool useSpeed, int direction);

// Puts a traffic car on a lane of a segment at a speed, bound to the emitter (-1 none): it is
// made active when parked, placed heading along its lane, its traffic state set.
void ReplaceTrafficCar(Car *car, RoadSegment *segment, float lateral, int lane, float speedLimit, float speed,
                       int emitter);

// Race start, for a car of a traffic driver: at an emitter, else (not in drag races) on a
// random road; false when no spot was found (the car then waits, parked, for the teleporter).
bool PlaceRaceTrafficCar(Car *car);
bool PlaceAtEmitterForDriver(Car *car);
bool PlaceOnRandomRoad(Car *car);
// The teleporter's placements near a car: at an emitter near it; on its own road or a road
// beside it (the start roads taken in turn, *turn counting on), the distance along the
// network ahead of it or behind it, and on from there in growing steps until a spot is free.
// False when the near car is on no road or no spot was found.
bool PlaceAtEmitter(Car *car, const Car *near);
bool PlaceAtCrossingRoad(Car *car, const Car *near, float distance, int32_t *turn);

// A road running beside a segment: its segment level with it and whether it runs along the
// travel direction given.
struct CrossingRoad
{
    RoadSegment *Segment;
    bool With;
};
// The roads beside a segment, within 2 to 30 m of either edge and the segment's length (20 m at
// least) either way along it, running nearly parallel to the travel direction (either way) with
// lanes that way; at most max into out; returns the count.
int FindCrossingRoads(const RoadSegment *segment, const bVector2 &travel, CrossingRoad *out, int max);

// The segments a breadth-first walk over the road network reaches after a
// distance from a segment in a direction: each step uses up a segment's
// length; at a segment's end the walk follows the road and its connections
// (a road end stops that branch; on the race route only, with routeOnly).
// At most max into out (and, when outForward is given, whether the walk
// travelled each one along its road); returns the count.
int WalkRoads(RoadSegment **out, int max, RoadSegment *from, float distance, bool forward, bool routeOnly,
              bool *outForward = nullptr);
// No car on the segment's road travelling the lane's way within the distance
// of the lane's spot (its lateral offset added).
bool LaneClear(const RoadSegment *segment, int lane, float lateral, float distance, const Car *except);
// Drag races: on the race route, the nearest segment 250 m beyond the near
// car (behind it against the race), clear of cars by the clearance; at race
// start, by grid position along the route.
bool PlaceAheadOnRoute(Car *car, const Car *near, float clearance);
bool PlaceOnRoute(Car *car, int gridPosition);

// The clearance and the share against the race of the current track and race.
float GetTrafficClearance();
float GetTrafficAgainstShare();
