/*
 * Measures the distance between two convex shapes with the GJK algorithm. Shapes and transforms
 * are set first, then GetDistance runs the search if anything is marked dirty and otherwise
 * returns the stored result. The search keeps up to four points of each shape in Simplex, asks
 * both shapes for their furthest points towards each other, and lets SolveSubSimplex cut the sets
 * down to the closest features, until nothing new turns up or the distance stops falling. The
 * vertex ids remain in Simplex, so the next query can start from them under the new transforms.
 */
#include "physics/collision/GJKWitness.h"

#include "base/SnapshotStream.h"
#include "base/bMath.h"

#include <cfloat>
#include <cstring>

// A query gives up after this many support steps and keeps its best simplex.
static const int kMaxIterations = 64;
// Below this squared length an edge is its first point.
static const float kDegenerateEdge = 1e-12f;

static bool IsVertexList(const CollisionShape *s)
{
    return s != nullptr && s->Kind == COLLISION_SHAPE_VERTEX_LIST;
}

// The shape must already be known to be a vertex list; each caller tests IsVertexList first, which
// also rules out null.
static bool IsExtruded(CollisionShape *s)
{
    return CollisionVertexList::Of(s)->IsExtruded();
}

static bVector3 Cross(const bVector3 &a, const bVector3 &b)
{
    bVector3 c;
    bCross(&c, a, b);
    return c;
}

// Exactly 0 and 1 count as outside, so an end of an edge is treated as a vertex, in step with the
// exact comparisons in SetFeature.
static bool StrictlyInside(float x)
{
    return x > 0.0f && x < 1.0f;
}

// Dirty starts set, so the first GetDistance really runs, and the zeroed Simplex has no warm start
// to begin from.
GJKWitness::GJKWitness()
    : Distance(0.0f), Close(0), Touching(0), PositionA(0, 0, 0), PositionB(0, 0, 0), Dirty(1), ExtrusionState(0),
      ShapeA(nullptr), ShapeB(nullptr), OffsetA(0, 0, 0), OffsetB(0, 0, 0), HasOffsetA(0), HasOffsetB(0),
      SolveCount(0)
{
    memset(&Simplex, 0, sizeof(Simplex));
    bIdentity(&MatrixA);
    bIdentity(&TransposeA);
    bIdentity(&MatrixB);
    bIdentity(&TransposeB);
    memset(&LastA, 0, sizeof(LastA));
    memset(&LastB, 0, sizeof(LastB));
}

void GJKWitness::SetShapes(CollisionShape *a, CollisionShape *b)
{
    // Setting the same pair again changes nothing, which keeps the stored distance and the simplex
    // for the next query.
    if (a == ShapeA && b == ShapeB) return;
    Close = Touching = 0;
    Dirty = 1;
    ShapeA = a;
    ShapeB = b;
    // The last supports belong to the old shapes and are handed to GetSupport on the next call, so
    // they are cleared.
    memset(&LastA, 0, sizeof(LastA));
    memset(&LastB, 0, sizeof(LastB));
    if (IsVertexList(a))
        ExtrusionState = IsExtruded(a) ? 1 : 0;
    else if (IsVertexList(b))
        ExtrusionState = IsExtruded(b) ? 1 : 0;
}

// Null means no offset. The flags decide whether later calls pass the stored offset or null to the
// shape.
void GJKWitness::SetShapeOffsets(const bVector3 *offsetA, const bVector3 *offsetB)
{
    HasOffsetA = offsetA != nullptr ? 1 : 0;
    HasOffsetB = offsetB != nullptr ? 1 : 0;
    OffsetA = offsetA != nullptr ? *offsetA : bVector3(0, 0, 0);
    OffsetB = offsetB != nullptr ? *offsetB : bVector3(0, 0, 0);
}

static bool MovedBeyond(const bVector3 &a, const bVector3 &b)
{
    return bAbs(a.x - b.x) > 0.001f || bAbs(a.y - b.y) > 0.001f || bAbs(a.z - b.z) > 0.001f;
}

