#pragma once
// The road network: the city's drivable graph for the AI-driven cars, with three
// driving classes. Roads are runs of short straight segments with widths, lanes,
// heights and per-class permissions, joined by link records at junctions. The
// four chunks of the track's route data are read in place; the track load cuts
// and annotates them once (the road network build), after which they are only read.

#include "base/bVector.h"
#include "world/RecordList.h"

#include <cstdint>

struct bChunk;
struct SnapshotStream;
struct RoadLink;
struct Road;

const uint32_t BCHUNK_ROADS = 0x34121;
const uint32_t BCHUNK_ROAD_LINKS = 0x34122;
const uint32_t BCHUNK_ROAD_PAIRS = 0x34123;
const uint32_t BCHUNK_ROAD_KEYED = 0x34124;

const int ROAD_TABLE_SIZE = 1500;
const int ENABLED_NORMAL_ROADS = 1300;
const int ENABLED_OTHER_ROADS = 200;
const int ROAD_LANES = 10;
const int ROAD_DRIVING_CLASSES = 3;
const uint16_t ROAD_NO_LINK = 0xFFFF;
const float ROAD_DIRECTION_SCALE = 32767.0f;

// Road flags (+112).
enum
{
    ROAD_AGAINST_TRACK = 0x2,
    ROAD_JUNCTION_MARK_A = 0x4,
    ROAD_JUNCTION_MARK_B = 0x8,
    ROAD_ENABLED = 0x40,
    ROAD_CROSSES_ROUTE = 0x80,
    ROAD_LOCKED = 0x100,
    ROAD_ON_ROUTE = 0x200,
    ROAD_EXCLUDED = 0x400,
    ROAD_BOTH_WAYS = 0x800,
    ROAD_NEAR_BARRIER = 0x1000,
};

// Segment flags (+12).
enum
{
    SEGMENT_ROAD_ID_MASK = 0x7FF,
    SEGMENT_CLASS0_FORWARD = 1u << 11,
    SEGMENT_CLASS0_BACKWARD = 1u << 18,
    SEGMENT_PAIR_SHIFT = 19,
    SEGMENT_PAIR_MASK = 0x3Fu << 19,
    SEGMENT_CLASS1_FORWARD = 1u << 25,
    SEGMENT_CLASS1_BACKWARD = 1u << 26,
    SEGMENT_CLASS2_FORWARD = 1u << 27,
    SEGMENT_CLASS2_BACKWARD = 1u << 28,
    SEGMENT_ON_RACE_ROUTE = 1u << 29,
    SEGMENT_NO_PAIR = 63,
};

// Link flags (+12).
enum
{
    LINK_TYPE_MASK_CLASS02 = 0xF,
    LINK_TYPE_SHIFT_CLASS1 = 4,
    LINK_LOADED_TYPES_SHIFT = 8,
    LINK_DIRECTION = 1u << 18,
    LINK_REVERSES = 1u << 23,
    LINK_PENDING = 1u << 26,
};

// Link types.
enum
{
    LINK_NONE = 0,
    LINK_CONNECTION = 2,
    LINK_REVERSED = 3,
    LINK_JUNCTION_A = 5,
    LINK_BLOCKED = 7,
    LINK_CONNECTION_CLASS2 = 8,
    LINK_JUNCTION_B = 10,
};

// 56 bytes.
struct RoadSegment
{
    float X, Y;
    float TrackDistance;       // +8: written by the build
    uint32_t Flags;            // +12
    uint16_t Length;           // +16: 1/256 units
    int16_t Height;            // +18: 1/8 units
    uint16_t LeftHalfWidth;    // +20: 1/256 units
    uint16_t RightHalfWidth;   // +22
    int16_t DirectionX;        // +24: x 32767
    int16_t DirectionY;
    uint16_t Links[2];         // +28: RoadLink indices (0xFFFF or not below the count: none)
    int8_t CrossSlope;         // +32: height per unit to the right, / 128
    int8_t Grade;              // +33: height per unit along, / 128
    int8_t LaneOffsets[ROAD_LANES];   // +34: / 128 x the larger half-width, to the right
    uint8_t LaneSpeeds[ROAD_LANES];   // +44: whole units per second
    uint8_t AIBytes[2];        // +54

