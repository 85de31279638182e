#pragma once
// The static collision geometry of the track: per collision section, packed
// polygons in a coarse grid of 32-unit cells (each split into 4 x 4 sub-cells of
// 8 units). Polygons are expanded on demand into a shared table of 1024 expanded
// polygons with use counts; idle ones are reclaimed when the table runs dry.

#include "base/bList.h"
#include "base/bVector.h"

#include <cstdint>

struct bChunk;
struct WorldCollider;

const uint32_t BCHUNK_COLLISION_SECTION = 0x80034130;
const uint32_t BCHUNK_COLLISION_HEADER = 0x34131;
const uint32_t BCHUNK_COLLISION_POLYGONS = 0x34134;
const uint32_t BCHUNK_COLLISION_ARRAY = 0x34135;
const uint32_t BCHUNK_COLLISION_GRID_ENTRIES = 0x34136;
const uint32_t BCHUNK_COLLISION_GRID_CELLS = 0x34137;
const uint32_t BCHUNK_POLYGON_GROUPS = 0x3412F;

const int TRACK_POLYGON_TABLE_SIZE = 1024;
const int TOPOLOGY_TREE_SLOTS = 48;
const int TOPOLOGY_TREE_SLOTS_LARGE = 96;
const float COLLISION_CELL_SIZE = 32.0f;
const float COLLISION_SUBCELL_SIZE = 8.0f;

// Packed polygon flags.
enum
{
    POLYGON_COMPARE_HEIGHT = 0x01,  // may lie above others: compare with the query height
    POLYGON_SPECIAL_02 = 0x02,      // stored after the others of a cell
    POLYGON_WALL = 0x04,            // vertical: heights -2048, 2048, 2048, -2048
    POLYGON_SPECIAL_08 = 0x08,      // stored last in a cell
    POLYGON_QUAD = 0x10,            // four vertices, else three
    POLYGON_MARK = 0x20,            // transient mark of a gather (zero in the file)
    POLYGON_NEVER_CACHED = 0x40,
};

// 32 bytes (chunk 0x34134). Vertex i = (X[i] / 8, Y[i] / 8, BaseHeight + DZ[i] / 256).
struct PackedTrackPolygon
{
    uint8_t Group;          // 0 always present, else a polygon group index
    uint8_t BoxSelectors;   // the vertices of min x, min y, max x, max y (2 bits each)
    uint8_t Surface;
    uint8_t Flags;
    int16_t BaseHeight;
    int16_t ExpandedIndex;  // run time, -1 when not expanded
    int16_t X[4];
    int16_t Y[4];
    int16_t DZ[4];

    int GetVertexCount() const { return (Flags & POLYGON_QUAD) ? 4 : 3; }
    // The 2-D box from the box selectors.
    void GetBox(float *minX, float *minY, float *maxX, float *maxY) const
    {
        *minX = X[BoxSelectors & 3] / 8.0f;
        *minY = Y[(BoxSelectors >> 2) & 3] / 8.0f;
        *maxX = X[(BoxSelectors >> 4) & 3] / 8.0f;
        *maxY = Y[(BoxSelectors >> 6) & 3] / 8.0f;
    }
};

static_assert(sizeof(PackedTrackPolygon) == 32, "PackedTrackPolygon record layout");

// A grid entry (chunk 0x34136) and a grid cell (chunk 0x34137).
struct CollisionGridEntry
{
    uint16_t Polygon;
    uint16_t SubCellMask;  // bit column + 4 x row of the 8-unit sub-cells
};

struct CollisionGridCell
{
    uint16_t FirstEntry;
    uint16_t EntryCount;
};

// 32 bytes (chunk 0x3412F).
struct PolygonGroup
{
    uint32_t Key;      // name hash
    uint8_t Unused4[4];
    uint8_t Enabled;   // set at load: 1 for the first group, 0 for the rest
    uint8_t Unused9[23];
};

static_assert(sizeof(PolygonGroup) == 32, "PolygonGroup record layout");

struct TopologyTree;