// Small moves are ignored: while Dirty is clear, the stored transforms stay unless a position
// differs by more than 0.001 on some axis. The comparison is with the stored position, so slow
// drift adds up: steps of 0.0004 are taken over on the third call, at 0.0012. The matrices are not
// compared, so a turn without a move does not set Dirty.
void GJKWitness::SetTransforms(const bMatrix4 &matrixA, const bVector3 &positionA, const bMatrix4 &matrixB,
                               const bVector3 &positionB)
{
    if (MovedBeyond(positionA, PositionA) || MovedBeyond(positionB, PositionB)) Dirty = 1;
    if (!Dirty) return;
    bTransposeMatrix(&TransposeA, matrixA);
    MatrixA = matrixA;
    MatrixA.v3 = bVector4(positionA.x, positionA.y, positionA.z, 1.0f);
    bTransposeMatrix(&TransposeB, matrixB);
    MatrixB = matrixB;
    MatrixB.v3 = bVector4(positionB.x, positionB.y, positionB.z, 1.0f);
    PositionA = positionA;
    PositionB = positionB;
}

// With Dirty clear the stored value is returned and not even the extrusion state is looked at.
// Otherwise a changed extrusion state first forces a cold start, because the kept simplex was
// built on the other form of the shape.
float GJKWitness::GetDistance()
{
    if (!Dirty) return Distance;
    if (IsVertexList(ShapeA))
    {
        const uint8_t now = IsExtruded(ShapeA) ? 1 : 0;
        if (now != ExtrusionState)
        {
            ExtrusionState = now;
            Simplex.WarmStart = 0;
        }
        else if (IsVertexList(ShapeB))
        {
            const uint8_t nowB = IsExtruded(ShapeB) ? 1 : 0;
            if (nowB != ExtrusionState)
            {
                ExtrusionState = nowB;
                Simplex.WarmStart = 0;
            }
        }
    }
    else if (IsVertexList(ShapeB))
    {
        const uint8_t now = IsExtruded(ShapeB) ? 1 : 0;
        if (now != ExtrusionState)
        {
            ExtrusionState = now;
            Simplex.WarmStart = 0;
        }
    }
    Distance = RunGJK();
    // Both flags follow from Distance alone. A missing shape gives FLT_MAX, so neither is set.
    Touching = Distance <= GJK_TOUCH_DISTANCE ? 1 : 0;
    Close = Distance <= GJK_CLOSE_DISTANCE ? 1 : 0;
    Dirty = 0;
    return Distance;
}

bool GJKWitness::IsClose(uint8_t *touching) const
{
    if (touching != nullptr) *touching = Touching;
    return Close != 0;
}

// The previous support is passed back to the shape and then replaced, so each call has the result
// of the one before. SupportB does the same for the other side.
void GJKWitness::SupportA(const bVector3 &d, CollisionSupport *out)
{
    ShapeA->GetSupport(d, HasOffsetA ? &OffsetA : nullptr, LastA, MatrixA, TransposeA, out);
    LastA = *out;
}

void GJKWitness::SupportB(const bVector3 &d, CollisionSupport *out)
{
    ShapeB->GetSupport(d, HasOffsetB ? &OffsetB : nullptr, LastB, MatrixB, TransposeB, out);
    LastB = *out;
}

bVector3 GJKWitness::VertexA(int id)
{
    CollisionSupport s;
    ShapeA->GetVertex(id, HasOffsetA ? &OffsetA : nullptr, &s);
    // A vertex list's point is used as it comes; points of other shapes are taken through the
    // matrix into world space.
    if (IsVertexList(ShapeA)) return s.Point;
    bVector3 p;
    bMulMatrixVector3(&p, MatrixA, s.Point);
    return p;
}

bVector3 GJKWitness::VertexB(int id)
{
    CollisionSupport s;
    ShapeB->GetVertex(id, HasOffsetB ? &OffsetB : nullptr, &s);
    if (IsVertexList(ShapeB)) return s.Point;
    bVector3 p;
    bMulMatrixVector3(&p, MatrixB, s.Point);
    return p;
}

static bool HasId(const int32_t *ids, int count, int id)
{
    for (int i = 0; i < count; i++)
        if (ids[i] == id) return true;
    return false;
}