    int GetRoadId() const { return (int)(Flags & SEGMENT_ROAD_ID_MASK); }
    bVector2 GetDirection() const
    {
        return bVector2(DirectionX / ROAD_DIRECTION_SCALE, DirectionY / ROAD_DIRECTION_SCALE);
    }
    float GetHeight() const { return Height / 8.0f; }
    float GetLengthUnits() const { return Length / 256.0f; }
    float GetLargerHalfWidth() const
    {
        return (LeftHalfWidth > RightHalfWidth ? LeftHalfWidth : RightHalfWidth) / 256.0f;
    }

    Road *GetRoad() const;
    // The segment's index in its road, -1 when it does not lie in that road.
    int GetIndexInRoad() const;
    RoadSegment *GetPrevious() const;
    RoadSegment *GetAdjacentSegment(bool forward) const;
    int GetLinkCount() const;
    RoadLink *GetLink(int n) const;
    bool CanDrive(int drivingClass, bool forward) const;
    bool IsForwardOpen(int drivingClass) const { return CanDrive(drivingClass, true); }
    bool AnyForwardOpen() const;
    bool AnyBackwardOpen() const;
    bool IsOnRaceRoute() const;
    struct RoadPairRecord *GetPairRecord() const;
    bool HasActivePairRecord() const { return GetPairRecord() != nullptr; }
    void SetLaneOffset(int lane, float metres);
    // Inline, with the two below: the AI's route searches read them for every
    // point they pass.
    float GetLaneOffset(int lane) const
    {
        if (lane < 0 || lane >= ROAD_LANES)
            return 0.0f;
        return LaneOffsets[lane] / 128.0f * GetLargerHalfWidth();
    }
    bVector2 GetPointAtOffset2D(float along, float across) const
    {
        const bVector2 d = GetDirection();
        const bVector2 right(d.y, -d.x);
        return bVector2(X + d.x * along + right.x * across, Y + d.y * along + right.y * across);
    }
    bVector3 GetPointAtOffset(float along, float across) const;
    bVector2 GetPointAtOffsetEnd2D(float along, float across) const;
    bVector3 GetPointAtOffsetEnd(float along, float across) const;
    float Distance3D(const bVector3 &point) const;
    float TrackDistanceMetric(const bVector2 &point, float trackDistance) const;
    // Signed lateral distance of a point from the segment's line (to the right positive).
    float GetLateralOffset(const bVector2 &point, float distance) const;
    // The next segment for a car of a class (see the .cpp); the direction flag
    // may turn over on the way.
    RoadSegment *NextAlongClass(bool *forward, int drivingClass, bool noTest, bool acceptZero);
};

static_assert(sizeof(RoadSegment) == 56, "RoadSegment record layout");
static_assert(__builtin_offsetof(RoadSegment, Links) == 28, "RoadSegment record layout");
static_assert(__builtin_offsetof(RoadSegment, LaneSpeeds) == 44, "RoadSegment record layout");

// A direction's lane state, 8 bytes: reset to {0, 1, 999.0}.
struct RoadLaneState
{
    uint8_t Keep;       // nonzero: the lanes stay when the lane preparation runs
    uint8_t Value;
    uint8_t Unused[2];
    float Limit;
};

// The 140-byte header of a road; its segments follow it.
struct Road
{
    bRef32<Road> Next;
    bRef32<Road> Prev;
    uint8_t Unused8[2];
    uint16_t Id;                   // +10
    uint32_t Kind;                 // +12: 0 ordinary, else the other kind
    uint8_t Unused16[36];
    int16_t SegmentCount;          // +52
    uint8_t Unused54[2];
    float LowestDistance;          // +56: written by the build
    float HighestDistance;         // +60
    uint8_t Unused64[4];
    int16_t ClosedRouteKeys[4];    // +68: 4000 closes it in free roam
    int16_t OpenRouteKeys[4];      // +76
    uint8_t Unused84[4];
    char PathKey[8];               // +88: selects the path node of the same key hash
    float BoxMin[2];               // +96
    float BoxMax[2];               // +104
    uint32_t Flags;                // +112
    RoadLaneState LaneState[2];    // +116
    uint8_t LanesDirection1[4];    // +132
    uint8_t LanesDirection0[4];    // +136

