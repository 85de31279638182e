#pragma once
// The records of the track path chunk (container 0x80034147): the sampled centre
// lines of the drivable streets as nodes of points, the race route records, the
// zones and the barriers. All are used in place in the chunk data.

#include "base/bRef32.h"

#include <cstdint>

const uint32_t BCHUNK_TRACK_PATH = 0x80034147;
const uint32_t BCHUNK_TRACK_PATH_POINTS = 0x34148;
const uint32_t BCHUNK_TRACK_PATH_NODES = 0x34149;
const uint32_t BCHUNK_TRACK_PATH_ZONES = 0x3414A;
const uint32_t BCHUNK_TRACK_PATH_ROUTES = 0x3414C;
const uint32_t BCHUNK_TRACK_PATH_BARRIERS = 0x3414D;

const int TRACK_PATH_LINKS_PER_END = 4;
const int TRACK_PATH_ROUTE_KEYS = 7;
const int TRACK_PATH_NODE_BARRIERS = 15;
const int TRACK_ROUTE_CONTROL_POINTS = 32;
const int TRACK_BARRIER_GROUPS = 4;
const uint8_t TRACK_PATH_NO_RESEARCH = 255;
const int TRACK_ZONE_PREDICTION_SECTIONS = 4;

// 24 bytes.
struct TrackPathPoint
{
    float X, Y;
    uint16_t Node;            // the owning node
    uint8_t NearThreshold;    // 255: takes part in no re-search
    uint8_t FarThreshold;
    int16_t Alternatives[3];  // other points to try (-1 none)
    uint8_t Unused18[2];
    float TrackDistance;      // written by the route build
};

static_assert(sizeof(TrackPathPoint) == 24, "TrackPathPoint record layout");

struct TrackPathNode;

// A link at one end of a node, 8 bytes.
struct TrackPathLink
{
    uint16_t TargetNode;
    uint8_t TargetEnd;
    uint8_t Unused3;
    bRef32<TrackPathNode> Target;  // resolved at load, null for a bad index
};

// 220 bytes.
struct TrackPathNode
{
    uint8_t Unused0[16];
    uint32_t Key;                         // +16: name hash a road's path key selects
    uint8_t Unused20[4];
    bRef32<TrackPathPoint> Points;        // +24: the point table, set at load
    int16_t FirstPoint;                   // +28
    int16_t EndPoint;                     // +30: exclusive
    int16_t PointCount;                   // +32
    uint8_t LinkCount[2];                 // +34: links at end 0 and end 1
    TrackPathLink Links[2][TRACK_PATH_LINKS_PER_END];  // +36
    float Length;                         // +100
    uint32_t EnteredDirection;            // +104: the end the route entered by
    float CurveLength;                    // +108
    float CurveStartArc;                  // +112: arc length at the first point
    float StartDistance;                  // +116: track distance at the node's start
    float EndDistance;                    // +120
    float Scale;                          // +124: arc length to track distance (negative against)
    float LowerDistance;                  // +128
    float UpperDistance;                  // +132
    float End0[2];                        // +136: the first point's end
    float End1[2];                        // +144: the last point's end
    float BoxMin[2];                      // +152
    float BoxMax[2];                      // +160
    uint32_t CurveWord;                   // +168: not used (curves are kept beside the data)
    uint8_t AllowCount;                   // +172
    uint8_t RefuseCount;                  // +173
    uint16_t RouteKeys[TRACK_PATH_ROUTE_KEYS];  // +174: the allow list, then the refuse list
    int16_t BarrierCount;                 // +188
    int16_t Barriers[TRACK_PATH_NODE_BARRIERS]; // +190

    TrackPathPoint *GetPoint(int i) const { return Points.Get() + FirstPoint + i; }
    int GetLinkCount(int end) const
    {
        return LinkCount[end] < TRACK_PATH_LINKS_PER_END ? LinkCount[end] : TRACK_PATH_LINKS_PER_END;
    }
    // Whether a route key may use the node: on the allow list when there is one,
    // and not on the refuse list.
    bool AdmitsRouteKey(int key) const;
};