// The direction v runs from A to B throughout, so A is searched along v and B along -v. The value
// best is a squared distance until the final root.
float GJKWitness::RunGJK()
{
    // A side without a shape is never near anything.
    if (ShapeA == nullptr || ShapeB == nullptr) return FLT_MAX;
    GJKSimplex &x = Simplex;
    bVector3 v;
    float best;
    const bool warm = x.WarmStart != 0 && x.CountA >= 1 && x.CountA <= GJK_MAX_POINTS && x.CountB >= 1 &&
                      x.CountB <= GJK_MAX_POINTS;
    if (warm)
    {
        // Only the ids are carried over. The points are fetched again, since the shapes may have
        // moved since the last query.
        for (int i = 0; i < x.CountA; i++)
            x.PointsA[i] = VertexA(x.IdsA[i]);
        for (int i = 0; i < x.CountB; i++)
            x.PointsB[i] = VertexB(x.IdsB[i]);
        best = SolveSubSimplex(&v);
        // This is a squared limit, so shapes within about 0.00316 of each other are reported as
        // distance zero.
        if (best <= 0.00001f) return 0.0f;
    }
    else
    {
        CollisionSupport s;
        // These first vertices only supply a rough direction from one shape to the other; the
        // simplex itself starts from the supports found along it.
        ShapeA->GetVertex(0, HasOffsetA ? &OffsetA : nullptr, &s);
        bVector3 a0, b0;
        bMulMatrixVector3(&a0, MatrixA, s.Point);
        ShapeB->GetVertex(0, HasOffsetB ? &OffsetB : nullptr, &s);
        bMulMatrixVector3(&b0, MatrixB, s.Point);
        CollisionSupport sa, sb;
        SupportA(b0 - a0, &sa);
        SupportB(a0 - b0, &sb);
        x.CountA = x.CountB = 1;
        x.PointsA[0] = x.ClosestA = sa.Point;
        x.PointsB[0] = x.ClosestB = sb.Point;
        x.IdsA[0] = sa.Id;
        x.IdsB[0] = sb.Id;
        v = sb.Point - sa.Point;
        best = bDot(v, v);
        if (best <= 0.00001f) return 0.0f;
        // Set only once the shapes are known to be apart, so a cold query that ended in contact
        // above leaves the next one cold as well.
        x.WarmStart = 1;
    }
    // The simplex an iteration grows from, kept only once it grows: most
    // queries end at the first supports, which add no point.
    GJKSimplex saved;
    for (int iteration = 0; iteration < kMaxIterations; iteration++)
    {
        CollisionSupport sa, sb;
        SupportA(v, &sa);
        SupportB(-v, &sb);
        // A support already in the simplex, or one there is no room for, adds nothing. When that
        // holds on both sides, no point lies further along v and the search has converged.
        const bool growA = x.CountA < GJK_MAX_POINTS && !HasId(x.IdsA, x.CountA, sa.Id);
        const bool growB = x.CountB < GJK_MAX_POINTS && !HasId(x.IdsB, x.CountB, sb.Id);
        if (!growA && !growB) break;
        saved = x;
        if (growA)
        {
            x.PointsA[x.CountA] = sa.Point;
            x.IdsA[x.CountA++] = sa.Id;
        }
        if (growB)
        {
            x.PointsB[x.CountB] = sb.Point;
            x.IdsB[x.CountB++] = sb.Id;
        }
        const float d2 = SolveSubSimplex(&v);
        // Exactly zero is SolveSubSimplex's way of saying that no direction separates the sets,
        // which means overlap.
        if (d2 == 0.0f) return 0.0f;
        // Written in the negative so that a result that is not a number also ends the search. The
        // saved simplex brings back the closest points that belong to best.
        if (!(d2 < best))
        {
            x = saved;
            break;
        }
        best = d2;
    }
    bNormalize(&x.SpareDirection, x.SpareDirection);
    return bSqrt(best);
}

// One candidate of the sub-simplex solver.
struct GJKCandidate
{
    bVector3 ClosestA, ClosestB, Direction;
    float Distance2;
    // Indices into the simplex's point sets: one for a vertex, two for an edge, three for a face.
    // They hold only until ReduceSet renumbers the sets.
    int FeatureA[3], CountA;
    int FeatureB[3], CountB;
};

// The first index of the largest (smallest) projection on v.
static int Extreme(const bVector3 *points, int count, const bVector3 &v, bool largest, float *value)
{
    int best = 0;
    float bestValue = bDot(points[0], v);
    for (int i = 1; i < count; i++)
    {
        const float p = bDot(points[i], v);
        if (largest ? p > bestValue : p < bestValue)
        {
            bestValue = p;
            best = i;
        }
    }
    *value = bestValue;
    return best;
}

static bool InFeature(const int *feature, int count, int index)
{
    for (int i = 0; i < count; i++)
        if (feature[i] == index) return true;
    return false;
}

