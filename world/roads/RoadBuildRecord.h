#pragma once
// The lane preparation of the road network build: one build record per segment
// of every enabled road off the race route, in scratch memory borrowed from the
// streaming arena. Each record holds, for both directions of travel, a chain
// element per lane of the direction (the first its own, the others copied across
// junctions): the lane's point, the curvature of the chain through it, its speed
// and its neighbours along the chain. Corner speeds come from the curvatures and
// are then relaxed so that no lane asks a car to brake or accelerate harder than
// the road mode allows; the result is written into the segments' lane speeds.

#include "base/bVector.h"

#include <cstdint>

struct Road;
struct RoadClassLimits;

const int ROAD_CHAIN_SLOTS = 3;
const int ROAD_BUILD_INDEX_BYTES = 6000;  // 1500 first-record indices
const int ROAD_CHAIN_NEIGHBOURS = 10;     // entries a neighbour search looks through
const int ROAD_NO_ELEMENT = -1;

// A chain element, 64 bytes; CopyChainElement copies its first 60.
struct RoadChainElement
{
    int8_t Lane;          // the lane of the direction
    uint8_t Flags;
    int16_t Unused2;
    int32_t Record;       // the record whose segment the element stands on
    float Offset;         // +8: lateral offset of the lane (to the right positive)
    float X, Y, Z;        // +12: the placed point
    float Along;          // +24: length along the chain from its start
    float Curvature;      // +28: signed, through the neighbours
    float CentreX, CentreY;  // +32: the centre of the circle through them
    int32_t Speed;        // +40: 16.16 units per second
    int32_t Ahead;        // +44: the neighbour ahead (an element reference)
    int32_t Behind;       // +48: the neighbour behind
    int32_t HandOver;     // +52: the element a junction hands the chain on to
    int32_t Source;       // +56: the element this one was copied from
    int32_t Self;         // +60: its own reference (not copied)
};

static_assert(sizeof(RoadChainElement) == 64, "RoadChainElement is 64 bytes");

// 400 bytes per segment.
struct RoadBuildRecord
{
    int16_t RoadId;
    int16_t SegmentIndex;
    int32_t Next;         // the next record of the road, -1 at its end
    int32_t Prev;
    uint8_t Count[2];     // elements of each direction (1 own + copies)
    uint8_t Unused14[2];
    RoadChainElement Elements[2][ROAD_CHAIN_SLOTS];
};

static_assert(sizeof(RoadBuildRecord) == 400, "RoadBuildRecord is 400 bytes");

// The borrowed scratch of one lane preparation.
struct RoadBuildSet
{
    int32_t *FirstRecord;      // per road id, -1 for roads without records
    RoadBuildRecord *Records;
    int32_t Count;

    RoadBuildRecord *GetRecord(int index) const
    {
        return index >= 0 && index < Count ? &Records[index] : nullptr;
    }
    // An element by reference (record x 8 + direction x 4 + slot), or null.
    RoadChainElement *GetElement(int reference) const;
    // The element that follows along its chain (the next record, or the junction's
    // hand-over at the chain's end), or null.
    RoadChainElement *Following(const RoadChainElement *e, int direction) const;
    RoadChainElement *Preceding(const RoadChainElement *e, int direction) const;
};

inline int MakeElementReference(int record, int direction, int slot)
{
    return record * 8 + direction * 4 + slot;
}

// Sets up a record for a segment of a road with its neighbours in the road.
void InitRoadBuildRecord(RoadBuildRecord *record, int index, const Road *road, int segmentIndex, int next, int prev);
// Copies an element's state (its first 60 bytes).
void CopyChainElement(RoadChainElement *to, const RoadChainElement *from);
// Visits every own element of a chain from its first record to its last.
void TouchChain(const RoadBuildSet &set, int firstRecord, int direction,
                void (*visit)(RoadChainElement *element, void *user), void *user);
// The signed curvature and circle centre of both directions' elements.
void ComputeChainCurvatures(const RoadBuildSet &set, RoadBuildRecord *record);
// The lowest corner speed of each direction's elements (the mode's lateral grip,
// the class's limit), stored 16.16 in the elements.
void SetRoadSpeeds(RoadBuildRecord *record, float speedLimit);
// Lowers an element's speed to what the next element (ahead, or behind when
// not braking) allows with the acceleration; bit 0 of the result: changed.
int LimitLaneSpeeds(const RoadBuildSet &set, RoadChainElement *element, int direction, float acceleration,
                    bool braking);
// From an element, the neighbours within the radius of the position that lie on
// the element's side and within width of it, the last reached each way.
void FindRoadNeighbours(const RoadBuildSet &set, const RoadChainElement *start, int direction,
                        const bVector2 &position, float width, RoadChainElement **first, RoadChainElement **last);
// The track distance where a walk along a chain reaches a travel time (seconds);
// a junction hand-over costs 3 more.
float ChainTravelTime(const RoadBuildSet &set, int element, int direction, float limit);

// The lane preparation of the build (see the .cpp); skipped without an arena or
// when the arena cannot make room. True when it ran.
bool RelaxRoadLanes(RoadClassLimits *limits);