    RoadSegment *GetSegments() const { return (RoadSegment *)(this + 1); }
    int GetSegmentCount() const { return SegmentCount > 0 ? SegmentCount : 0; }
    // The segment at an index, null outside the road.
    RoadSegment *GetSegment(int index) const;
    uint32_t GetRecordSize() const { return 140u + 56u * (uint32_t)GetSegmentCount(); }
    bool IsEnabled() const { return (Flags & ROAD_ENABLED) != 0; }

    bool HasLanes(int direction) const;
    bool HasAnyLanes() const;
    // Whether one of a segment's ten lane slots exists on this road, for the
    // AI's lines: slot 0 (the racing line along the segments) while either
    // byte of the lane state of direction 0 (+116, +117) is set, slot 1 (the
    // racing line against them) likewise with direction 1 (+124, +125), slots
    // 2..5 by the lane bytes of direction 0 (+136) and 6..9 by those of
    // direction 1 (+132); false for any other slot.
    bool IsLaneSlotPresent(int slot) const;
    bool ContainsTrackDistance(float d) const;
    float TrackSpan() const;
    float SpanFraction(float d) const;
    RoadSegment *FindSegmentAhead(const bVector2 *point, float trackDistance, float minimumGap) const;
    // The nearest segment to a point within the road's box grown by the limit
    // (flags: ROAD_SEARCH_*); *distance receives its distance. Null when none is
    // nearer than the limit.
    RoadSegment *FindNearestSegment(const bVector3 &point, float limit, uint32_t flags, float *distance) const;
};

static_assert(sizeof(Road) == 140, "Road record layout");
static_assert(__builtin_offsetof(Road, SegmentCount) == 52, "Road record layout");
static_assert(__builtin_offsetof(Road, PathKey) == 88, "Road record layout");
static_assert(__builtin_offsetof(Road, Flags) == 112, "Road record layout");
static_assert(__builtin_offsetof(Road, LanesDirection1) == 132, "Road record layout");

// 32 bytes.
struct RoadLink
{
    float SortKey;
    int16_t SegmentA;   // +4: in road A
    int16_t SegmentB;   // +6: in road B (the origin)
    int16_t RoadA;      // +8: negative none
    int16_t RoadB;      // +10
    uint32_t Flags;     // +12
    uint8_t Unused16[16];

    int GetType(int drivingClass) const;
    void SetType(int drivingClass, int type);
    bool IsConnection(int drivingClass) const;
    bool IsBlocked(int drivingClass) const;
    bool IsJunctionMark(int drivingClass) const;
    // The segment the link leads to: segment A of road A, or for a type-3 link
    // segment B itself.
    RoadSegment *GetOwnSegment() const;
    Road *GetOwnRoad() const;
    // Segment B of road B, where the link is listed.
    RoadSegment *GetFarSegment() const;
    Road *GetFarRoad() const;
    RoadLink *FindReverse();
};

static_assert(sizeof(RoadLink) == 32, "RoadLink record layout");

// 276 bytes; beyond the two road ids the record is the AI's.
struct RoadPairRecord
{
    uint8_t Unused0[4];
    int16_t RoadA;
    int16_t RoadB;
    uint8_t AIData[268];
};

static_assert(sizeof(RoadPairRecord) == 276, "RoadPairRecord record layout");

// 264 bytes; the road id is also the key saved game state uses.
struct RoadKeyedRecord
{
    int32_t RoadId;
    uint8_t AIData[252];
    uint8_t State;        // +256
    uint8_t AIData2[7];
};

static_assert(sizeof(RoadKeyedRecord) == 264, "RoadKeyedRecord record layout");

// Flags of the nearest-segment searches.
enum
{
    ROAD_SEARCH_AHEAD = 0x1,          // only segments ahead of the point by more than 0.1
    ROAD_SEARCH_BEHIND = 0x2,         // only segments behind it by more than 0.1
    ROAD_SEARCH_CLASS0_FORWARD = 0x4, // only segments with bit 0x800
    ROAD_SEARCH_NO_NORMAL = 0x8,      // the network search skips the normal roads
    ROAD_SEARCH_NO_OTHER = 0x10,      // ... and the other roads
    ROAD_SEARCH_TRACK_METRIC = 0x20,  // the track-distance metric while the race route is active
    ROAD_SEARCH_CLASS1_FORWARD = 0x200,  // only segments with bit 0x2000000
    ROAD_SEARCH_CLASS2_FORWARD = 0x400,  // only segments with bit 0x8000000
};

