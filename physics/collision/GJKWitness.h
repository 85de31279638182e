#pragma once
// The narrow phase: the distance between two convex shapes, the closest point
// on each and the direction that separates them, by the Gilbert-Johnson-
// Keerthi algorithm with a sub-simplex solver that enumerates the feature
// pairs (vertex, edge, triangle) of two point sets of up to four points each
// and keeps the candidates whose direction separates the sets.
//
// A witness keeps its simplex between queries, so the next query of the same
// pair starts from it (warm start), and a query whose positions moved by at
// most 0.001 per axis costs nothing.
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "physics/collision/CollisionShape.h"

#include <cstdint>

struct SnapshotStream;

enum
{
    GJK_MAX_POINTS = 4,
};

// The distance below which two shapes are close, and touching.
static const float GJK_CLOSE_DISTANCE = 0.001f;
static const float GJK_TOUCH_DISTANCE = 0.00001f;

// The simplex of a query: everything CopySimplex saves and restores.
struct GJKSimplex
{
    bVector3 PointsA[GJK_MAX_POINTS];
    bVector3 PointsB[GJK_MAX_POINTS];
    bVector3 ClosestA;
    bVector3 ClosestB;
    bVector3 SpareDirection;
    int32_t IdsA[GJK_MAX_POINTS];
    int32_t CountA;
    int32_t IdsB[GJK_MAX_POINTS];
    int32_t CountB;
    int32_t WarmStart;
};

class GJKWitness
{
  public:
    GJKWitness();
    virtual ~GJKWitness() {}

    // New shapes dirty the witness and clear the flags; the extrusion state
    // follows the first of them that is a vertex list.
    void SetShapes(CollisionShape *a, CollisionShape *b);
    // The offsets a polyhedron of each side is queried with (null: none).
    void SetShapeOffsets(const bVector3 *offsetA, const bVector3 *offsetB);
    // Takes the transforms again when a position moved by more than 0.001 in
    // an axis (or the witness is dirty already).
    void SetTransforms(const bMatrix4 &matrixA, const bVector3 &positionA, const bMatrix4 &matrixB,
                       const bVector3 &positionB);
    // The distance, from a new query when the witness is dirty.
    float GetDistance();
    // The close flag; the touching flag through touching when given.
    bool IsClose(uint8_t *touching) const;
    float RunGJK();
    // The squared distance of the current point sets (0: no separating
    // feature pair) and the direction from A towards B.
    float SolveSubSimplex(bVector3 *direction);
    void CopySimplex(const GJKSimplex &source) { Simplex = source; }
    // Block "GJKWitness".
    void DoSnapshot(SnapshotStream *stream);

    float Distance;
    uint8_t Close;
    uint8_t Touching;
    bVector3 PositionA;
    bVector3 PositionB;
    GJKSimplex Simplex;
    bMatrix4 MatrixA, TransposeA;
    bMatrix4 MatrixB, TransposeB;
    uint8_t Dirty;
    uint8_t ExtrusionState;
    CollisionShape *ShapeA;
    CollisionShape *ShapeB;
    bVector3 OffsetA, OffsetB;
    uint8_t HasOffsetA, HasOffsetB;
    // The support answers last given for each side (they seed the climbs).
    CollisionSupport LastA, LastB;
    // Solves run by the last queries, for tests and benchmarks.
    int32_t SolveCount;

  private:
    void SupportA(const bVector3 &d, CollisionSupport *out);
    void SupportB(const bVector3 &d, CollisionSupport *out);
    bVector3 VertexA(int id);
    bVector3 VertexB(int id);
};