// Moves the feature's points and ids to the front of a set.
static void ReduceSet(bVector3 *points, int32_t *ids, int32_t *count, const int *feature, int featureCount)
{
    // Gathered into temporaries first, so the order of the indices does not matter: with 2 and 0,
    // writing in place would overwrite point 0 before it was read. A feature may have three points
    // at most.
    bVector3 p[3];
    int32_t id[3];
    for (int i = 0; i < featureCount; i++)
    {
        p[i] = points[feature[i]];
        id[i] = ids[feature[i]];
    }
    for (int i = 0; i < featureCount; i++)
    {
        points[i] = p[i];
        ids[i] = id[i];
    }
    *count = featureCount;
}

// The sub-simplex solver's state while it runs over the candidates.
struct GJKSolve
{
    GJKSimplex *X;
    // Best is the nearest candidate so far that could not end the solve. Done stops all the loops,
    // and Result and Direction are valid only after Finish. Result is a squared distance.
    GJKCandidate Best;
    bool HaveBest;
    bool Done;
    float Result;
    bVector3 Direction;

    // The candidate direction separates the sets strictly; ea and eb are the
    // extreme points of A and B along it. A candidate that fails is dropped
    // before its closest points are worked out.
    bool Separates(const bVector3 &direction, int *ea, int *eb) const
    {
        // A plane fits between the sets when A's furthest point along the direction comes before
        // B's nearest. Projections of 1 and 3 against 4 and 6 pass; 1 and 3 against 3 and 5 fail,
        // since touching is not separation.
        float maxA, minB;
        *ea = Extreme(X->PointsA, X->CountA, direction, true, &maxA);
        *eb = Extreme(X->PointsB, X->CountB, direction, false, &minB);
        return maxA < minB;
    }

    // Records or finishes with a separating candidate. elementA/elementB are
    // the points examined (an early exit needs both extremes among them).
    void Offer(GJKCandidate &c, int ea, int eb, const int *elementA, int countA, const int *elementB, int countB,
               bool mayExit)
    {
        X->ClosestA = c.ClosestA;
        X->ClosestB = c.ClosestB;
        // When both extremes lie on the tested elements, no other simplex point reaches further
        // into the gap. The candidate is then the closest pair of the whole simplex, and the
        // remaining combinations can be skipped.
        if (mayExit && InFeature(elementA, countA, ea) && InFeature(elementB, countB, eb))
        {
            Finish(c);
            return;
        }
        if (!HaveBest || c.Distance2 < Best.Distance2)
        {
            Best = c;
            HaveBest = true;
        }
    }

    void Finish(const GJKCandidate &c)
    {
        // Must run once per solve, because the reduction renumbers the points and every other
        // candidate's indices become stale. It also rewrites the closest points, which Offer may
        // have left at those of a worse candidate.
        X->ClosestA = c.ClosestA;
        X->ClosestB = c.ClosestB;
        ReduceSet(X->PointsA, X->IdsA, &X->CountA, c.FeatureA, c.CountA);
        ReduceSet(X->PointsB, X->IdsB, &X->CountB, c.FeatureB, c.CountB);
        Direction = c.Direction;
        Result = c.Distance2;
        Done = true;
    }
};

static void SetFeature(int *feature, int *count, int first, int second, float t)
{
    // Exact comparison works because the callers clamp to precisely 0 or 1. A parameter of 0.25
    // keeps both ends, while 0 or 1 keeps just the one vertex that matters.
    if (t == 0.0f)
    {
        feature[0] = first;
        *count = 1;
    }
    else if (t == 1.0f)
    {
        feature[0] = second;
        *count = 1;
    }
    else
    {
        feature[0] = first;
        feature[1] = second;
        *count = 2;
    }
}

static float Distance2(const bVector3 &a, const bVector3 &b)
{
    const bVector3 d = b - a;
    return bDot(d, d);
}

// A point p against the segment s0 s1: the parameter, clamped, and the
// direction from the point towards the segment (flip: from the segment
// towards the point). A segment of no length is its first point.
static float PointSegment(const bVector3 &p, const bVector3 &s0, const bVector3 &s1, bool flip, bVector3 *v)
{
    const bVector3 e = s1 - s0;
    const float ee = bDot(e, e);
    if (ee <= kDegenerateEdge)
    {
        *v = flip ? p - s0 : s0 - p;
        return 0.0f;
    }
    // For an interior t the direction is e x (w x e), the part of w at right angles to the
    // segment, scaled by the squared length of e. With p (1,2,0) and a segment from the origin to
    // (4,0,0), w is (-1,-2,0), t is 0.25 and the direction is (0,-32,0). Only its sense counts,
    // not its length.
    const bVector3 w = flip ? p - s0 : s0 - p;
    float t = flip ? bDot(e, w) / ee : -bDot(e, w) / ee;
    if (t < 0.0f)
    {
        *v = flip ? p - s0 : s0 - p;
        return 0.0f;
    }
    if (t > 1.0f)
    {
        *v = flip ? p - s1 : s1 - p;
        return 1.0f;
    }
    *v = Cross(e, Cross(w, e));
    return t;
}