struct RoadNetwork
{
    RecordList<Road> NormalRoads;
    RecordList<Road> OtherRoads;
    Road *RoadTable[ROAD_TABLE_SIZE];
    Road *EnabledRoads[ROAD_TABLE_SIZE];
    int32_t EnabledRoadCount;
    Road *EnabledNormalRoads[ENABLED_NORMAL_ROADS];
    int32_t EnabledNormalRoadCount;   // may pass the capacity: the surplus is counted, not kept
    Road *EnabledOtherRoads[ENABLED_OTHER_ROADS];
    int32_t EnabledOtherRoadCount;
    int32_t RouteLoaded;
    int32_t TotalBytes;
    int32_t TotalRoads;
    int32_t TotalSegments;
    int32_t RoadMode;                 // 0..6, chosen from the track's flags
    float RoadModeParameters[8];
    int32_t NetworkCarClass;          // the car class the lanes are prepared for
    int32_t LaneCycleCounter;
    int32_t LaneCyclePeriod;
    RoadLink *Links;
    int32_t LinkCount;
    int32_t LoadedLinkCount;
    RoadPairRecord *PairRecords;
    int32_t PairRecordCount;
    RoadKeyedRecord *KeyedRecords;
    int32_t KeyedRecordCount;

    // Enters the roads of a 0x34121 payload in the table.
    void AddRoads(bChunk *chunk);
    // Takes the roads of a 0x34121 payload out of the table again.
    void RemoveRoads(bChunk *chunk);
    void RebuildRoadLists();
    void ClearRoadMarks();
    void SetAllRoadsEnabled(bool enabled);
    void ClearSegmentPermissions();
    void ResetRoadLinks();
    void MarkRoadsNearBarriers();
    int DisableLinksOfDisabledRoads();
    void OrderSegmentLinks();
    int FindFirstLinkAfter(float key) const;
    // The nearest segment over the enabled roads (see the flags), null when none
    // lies within the limit.
    RoadSegment *FindNearestSegment(const bVector3 &point, float limit, uint32_t flags) const;

    Road *GetRoad(int id) const { return (id >= 0 && id < ROAD_TABLE_SIZE) ? RoadTable[id] : nullptr; }
    // The alternate road list that traffic keeping to the alternate roads
    // searches (the road ids, by entry). No track data names roads of its own
    // for it, so it is the road table itself: such traffic finds every road
    // the other traffic finds, and never none.
    int GetAlternateRoadCount() const { return ROAD_TABLE_SIZE; }
    int GetAlternateRoad(int index) const { return index >= 0 && index < ROAD_TABLE_SIZE ? index : -1; }
    RoadLink *GetLink(int index) const { return (index >= 0 && index < LinkCount) ? &Links[index] : nullptr; }
    int GetLinkIndex(const RoadLink *link) const;
    // The number of roads held by the enabled arrays and lists (at most their capacity).
    int GetListedNormalRoads() const;
};

extern RoadNetwork TheRoadNetwork;

// The segment of a (road id, segment index) pair as the AI's records keep them;
// null for a negative road id, an index of -1, or a pair naming no segment.
RoadSegment *SegmentAt(int roadId, int segmentIndex);

// The factors of a car class 0..3 (special: the car type's special flag).
float GetCarCorneringFactor(int carClass, bool special);
float GetCarAccelerationFactor(int carClass, bool special);

// Saves, loads or hashes a segment pointer (road id x 65536 + index, -1 null) and
// a link pointer (16-bit index, -1 null).
void SnapshotRoadSegmentPointer(SnapshotStream *stream, RoadSegment **segment);
void SnapshotRoadLinkPointer(SnapshotStream *stream, RoadLink **link);

// The heap sort of an array of records of any size by a caller's comparison
// (negative: a before b); fewer than 2 records are left alone.
void SortRoadLinks(void *records, int count, int recordSize, int (*compare)(const void *a, const void *b));

// The handlers of the road chunks (0x34121..0x34124); 0 for any other id.
int LoadRoadChunk(bChunk *chunk);
int UnloadRoadChunk(bChunk *chunk);
