#pragma once
// Where two roads cross, the road network's pair record is a traffic
// intersection: the two crossing roads and segments, and the AI's
// bookkeeping of the traffic cars coming up to it (who is nearest on each
// road, which road holds the crossing). The record is track data used in
// place; its run-time fields are cleared per race.
#include "world/roads/RoadNetwork.h"

#include <cstddef>
#include <cstdint>

struct SnapshotStream;

enum TrafficIntersectionKind
{
    INTERSECTION_NONE = 0,
    INTERSECTION_YIELD = 1,
    INTERSECTION_2_WAY_STOP = 2,
    INTERSECTION_4_WAY_STOP = 3,
    INTERSECTION_TRAFFIC_LIGHT = 4,
};

enum
{
    INTERSECTION_FIRST_CAR_ID = 50,    // traffic cars carry ids 50 and up
    INTERSECTION_CARS = 16,
    INTERSECTION_APPROACHES = 2,
    INTERSECTION_FREE = -1,            // no approach holds the crossing
    INTERSECTION_NO_HOLDER = -1,
};

// A traffic car coming up to the intersection (16 bytes).
struct IncomingTrafficCar
{
    uint8_t Active;
    uint8_t Padding[3];
    int32_t Approach;      // 0 or 1; -1 on neither road
    float Distance;        // to the crossing, metres
    float TimeToArrive;    // seconds; 99999 while the car stands
};

static_assert(sizeof(IncomingTrafficCar) == 16, "IncomingTrafficCar record layout");

// 276 bytes, laid over the road network's pair record.
struct TrafficIntersection
{
    int32_t Kind;                      // +0: TrafficIntersectionKind
    int16_t Roads[2];                  // +4: approach 0, approach 1; negative none
    int8_t Holders[2];                 // +8: per approach the nearest registered car's id, -1 none
    int16_t CrossingSegments[2];       // +10: on each road, the segment where the crossing lies
    uint8_t Unused14[2];
    int32_t CurrentApproach;           // +16: the approach holding the crossing, -1 free
    IncomingTrafficCar Incoming[INTERSECTION_CARS];   // +20: car ids 50..65

    // Both roads exist and are enabled.
    bool IsActive() const;
    // A car's report of its approach: only traffic drivers with ids 50 to 65
    // count. On neither road its entry goes inactive; on one, it becomes that
    // approach's holder when it arrives sooner than the holder.
    void Register(int carId, int driverKind, int road, float distance, float time);
    // The approach's holder: the active car on it that arrives first (the
    // lower id of equal times).
    void RecomputeHolder(int approach);
    // A car leaves: its entry goes inactive and any approach it held is recomputed.
    void Leave(int carId);
    // The holder's time to arrive; 99999 without a holder.
    float HolderTime(int approach) const;
    // How far the crossing's near edge lies ahead of the start of the road's
    // crossing segment (travelling against it when reversed), negated; 0 for
    // a road that is neither of the two.
    float DistanceToCrossing(int road, bool reversed) const;
    // The crossing is freed once no active car of the approach holding it is
    // closer than 12 m.
    void Update();
    // The run-time fields as a race starts: no holders, nobody coming, free.
    void ResetTraffic();
    // Block "TrafficIntersection": the current approach, the holders, and an
    // "IncomingTrafficCar" block per car.
    void Snapshot(SnapshotStream *stream);

    // The entry of a car id, null outside 50..65.
    IncomingTrafficCar *GetIncoming(int carId);
    const IncomingTrafficCar *GetIncoming(int carId) const;
};

static_assert(sizeof(TrafficIntersection) == sizeof(RoadPairRecord), "TrafficIntersection record layout");
static_assert(offsetof(TrafficIntersection, Roads) == offsetof(RoadPairRecord, RoadA), "TrafficIntersection road ids");
static_assert(offsetof(TrafficIntersection, CurrentApproach) == 16, "TrafficIntersection record layout");
static_assert(offsetof(TrafficIntersection, Incoming) == 20, "TrafficIntersection record layout");

// The loaded table: its size, an intersection by number (null at or past the
// count), and the intersection a segment names (null for none or an inactive one).
int GetTrafficIntersectionCount();
TrafficIntersection *GetTrafficIntersection(int index);
TrafficIntersection *GetSegmentIntersection(const RoadSegment *segment);
// The record's number in the table, -1 for none.
int GetTrafficIntersectionIndex(const TrafficIntersection *intersection);

// Every active intersection's step.
void UpdateTrafficIntersections();
// A car leaves every intersection.
void LeaveTrafficIntersections(int carId);
// Every intersection's run-time fields cleared.
void ResetTrafficIntersections();
// The blocks of the active intersections, in table order.
void SnapshotTrafficIntersections(SnapshotStream *stream);