// The edge ai aj of A against the edge bk bl of B.
static void EdgeEdge(GJKSolve *solve, int i, int j, int k, int l)
{
    // Finds the parameters s on A's edge and t on B's edge that bring the two points closest, by
    // solving for s, deriving t, and refitting s when t had to be clamped. Then it picks a
    // direction to suit whether each point is an end or an interior point, and offers the pair if
    // that direction separates the sets.
    const GJKSimplex &x = *solve->X;
    const bVector3 &ai = x.PointsA[i], &aj = x.PointsA[j], &bk = x.PointsB[k], &bl = x.PointsB[l];
    const bVector3 e1 = aj - ai, e2 = bl - bk, w = bk - ai;
    const float a = bDot(e1, e1), b = bDot(e1, e2), c = bDot(e2, e2), d = bDot(e1, w), f = bDot(e2, w);
    float s, t;
    bVector3 v;
    if (a <= kDegenerateEdge || c <= kDegenerateEdge)
    {
        // A zero-length edge acts as its first point.
        if (a <= kDegenerateEdge && c <= kDegenerateEdge)
        {
            s = t = 0.0f;
            v = bk - ai;
        }
        else if (a <= kDegenerateEdge)
        {
            s = 0.0f;
            t = PointSegment(ai, bk, bl, false, &v);
        }
        else
        {
            t = 0.0f;
            s = PointSegment(bk, ai, aj, true, &v);
        }
    }
    else
    {
        // For an edge from the origin to (4,0,0) and one from (1,-1,2) to (1,3,2), a and c are 16,
        // b is 0, d is 4 and f is -4. This gives den 256, s 0.25 and t 0.25: the points (1,0,0)
        // and (1,0,2), a squared distance of 4.
        const float den = a * c - b * b;
        // The edges are almost parallel, so the division would be meaningless. An end of A's edge
        // is taken instead, and t is fitted to it below.
        if (bAbs(den) <= 1e-10f)
            s = (d * c - b * f) * den > 0.0f ? 1.0f : 0.0f;
        else
            s = bClamp((d * c - b * f) / den, 0.0f, 1.0f);
        t = (b * s - f) / c;
        if (!StrictlyInside(t))
        {
            // B's point is held at an end of its edge, so the s found for the unclamped t no
            // longer fits and is worked out again.
            t = t > 0.0f ? 1.0f : 0.0f;
            s = (b * t + d) / a;
            if (!StrictlyInside(s))
            {
                s = s > 0.0f ? 1.0f : 0.0f;
                // Two ends face each other, so the difference between them is the direction.
                v = (bk + e2 * t) - (ai + e1 * s);
            }
            else
                v = Cross(e1, Cross((bk + e2 * t) - ai, e1));
        }
        else if (!StrictlyInside(s))
            v = Cross(e2, Cross(bk - (ai + e1 * s), e2));
        else
        {
            // Both points are interior, so the shortest link is at right angles to both edges. F
            // is that normal, turned towards B; P and Q are perpendicular to one edge each. The
            // widest gap decides, and F wins a tie because it comes first.
            const bVector3 pA = ai + e1 * s, pB = bk + e2 * t;
            bVector3 F;
            bNormalize(&F, Cross(e1, e2));
            if (bDot(F, w) < 0.0f) F = -F;
            const bVector3 P = Cross(e2, Cross(bk - pA, e2));
            const bVector3 Q = Cross(e1, Cross(pB - ai, e1));
            const bVector3 dirs[3] = {F, P, Q};
            v = F;
            float bestGap = 0.0f;
            for (int n = 0; n < 3; n++)
            {
                const bVector3 &u = dirs[n];
                const float gap = bMin(bDot(bk, u), bDot(bl, u)) - bMin(bDot(ai, u), bDot(aj, u));
                if (n == 0 || gap > bestGap)
                {
                    bestGap = gap;
                    v = u;
                }
            }
        }
    }
    int ea, eb;
    if (!solve->Separates(v, &ea, &eb)) return;
    GJKCandidate cand;
    cand.ClosestA = ai + e1 * s;
    cand.ClosestB = bk + e2 * t;
    cand.Direction = v;
    cand.Distance2 = Distance2(cand.ClosestA, cand.ClosestB);
    SetFeature(cand.FeatureA, &cand.CountA, i, j, s);
    SetFeature(cand.FeatureB, &cand.CountB, k, l, t);
    const int elementA[2] = {i, j}, elementB[2] = {k, l};
    solve->Offer(cand, ea, eb, elementA, 2, elementB, 2, true);
}

