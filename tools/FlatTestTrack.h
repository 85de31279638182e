#pragma once
// A flat test track for the race's tests, benchmarks and fuzz targets, written
// with the track data writer and loaded in place: drivable section A1 (101), a
// square around the origin, and its collision section (111), one ground quad at
// height 0 of the road surface (or another height and surface, or none);
// optionally more collision polygons (walls, kerbs, floors), polygon groups,
// trigger spheres in A1, roads, and a straight race route from the origin
// along +x.
#include "tools/TrackDataWriter.h"
#include "world/surfaces/SurfaceType.h"

#include <cstdint>
#include <string>
#include <vector>

const int FLAT_TRACK_SECTION = 101;
const int FLAT_TRACK_COLLISION_SECTION = 111;
// The east half of a split track, and its collision section.
const int FLAT_TRACK_EAST_SECTION = 102;
const int FLAT_TRACK_EAST_COLLISION_SECTION = 112;
const float FLAT_TRACK_HALF_SIZE = 1000.0f;
// The largest half size: polygon coordinates are stored in eighths in 16 bits,
// and the grid cells of one section number their entries in 16 bits.
const float FLAT_TRACK_MAX_HALF_SIZE = 4000.0f;
// The key of the route along +x.
const int FLAT_TRACK_ROUTE = 1;

struct FlatTrackDesc
{
    float HalfSize = FLAT_TRACK_HALF_SIZE;
    float GroundHeight = 0.0f;
    int GroundSurface = SURFACE_ROAD;
    bool Split = false;  // two halves: A1 west of x = 0 and A2 east of it, each collision section
                         // holding the ground quad and every polygon
    bool Ground = true;                          // the ground quad, polygon 0 of the section
    std::vector<CollisionPolygonDesc> Polygons;  // after the ground quad
    std::vector<std::string> PolygonGroups;  // the first is always on; none when empty
    std::vector<TriggerSphereDesc> Triggers;
    RoadNetworkDesc Roads;      // no road chunks when it has no roads
    float RouteLength = 0.0f;   // in whole nodes of 100; 0: no path data
};

// A straight road of segments of the length along a unit direction from a
// start point, 5 m to each side, enabled, open forward to every driving class
// and with a traffic lane each way.
RoadDesc MakeFlatTrackRoad(int id, bVector2 start, bVector2 direction, int segments, float length = 10.0f);

// The chunk trees of the track, in loading order; the collision section is a
// tree of its own so that it can go and come back like a streamed section.
std::vector<uint8_t> BuildFlatTrackRegion(const FlatTrackDesc &desc);
std::vector<uint8_t> BuildFlatTrackCollision(const FlatTrackDesc &desc);

// The track loaded for a test or a benchmark: the trees sit in pool memory, as
// loaded bundles do, and each top-level chunk goes straight to the track
// world's handler of its id (no loader table is needed).
class FlatTestTrack
{
  public:
    FlatTestTrack() = default;
    FlatTestTrack(const FlatTestTrack &) = delete;
    FlatTestTrack &operator=(const FlatTestTrack &) = delete;
    ~FlatTestTrack() { Unload(); }

    // Writes and loads the track (the polygon table is made first); false when
    // a chunk found no handler or was refused, and then nothing stays loaded.
    bool Load(const FlatTrackDesc &desc = FlatTrackDesc());
    // The collision section leaves and comes back.
    void UnloadCollision();
    bool LoadCollision();
    // The collision section leaves and comes back written from another
    // description (its polygons); false when it could not be loaded.
    bool ReloadCollision(const FlatTrackDesc &desc);
    // Unloads everything and frees the polygon table.
    void Unload();
    bool IsLoaded() const { return mRegion.Data != nullptr; }

  private:
    struct LoadedPiece
    {
        uint8_t *Data = nullptr;
        int Size = 0;
        bool Loaded = false;
    };
    static bool LoadPiece(LoadedPiece *piece);
    static void UnloadPiece(LoadedPiece *piece);
    static void FreePiece(LoadedPiece *piece);

    LoadedPiece mRegion;
    LoadedPiece mCollision;
};