static_assert(sizeof(TrackPathNode) == 220, "TrackPathNode record layout");
static_assert(__builtin_offsetof(TrackPathNode, Links) == 36, "TrackPathNode record layout");
static_assert(__builtin_offsetof(TrackPathNode, Length) == 100, "TrackPathNode record layout");
static_assert(__builtin_offsetof(TrackPathNode, End0) == 136, "TrackPathNode record layout");
static_assert(__builtin_offsetof(TrackPathNode, AllowCount) == 172, "TrackPathNode record layout");
static_assert(__builtin_offsetof(TrackPathNode, Barriers) == 190, "TrackPathNode record layout");

// Zone types (index = type).
enum TrackPathZoneType
{
    ZONE_NO_WRONG_WAY = 0,
    ZONE_WRONG_WAY,
    ZONE_RESET,
    ZONE_RESET_TO_POINT,
    ZONE_GUIDED_RESET,
    ZONE_TUNNEL,
    ZONE_OVERPASS,
    ZONE_OVERPASS_SMALL,
    ZONE_DRIFT_GATE,
    ZONE_DRIFT_HOT_SPOT,
    ZONE_TUTORIAL,
    ZONE_SHORTCUT,
    ZONE_STREAMER_PREDICTION,
    ZONE_RACE_START_TRIGGER,
    ZONE_SHOP_TRIGGER,
    ZONE_SHOWCASE_TRIGGER,
    ZONE_TRAFFIC_TYPE,
    ZONE_NEIGHBOURHOOD,
    ZONE_SMS_TRIGGER,
    ZONE_BANK_TRIGGER,
    ZONE_GARAGE,
    ZONE_TYPE_COUNT,
};

// The name of a zone type, null outside 0..20.
const char *GetZoneTypeName(int type);

// A zone: 68 bytes and its polygon points (variable size).
struct TrackPathZone
{
    uint32_t Type;          // +0: 0..20
    float Placement[4];     // +4: position and heading the world's reset uses
    float AudioValue;       // +20
    uint8_t Unused24[2];
    int16_t Triggered;      // +26: run time, cleared at race start
    uint8_t Unused28[4];
    float BoxMin[2];        // +32
    float BoxMax[2];        // +40
    uint32_t Key;           // +48
    int16_t PredictionSections[4];  // +52: a STREAMER_PREDICTION zone's sections (ends at the first 0)
    uint32_t Value;         // +60: the traffic type of a TRAFFIC_TYPE zone
    int16_t PointCount;     // +64
    int16_t Size;           // +66: bytes of this record
    // Followed by PointCount (x, y) pairs.

    const float *GetPoints() const { return (const float *)(this + 1); }
    // Inside the box (edges included) and inside the polygon.
    bool Contains(float x, float y) const;
};

static_assert(sizeof(TrackPathZone) == 68, "TrackPathZone record layout");
static_assert(__builtin_offsetof(TrackPathZone, Triggered) == 26, "TrackPathZone record layout");
static_assert(__builtin_offsetof(TrackPathZone, Key) == 48, "TrackPathZone record layout");
static_assert(__builtin_offsetof(TrackPathZone, PointCount) == 64, "TrackPathZone record layout");

// 272 bytes.
struct TrackRouteRecord
{
    int16_t Key;
    uint8_t ControlPointCount;
    uint8_t Loop;
    uint8_t Branch;          // also search side routes
    uint8_t Width;
    uint8_t Unused6[10];
    float ControlPoints[TRACK_ROUTE_CONTROL_POINTS][2];

    int GetControlPointCount() const
    {
        return ControlPointCount < TRACK_ROUTE_CONTROL_POINTS ? ControlPointCount : TRACK_ROUTE_CONTROL_POINTS;
    }
};

static_assert(sizeof(TrackRouteRecord) == 272, "TrackRouteRecord record layout");

// 36 bytes.
struct TrackBarrier
{
    float A[2];
    float B[2];
    uint8_t Enabled;
    uint8_t GroupCount;
    uint8_t EnabledCopy;    // set together with the enabled byte
    uint8_t Unused19;
    uint32_t Groups[TRACK_BARRIER_GROUPS];  // group name hashes
};

static_assert(sizeof(TrackBarrier) == 36, "TrackBarrier record layout");