// The three indices of a set other than the fourth point of a four-point set.
static int OtherIndex(int i, int j, int k)
{
    for (int n = 0; n < 4; n++)
        if (n != i && n != j && n != k) return n;
    // Not reached by the face functions, which ask only when the set has four points and i, j and
    // k differ.
    return -1;
}

// p lies strictly inside the triangle seen along N (edges taken counter-clockwise about N).
static bool InsideTriangle(const bVector3 &N, const bVector3 &t0, const bVector3 &t1, const bVector3 &t2,
                           bool reversed, const bVector3 &p)
{
    // When N was flipped the corners are taken the other way round, so that they still run
    // counter-clockwise about it. A point exactly on an edge fails and is left to the edge tests:
    // for corners (0,0), (4,0) and (0,4), the point (1,1) is inside and (2,2) is not.
    const bVector3 corners[3] = {t0, reversed ? t2 : t1, reversed ? t1 : t2};
    for (int e = 0; e < 3; e++)
    {
        const bVector3 &s = corners[e];
        const bVector3 &n = corners[(e + 1) % 3];
        if (!(bDot(Cross(N, n - s), p - s) > 0.0f)) return false;
    }
    return true;
}

// A face i j k of A against the point of B that projects lowest on its normal.
static void FaceOfA(GJKSolve *solve, int i, int j, int k)
{
    const GJKSimplex &x = *solve->X;
    const bVector3 &ai = x.PointsA[i], &aj = x.PointsA[j], &ak = x.PointsA[k];
    bVector3 N;
    bNormalize(&N, Cross(aj - ai, ak - ai));
    bool reversed = false;
    // N is turned to the side of B's first point, so that it runs from A to B like every other
    // candidate direction.
    if (bDot(x.PointsB[0] - ai, N) < 0.0f)
    {
        N = -N;
        reversed = true;
    }
    const float plane = bDot(N, ai);
    float extremeA = plane;
    bool fourthHigher = false;
    // A fourth point beyond the face brings A nearer to B than the face is. With the face at 1,
    // the fourth point at 1.5 and B's lowest at 2, the sets are still separate, but the face is
    // then only a candidate and does not end the solve.
    if (x.CountA == 4)
    {
        const float fourth = bDot(N, x.PointsA[OtherIndex(i, j, k)]);
        if (fourth > plane)
        {
            extremeA = fourth;
            fourthHigher = true;
        }
    }
    float lowest;
    const int pi = Extreme(x.PointsB, x.CountB, N, false, &lowest);
    if (!(extremeA < lowest)) return;
    const bVector3 &p = x.PointsB[pi];
    if (!InsideTriangle(N, ai, aj, ak, reversed, p)) return;
    GJKCandidate cand;
    // N has unit length, so h is a true distance. With the face at 1 and p at 3 it is 2, the
    // squared distance is 4, and A's closest point is the foot of p on the face.
    const float h = bDot(N, p) - plane;
    cand.ClosestA = p - N * h;
    cand.ClosestB = p;
    cand.Direction = N;
    cand.Distance2 = h * h;
    cand.FeatureA[0] = i;
    cand.FeatureA[1] = j;
    cand.FeatureA[2] = k;
    cand.CountA = 3;
    cand.FeatureB[0] = pi;
    cand.CountB = 1;
    // The separation test holds (the extremes were compared above); the early
    // exit needs the fourth point of A not to stick out.
    solve->X->ClosestA = cand.ClosestA;
    solve->X->ClosestB = cand.ClosestB;
    if (!fourthHigher)
        solve->Finish(cand);
    else if (!solve->HaveBest || cand.Distance2 < solve->Best.Distance2)
    {
        solve->Best = cand;
        solve->HaveBest = true;
    }
}