// An expanded polygon, one of the 1024 of the table.
struct TrackPolygon : public bTNode<TrackPolygon>
{
    int32_t UseCount;  // wider than the byte of old: many colliders may hold one polygon
    uint8_t VertexCount;
    uint8_t Flags;
    uint8_t Surface;
    PackedTrackPolygon *Packed;
    TopologyTree *Owner;
    void *Body;        // the collision body the physics made for it, or null
    float MinX, MinY, MaxX, MaxY;
    bVector3 Vertices[4];
    bVector3 Normal;
    float D;           // Normal . Vertices[0]

    // The 2-D inside value at a point: at most 0 inside, below 0 strictly inside.
    float InsideValue(float x, float y) const;
    // (D - nx x - ny y) / nz.
    float PlaneHeight(float x, float y) const;
    // The signed distance of a point from the plane.
    float PlaneDistance(const bVector3 &p) const { return bDot(Normal, p) - D; }
    // The crossing of a segment with the polygon (inside its prism); false when none.
    bool CrossSegment(const bVector3 &a, const bVector3 &b, bool oneSided, bVector3 *crossing) const;
};

// One loaded collision section.
struct TopologyTree : public bTNode<TopologyTree>
{
    uint8_t *Header;                 // the 0x34131 payload
    PackedTrackPolygon *Polygons;
    int32_t PolygonCount;
    int16_t *Array;                  // chunk 0x34135, stored, not read here
    int32_t ArrayCount;
    CollisionGridEntry *Entries;
    int32_t EntryCount;
    CollisionGridCell *Cells;
    int32_t CellCount;
    int16_t SectionNumber;           // the collision number (drivable number + N)
    uint8_t HeaderBytes[2];
    int16_t GridWidth, GridHeight;   // cells; 0 when the grid is unusable
    float OriginX, OriginY;
    float CornerA[3], CornerB[3];
    bTList<TrackPolygon> ExpandedPolygons;
    bList Colliders;                 // the colliders in this section

    // The cell of a coordinate pair, clamped to the grid.
    void GetCell(float x, float y, int *column, int *row) const;
    // The entries of a cell, null (count 0) when its range lies outside the entries.
    const CollisionGridEntry *GetCellEntries(int column, int row, int *count) const;
    // The packed polygon of an entry, or null.
    PackedTrackPolygon *GetEntryPolygon(const CollisionGridEntry &entry) const;

    // The expanded polygon of a packed one (its use count raised by one); null
    // when the table has no slot left even after reclaiming.
    TrackPolygon *GetPolygon(PackedTrackPolygon *packed);
    // Gathers the polygons of the box into the collider.
    void GatherPolygons(WorldCollider *collider, const bVector2 &min, const bVector2 &max);
};

struct TopologySectionTable
{
    // The loaded section of a number (a collision number or its drivable
    // number), or null.
    static TopologyTree *Get(int sectionNumber);
    // Among the groups after the first: the one with this key; null for key 0.
    static PolygonGroup *FindPolygonGroup(uint32_t key);
    static PolygonGroup *GetPolygonGroup(int index);
    static bool IsGroupEnabled(int index);
    // Frees up to n idle expanded polygons, oldest sections first (see the .cpp).
    static int ReclaimPolygons(int n);
    static int CountLoadedSections();
    static int CountFreePolygons();
};

// Track load: the 1024 polygon slots and the section pool (96 slots when large).
void InitTrackPolygonTable(bool large);
// Track unload: every section released, the table and pool freed.
void FreeTrackPolygonTable();

// The handlers of chunks 0x80034130 and 0x3412F; 0 for other ids.
int LoadCollisionSectionChunk(bChunk *chunk);
int UnloadCollisionSectionChunk(bChunk *chunk);
int LoadPolygonGroupChunk(bChunk *chunk);
int UnloadPolygonGroupChunk(bChunk *chunk);

// Gives the gathered polygons of a collider back (their use counts drop); the
// second form also empties its ground cache.
void ReleaseGatheredPolygons(WorldCollider *collider);
void ReleaseColliderPolygons(WorldCollider *collider);
// The free-list and use-count bookkeeping of one polygon use.
void ReleasePolygonUse(TrackPolygon *polygon);
