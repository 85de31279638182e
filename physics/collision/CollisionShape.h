#pragma once
// The convex shapes of collision bodies. A shape answers three questions for
// the narrow phase: the vertex of a given number, the support point in a
// direction (the vertex farthest along it, with its number) and its bounds.
// Five kinds exist: polyhedra loaded in place from the data (cars and props,
// found by a hashed name), vertex lists in world coordinates (the face of a
// track polygon and the slab behind it), boxes, single points and cylinders.
//
// A polyhedron's offset (its owner's centre-of-mass offset, subtracted from
// every vertex) is given with each query, so one loaded shape serves several
// owners at once.
#include "base/bMatrix.h"
#include "base/bRef32.h"
#include "base/bVector.h"
#include "base/files/bChunk.h"

#include <cstddef>
#include <cstdint>

struct TrackPolygon;

// The container of the polyhedra and the header chunk of one polyhedron.
const uint32_t BCHUNK_COLLISION_SHAPES = 0x80034020u;
const uint32_t BCHUNK_COLLISION_SHAPE_LIST = 0x34021u;
const uint32_t BCHUNK_COLLISION_SHAPE_HEADER = 0x39200u;

enum CollisionShapeKind
{
    COLLISION_SHAPE_POLYHEDRON = 1,
    COLLISION_SHAPE_VERTEX_LIST = 2,
    COLLISION_SHAPE_BOX = 3,
    COLLISION_SHAPE_POINT = 4,
    COLLISION_SHAPE_CYLINDER = 5,
};

enum
{
    // Vertices of the vertex list of a track polygon: the face and the slab
    // behind it, with room for one more.
    COLLISION_VERTEX_LIST_CAPACITY = 9,
    COLLISION_CYLINDER_VERTICES = 128,
    // A polyhedron of more vertices than this climbs from its last answer.
    COLLISION_CLIMB_MIN_VERTICES = 16,
};

// One vertex, 48 bytes, the same in the data file, in a polyhedron's array and
// in a vertex list. The first word, the mark and the projection are the
// support query's own.
struct CollisionVertex
{
    int32_t WorkNext;        // run time: the next vertex of the query's work list, -1 at its end
    uint32_t Reserved4;
    int16_t NeighbourCount;
    int16_t FirstNeighbour;  // into the shape's index array
    int16_t Id;              // the vertex number reported with the vertex
    uint16_t Mark;           // run time: the query that last projected it
    bVector3 Point;
    float Unread28;
    float Projection;        // run time: its projection in the query of its mark
    uint8_t Unread36[12];
};

static_assert(sizeof(CollisionVertex) == 48, "vertex record layout");
static_assert(offsetof(CollisionVertex, NeighbourCount) == 8, "vertex record layout");
static_assert(offsetof(CollisionVertex, Point) == 16, "vertex record layout");
static_assert(offsetof(CollisionVertex, Projection) == 32, "vertex record layout");

// The answer of a vertex or support query: the vertex record's four numbers
// (kinds without records set the id only) and the point.
struct CollisionSupport
{
    int16_t NeighbourCount;
    int16_t FirstNeighbour;
    int16_t Id;
    uint16_t Mark;
    bVector3 Point;
    float W;
};

// The shape record, 88 bytes; a polyhedron's lies in place in its data chunk.
struct CollisionShape
{
    bRef32<CollisionShape> Next;  // the list of loaded shapes
    bRef32<CollisionShape> Prev;
    uint16_t QueryMark;           // run time: the mark of the last support query
    uint8_t Reserved10[6];
    int32_t Kind;
    int32_t VertexCount;
    union
    {
        uint32_t Key;             // the name hash (polyhedron)
        float HalfLength;         // cylinder
    };
    float Radius;                 // cylinder
    bVector3 Centre;              // box and cylinder centre in shape space
    int32_t PointId;              // point: its vertex number
    union
    {
        bVector3 HalfExtents;     // box; point: the point itself
        int32_t Axis;             // cylinder: 0 x, 1 y, 2 z
    };
    int16_t IndexCount;
    uint8_t HasOffset;            // written 0 at load; offsets come with each query
    uint8_t Pad63;
    bVector3 Offset;
    uint32_t Reserved76;
    bRef32<int16_t> Indices;
    bRef32<CollisionVertex> Vertices;