// A face i j k of B against the point of A that projects highest on its normal.
static void FaceOfB(GJKSolve *solve, int i, int j, int k)
{
    const GJKSimplex &x = *solve->X;
    const bVector3 &bi = x.PointsB[i], &bj = x.PointsB[j], &bk = x.PointsB[k];
    bVector3 N;
    bNormalize(&N, Cross(bj - bi, bk - bi));
    bool reversed = false;
    // The mirror image of FaceOfA: the sign is taken from A's point to the face, so that N again
    // runs from A to B.
    if (bDot(bi - x.PointsA[0], N) < 0.0f)
    {
        N = -N;
        reversed = true;
    }
    const float plane = bDot(N, bi);
    float extremeB = plane;
    bool fourthLower = false;
    if (x.CountB == 4)
    {
        const float fourth = bDot(N, x.PointsB[OtherIndex(i, j, k)]);
        if (fourth < plane)
        {
            extremeB = fourth;
            fourthLower = true;
        }
    }
    float highest;
    const int pi = Extreme(x.PointsA, x.CountA, N, true, &highest);
    if (!(highest < extremeB)) return;
    const bVector3 &p = x.PointsA[pi];
    if (!InsideTriangle(N, bi, bj, bk, reversed, p)) return;
    GJKCandidate cand;
    // Here p lies before the face along N. With the face at 5 and p at 3, h is 2 and B's closest
    // point is p moved 2 along N.
    const float h = plane - bDot(N, p);
    cand.ClosestA = p;
    cand.ClosestB = p + N * h;
    cand.Direction = N;
    cand.Distance2 = h * h;
    cand.FeatureA[0] = pi;
    cand.CountA = 1;
    cand.FeatureB[0] = i;
    cand.FeatureB[1] = j;
    cand.FeatureB[2] = k;
    cand.CountB = 3;
    solve->X->ClosestA = cand.ClosestA;
    solve->X->ClosestB = cand.ClosestB;
    if (!fourthLower)
        solve->Finish(cand);
    else if (!solve->HaveBest || cand.Distance2 < solve->Best.Distance2)
    {
        solve->Best = cand;
        solve->HaveBest = true;
    }
}

// Returns the squared distance between the two point sets, writes the direction from A to B and
// reduces the simplex to the closest features. A result of 0 means that no separating direction
// was found; the direction is then left unwritten, so the caller must test for it first.
float GJKWitness::SolveSubSimplex(bVector3 *direction)
{
    GJKSimplex &x = Simplex;
    SolveCount++;
    const int n = x.CountA, m = x.CountB;
    if (n < 1 || m < 1 || n > GJK_MAX_POINTS || m > GJK_MAX_POINTS) return 0.0f;
    // Two single points need no search, and there is nothing to reduce.
    if (n == 1 && m == 1)
    {
        x.ClosestA = x.PointsA[0];
        x.ClosestB = x.PointsB[0];
        *direction = x.PointsB[0] - x.PointsA[0];
        return bDot(*direction, *direction);
    }
    GJKSolve solve;
    solve.X = &x;
    solve.HaveBest = false;
    solve.Done = false;
    solve.Result = 0.0f;
    // A single point of A is tested against each pair of B's points. Vertices need no test of
    // their own, because a clamped parameter reduces the segment to one end.
    if (n == 1)
    {
        for (int i = 0; i < m && !solve.Done; i++)
            for (int j = i + 1; j < m && !solve.Done; j++)
            {
                bVector3 v;
                const float t = PointSegment(x.PointsA[0], x.PointsB[i], x.PointsB[j], false, &v);
                int ea, eb;
                if (!solve.Separates(v, &ea, &eb)) continue;
                GJKCandidate c;
                c.ClosestA = x.PointsA[0];
                c.ClosestB = x.PointsB[i] + (x.PointsB[j] - x.PointsB[i]) * t;
                c.Direction = v;
                c.Distance2 = Distance2(c.ClosestA, c.ClosestB);
                c.FeatureA[0] = 0;
                c.CountA = 1;
                SetFeature(c.FeatureB, &c.CountB, i, j, t);
                const int elementA[1] = {0}, elementB[2] = {i, j};
                solve.Offer(c, ea, eb, elementA, 1, elementB, 2, true);
            }
    }
    else if (m == 1)
    {
        for (int i = 0; i < n && !solve.Done; i++)
            for (int j = i + 1; j < n && !solve.Done; j++)
            {
                bVector3 v;
                const float t = PointSegment(x.PointsB[0], x.PointsA[i], x.PointsA[j], true, &v);
                int ea, eb;
                if (!solve.Separates(v, &ea, &eb)) continue;
                GJKCandidate c;
                c.ClosestA = x.PointsA[i] + (x.PointsA[j] - x.PointsA[i]) * t;
                c.ClosestB = x.PointsB[0];
                c.Direction = v;
                c.Distance2 = Distance2(c.ClosestA, c.ClosestB);
                SetFeature(c.FeatureA, &c.CountA, i, j, t);
                c.FeatureB[0] = 0;
                c.CountB = 1;
                const int elementA[2] = {i, j}, elementB[1] = {0};
                solve.Offer(c, ea, eb, elementA, 2, elementB, 1, true);
            }
    }
    else
    {
        // With four points on each side there are six edges each, so up to 36 pairs, which is why
        // each loop also watches Done.
        for (int i = 0; i < n && !solve.Done; i++)
            for (int j = i + 1; j < n && !solve.Done; j++)
                for (int k = 0; k < m && !solve.Done; k++)
                    for (int l = k + 1; l < m && !solve.Done; l++)
                        EdgeEdge(&solve, i, j, k, l);
    }
    // Faces come after the edges and are tried only when no edge pair ended the solve. A set of
    // four points has four faces.
    if (n >= 3)
        for (int i = 0; i < n && !solve.Done; i++)
            for (int j = i + 1; j < n && !solve.Done; j++)
                for (int k = j + 1; k < n && !solve.Done; k++)
                    FaceOfA(&solve, i, j, k);
    if (m >= 3)
        for (int i = 0; i < m && !solve.Done; i++)
            for (int j = i + 1; j < m && !solve.Done; j++)
                for (int k = j + 1; k < m && !solve.Done; k++)
                    FaceOfB(&solve, i, j, k);
    if (solve.Done)
    {
        *direction = solve.Direction;
        return solve.Result;
    }
    // Nothing separated the sets, so they overlap as far as this simplex can tell.
    if (!solve.HaveBest) return 0.0f;
    // No candidate met the early exit, so the nearest of those kept is used.
    solve.Finish(solve.Best);
    *direction = solve.Direction;
    return solve.Result;
}

