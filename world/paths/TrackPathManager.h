#pragma once
// The track path manager: the track's path graph (smooth centre lines of every
// drivable street, as nodes of sampled points), the race routes over it, the zones
// and the barriers. When a race is set up it turns the chosen route record into
// an ordered list of nodes with a continuous track distance along them; distances
// along a looped route are compared with the wrapping functions here.

#include "base/bVector.h"
#include "world/paths/TrackPathRecords.h"

#include <cstdint>

struct bChunk;
struct QuickSpline;
struct RoadSegment;
struct SnapshotStream;
struct TrackPathCoordinate;

const int TRACK_ROUTE_ENTRIES = 16;
const int TRACK_ROUTE_NODES = 128;
const int TRACK_ROUTE_SEARCH_NODES = 16;

// One stretch of the route: entry 0 is the main route, the others side routes.
struct TrackRouteEntry
{
    int32_t FirstNode;   // into the route node list
    int32_t NodeCount;
    float Length;
    float StartDistance;
    float EndDistance;
    float Scale;
};

// What the route search carries from node to node.
struct TrackRouteSearch
{
    float AccumulatedLength;
    float ResultDistance;
    float BestLength;
    int32_t MaxDepth;
    TrackPathNode *Target;
    int32_t RouteKey;
    float StartDistance;
    int32_t NodeCount;
    TrackPathNode *Nodes[TRACK_ROUTE_SEARCH_NODES];
    uint8_t Ends[TRACK_ROUTE_SEARCH_NODES];
};

// What CarDistanceDelta needs of a car.
struct TrackPathCarState
{
    float TrackDistance;
    bVector2 Position;
    bVector2 Velocity;
    bVector2 Forward;
};

// The barrier group prefixes of the game flow.
struct BarrierGroupPrefix
{
    const char *Prefix;
    int32_t Value;
};

struct TrackPathManager
{
    TrackPathNode *Nodes;
    int32_t NodeCount;
    TrackPathPoint *Points;
    int32_t PointCount;
    TrackRouteRecord *Routes;
    int32_t RouteCount;
    uint8_t *Zones;
    int32_t ZoneBytes;
    int32_t ZoneCount;
    TrackPathZone *ZoneTypeIndex[ZONE_TYPE_COUNT + 1];  // first zone of each type, then the end
    TrackBarrier *Barriers;
    int32_t BarrierCount;
    QuickSpline **Curves;  // per node, null while the node has no curve

    float TrackLength;
    float HalfTrackLength;
    float RouteWidth;
    uint8_t IsLooped;
    uint8_t Reversed;
    uint8_t RaceRouteActive;
    int32_t RouteKey;

    TrackRouteEntry Entries[TRACK_ROUTE_ENTRIES];
    int32_t EntryCount;
    TrackPathNode *RouteNodes[TRACK_ROUTE_NODES];
    uint8_t RouteNodeEnds[TRACK_ROUTE_NODES];
    int32_t RouteNodeCount;

    // Chunk 0x80034147: takes the sub-chunks, counts the zones, links the data.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);

    // Resolves point bases, link targets and the zone-type index; checks every
    // index and count the records carry.
    void LinkPathData();
    // Frees the curves and returns to the unloaded state (no tables).
    void Reset();
    // Frees the curves and clears the route (the tables stay).
    void ResetRoute();

    // Route set-up.
    bool SelectRoute(int routeKey, bool reversed);
    bool BuildRoute(const TrackRouteRecord *route, bool reversed);
    float ComputeRouteDistances(int entry, bool closed, float scale);
    bool FindRoute(TrackRouteSearch *search, TrackPathNode *node, int entryEnd, int depth);
    TrackRouteRecord *FindRouteRecord(int routeKey);

    // Zones and barriers.
    void ClearZoneTriggers();
    TrackPathZone *FindNextZone(const bVector2 *point, int type, const TrackPathZone *previous);
    TrackPathZone *FindNextZoneOfTypes(const bVector2 *point, uint32_t typeMask, const TrackPathZone *previous);
    TrackPathZone *FindResetZone(const bVector2 &position);
    TrackPathZone *FindResetZoneAhead(const bVector2 &position);
    void DisableAllBarriers();
    int EnableBarrierGroup(const char *groupName);
    TrackBarrier *FindCrossedBarrier(const bVector2 &from, const bVector2 &to);
    void SnapshotZones(SnapshotStream *stream);

    // Points, curves and distances.
    TrackPathPoint *FindNearestPathPoint(const bVector2 &position, bool routeOnly, float limit);
    TrackPathPoint *NearestPointOfNode(const RoadSegment *segment, TrackPathNode *node);
    void UpdateCoordinate(TrackPathCoordinate *coordinate, const bVector2 &position, TrackPathPoint *hint);
    bVector2 PointAtDistance(float distance, float lateralOffset, TrackPathNode *node);
    float LoopDistanceDelta(float a, float b) const;
    float LoopPercentDelta(float a, float b) const;
    float CarDistanceDelta(const TrackPathCarState &a, const TrackPathCarState &b) const;

    // Lookups.
    int GetNodeIndex(const TrackPathNode *node) const;
    int GetPointIndex(const TrackPathPoint *point) const;
    TrackPathNode *GetNode(int index) const;
    TrackPathNode *GetNodeOfPoint(const TrackPathPoint *point) const;
    TrackPathNode *FindNodeByKey(uint32_t key) const;
    QuickSpline *GetCurve(const TrackPathNode *node) const;
    // The unit route direction at a point (towards the next point of its node,
    // from the previous one at a node's last point).
    bVector2 GetPathDirection(const TrackPathPoint *point) const;

    // Builds the node's curve through its points with the two extension points
    // (null: mirrored from the first or last step).
    bool BuildNodeCurve(TrackPathNode *node, const bVector2 *startExtension, const bVector2 *endExtension);
    void SetNodeDistanceMapping(TrackPathNode *node, int entryEnd, float start, float scale);
};

extern TrackPathManager TheTrackPathManager;

// The entry of {"BARRIERS_", 1}, {"PLAYER_BARRIERS_", 1}, {"FREE_ROAM", 0}
// whose text begins the name, or null.
const BarrierGroupPrefix *FindBarrierGroupPrefix(const char *name);

// Whether the segments p-q and a-b cross, both crossing parameters within [0, 1];
// parallel segments never cross.
bool SegmentsCross2D(const bVector2 &p, const bVector2 &q, const bVector2 &a, const bVector2 &b);

// The handlers of chunk 0x80034147; 0 for any other id.
int LoadTrackPathChunk(bChunk *chunk);
int UnloadTrackPathChunk(bChunk *chunk);