    // The handlers of the container chunk 0x80034020 (0x34021 and 0x39200
    // standing alone are taken unread); 0 for any other id. A shape whose
    // sizes, neighbour ranges or indices do not hold together is left out;
    // the rest load.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);
    // The first loaded shape with the key, or null.
    static CollisionShape *FindByKey(uint32_t key);
    // The loaded shapes, for diagnosis and tests; the first of them (the
    // rest follow through Next).
    static int CountLoaded();
    static CollisionShape *GetFirstLoaded();

    void InitBox(const bVector3 &min, const bVector3 &max);
    void InitPoint(const bVector3 &point, int id);
    void InitCylinder(int axis, const bVector3 &centre, float radius, float halfLength);

    // Vertex n in shape space (a vertex list: world space); a polyhedron's
    // point less the offset when one is given.
    void GetVertex(int n, const bVector3 *offset, CollisionSupport *out);
    void GetBoxVertex(int n, CollisionSupport *out) const;
    // The shape-space bounds (polyhedron, box, point); false, nothing
    // written, for the other kinds.
    bool GetBounds(const bVector3 *offset, bVector3 *min, bVector3 *max);
    // The vertex farthest along the world direction d under the body matrix m
    // (t its transpose), in world space. previous seeds a polyhedron's climb.
    void GetSupport(const bVector3 &d, const bVector3 *offset, const CollisionSupport &previous, const bMatrix4 &m,
                    const bMatrix4 &t, CollisionSupport *out);
};

static_assert(sizeof(CollisionShape) == 88, "shape record layout");
static_assert(offsetof(CollisionShape, Kind) == 16, "shape record layout");
static_assert(offsetof(CollisionShape, Key) == 24, "shape record layout");
static_assert(offsetof(CollisionShape, Centre) == 32, "shape record layout");
static_assert(offsetof(CollisionShape, PointId) == 44, "shape record layout");
static_assert(offsetof(CollisionShape, HalfExtents) == 48, "shape record layout");
static_assert(offsetof(CollisionShape, IndexCount) == 60, "shape record layout");
static_assert(offsetof(CollisionShape, Offset) == 64, "shape record layout");
static_assert(offsetof(CollisionShape, Indices) == 80, "shape record layout");
static_assert(offsetof(CollisionShape, Vertices) == 84, "shape record layout");

// A vertex list (kind 2) with its vertex records and the extrusion behind
// its face; lives only in memory, inside its owner.
struct CollisionVertexList
{
    CollisionShape Shape;
    CollisionVertex Records[COLLISION_VERTEX_LIST_CAPACITY];
    uint8_t ExtrusionEnabled;
    float ExtrusionDepth;
    bVector3 FaceCentroid;
    bVector3 SolidCentroid;

    // An empty list: no vertices, no depth, extrusion disabled.
    void Init();
    // The face of a track polygon less the offset (3 vertices when its fourth
    // repeats its third within 0.001), then, with a depth above 0, the face
    // moved back along the polygon normal by the depth; the centroids of
    // the face and of the whole.
    void BuildFromPolygon(const TrackPolygon &polygon, const bVector3 &offset, float depth);
    // Vertices a support query reads: the face only while extrusion is off.
    int GetActiveCount() const;
    bool IsExtruded() const { return ExtrusionEnabled != 0 && ExtrusionDepth > 0.0f; }

    static CollisionVertexList *Of(CollisionShape *shape) { return reinterpret_cast<CollisionVertexList *>(shape); }
};