// The same calls serve reading and writing, so their order is the stream's layout and a change to
// it makes existing data unreadable.
void GJKWitness::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("GJKWitness");
    GJKSimplex &x = Simplex;
    stream->Value32(&Distance);
    for (int i = 0; i < GJK_MAX_POINTS; i++)
    {
        stream->Vector3(&x.PointsA[i]);
        stream->Vector3(&x.PointsB[i]);
        stream->Value32(&x.IdsA[i]);
        stream->Value32(&x.IdsB[i]);
    }
    stream->Vector3(&x.SpareDirection);
    stream->Vector3(&x.ClosestA);
    stream->Vector3(&x.ClosestB);
    stream->Value32(&x.WarmStart);
    stream->Value32(&x.CountA);
    stream->Value32(&x.CountB);
    stream->Vector3(&PositionA);
    stream->Vector3(&PositionB);
    // This byte is present only for a vertex list, so the shapes must be set before reading, with
    // the same kinds as when the data was written.
    if (IsVertexList(ShapeA)) stream->Value8(&CollisionVertexList::Of(ShapeA)->ExtrusionEnabled);
    if (IsVertexList(ShapeB)) stream->Value8(&CollisionVertexList::Of(ShapeB)->ExtrusionEnabled);
    stream->Value8(&ExtrusionState);
    if (stream->IsReading() &&
        (x.CountA < 0 || x.CountA > GJK_MAX_POINTS || x.CountB < 0 || x.CountB > GJK_MAX_POINTS))
    {
        // A simplex of more than four points cannot be solved: refused, and
        // the next query starts cold.
        stream->Fail();
        x.CountA = x.CountB = 0;
        x.WarmStart = 0;
    }
    // The matrices are not stored, so writing resets them just as reading does, and both sides go
    // on from the same state. SetTransforms must be called before the next GetDistance; with Dirty
    // set it takes over whatever it is given. The two flags are derived again from the stored
    // distance.
    if (stream->IsWriting() || stream->IsReading())
    {
        Dirty = 1;
        bIdentity(&MatrixA);
        bIdentity(&TransposeA);
        bIdentity(&MatrixB);
        bIdentity(&TransposeB);
        Touching = Distance <= GJK_TOUCH_DISTANCE ? 1 : 0;
        Close = Distance <= GJK_CLOSE_DISTANCE ? 1 : 0;
    }
    stream->EndBlock();
}
