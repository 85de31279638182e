/*
 * Checks the distance query between two convex shapes, from its innermost step up to the contact
 * built on it. Some tests fill a simplex by hand and solve that alone; others pose two unit boxes,
 * so that cached answers and warm starts come into play, or pass a witness through a snapshot. The
 * last group moves a car in a collision world and checks how far back in time a contact puts the
 * first touch.
 */
#include "physics/collision/tests/CollisionTestSupport.h"

#include <cmath>

using namespace collisiontest;

namespace
{

bMatrix4 Translation(float x, float y, float z)
{
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(x, y, z, 1.0f);
    return m;
}

// A rotation by a quarter of a right angle about the x axis (0) or y axis (1).
bMatrix4 Rotation45(int axis)
{
    // Sine and cosine of 45 degrees are equal, so one constant serves for both. The turn stands a
    // unit box on an edge: for axis 0 the edge at y = z = 0.5 goes to y = 0, z = 0.7071.
    const float c = 0.70710678f;
    bMatrix4 m;
    bIdentity(&m);
    if (axis == 0)
    {
        m.v1 = bVector4(0, c, c, 0);
        m.v2 = bVector4(0, -c, c, 0);
    }
    else
    {
        m.v0 = bVector4(c, 0, -c, 0);
        m.v2 = bVector4(c, 0, c, 0);
    }
    return m;
}

// Two boxes of side 1 and a witness that keeps its state from one At to the next, which the tests
// of repeated queries depend on.
struct UnitBoxes
{
    CollisionShape A, B;
    GJKWitness W;
    UnitBoxes()
    {
        A.InitBox(bVector3(-0.5f, -0.5f, -0.5f), bVector3(0.5f, 0.5f, 0.5f));
        B.InitBox(bVector3(-0.5f, -0.5f, -0.5f), bVector3(0.5f, 0.5f, 0.5f));
        W.SetShapes(&A, &B);
    }
    float At(const bMatrix4 &ma, const bMatrix4 &mb)
    {
        W.SetTransforms(ma, ma.v3.Vec3(), mb, mb.v3.Vec3());
        return W.GetDistance();
    }
};

} // namespace

TEST(GJKWitnessTest, BoxesApartAndAQueryThatCostsNothing)
{
    UnitBoxes b;
    EXPECT_NEAR(b.At(Translation(0, 0, 0), Translation(2, 0, 0)), 1.0f, 1e-5f);
    uint8_t touching = 1;
    EXPECT_FALSE(b.W.IsClose(&touching));
    EXPECT_EQ(touching, 0);
    EXPECT_NEAR(b.W.Simplex.ClosestA.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.W.Simplex.ClosestB.x, 1.5f, 1e-5f);
    const int solves = b.W.SolveCount;
    // After half a millimetre the true gap is 1.0005, which the tolerance would reject: the
    // earlier answer has to come back, without another solve.
    EXPECT_NEAR(b.At(Translation(0, 0, 0), Translation(2.0005f, 0, 0)), 1.0f, 1e-5f);
    EXPECT_EQ(b.W.SolveCount, solves);
    // Warm from here: a move of a centimetre is one short query.
    EXPECT_NEAR(b.At(Translation(0, 0, 0), Translation(2.01f, 0, 0)), 1.01f, 1e-5f);
    EXPECT_LE(b.W.SolveCount - solves, 2);
}

TEST(GJKWitnessTest, OverlappingBoxesTouch)
{
    UnitBoxes b;
    EXPECT_EQ(b.At(Translation(0, 0, 0), Translation(0.5f, 0.2f, 0)), 0.0f);
    uint8_t touching = 0;
    EXPECT_TRUE(b.W.IsClose(&touching));
    EXPECT_EQ(touching, 1);
}

TEST(GJKWitnessTest, CrossingEdgesGiveTheirTrueDistance)
{
    UnitBoxes b;
    // A's top edge runs along y at z = sqrt(1/2); B's bottom edge along x.
    bMatrix4 ma = Rotation45(1), mb = Rotation45(0);
    mb.v3 = bVector4(0, 0, 2, 1);
    // Each box reaches half a diagonal, 0.7071, towards the other, which leaves 0.5858 of the 2
    // between centres. Two points kept on each side mean edge against edge.
    EXPECT_NEAR(b.At(ma, mb), 2.0f - 1.41421356f, 1e-4f);
    EXPECT_EQ(b.W.Simplex.CountA, 2);
    EXPECT_EQ(b.W.Simplex.CountB, 2);
    EXPECT_NEAR(b.W.Simplex.ClosestA.z, 0.70710678f, 1e-4f);
}

TEST(GJKWitnessTest, PointOverAFaceOfATetrahedronWhateverItsOrder)
{
    const bVector3 tetra[4] = {bVector3(0, 0, 0), bVector3(4, 0, 0), bVector3(0, 4, 0), bVector3(0, 0, -3)};
    const int orders[3][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {3, 1, 2, 0}};
    // The point lies over the face z = 0. The second order reverses that face's winding and the
    // third puts the far corner first, so a solver that took the outward side from the order of
    // the points would fail here.
    for (const auto &order : orders)
    {
        GJKWitness w;
        for (int i = 0; i < 4; i++)
        {
            w.Simplex.PointsA[i] = tetra[order[i]];
            w.Simplex.IdsA[i] = order[i];
        }
        w.Simplex.CountA = 4;
        w.Simplex.PointsB[0] = bVector3(1, 1, 2);
        w.Simplex.IdsB[0] = 9;
        w.Simplex.CountB = 1;
        bVector3 v;
        // The return value is the squared distance, 2 * 2 = 4, while v comes back as a unit
        // direction. The corner at z = -3 is dropped.
        EXPECT_NEAR(w.SolveSubSimplex(&v), 4.0f, 1e-5f);
        EXPECT_NEAR(v.z, 1.0f, 1e-5f);
        EXPECT_EQ(w.Simplex.CountA, 3);
        EXPECT_NEAR(w.Simplex.ClosestA.z, 0.0f, 1e-5f);
    }
}

TEST(GJKWitnessTest, DegenerateFeaturesGiveNumbers)
{
    struct Case
    {
        const char *Name;
        bVector3 A[2];
        bVector3 B[2];
        int CountB;
        float Distance2;
    };
    const Case cases[] = {
        // Parallel edges: s by the sign rule, no division by the tiny denominator.
        {"parallel", {bVector3(0, 0, 0), bVector3(2, 0, 0)}, {bVector3(1, 1, 0), bVector3(3, 1, 0)}, 2, 1.0f},
        // A zero-length edge acts as its point.
        {"zero edge", {bVector3(1, 0, 0), bVector3(1, 0, 0)}, {bVector3(1, 3, 0), bVector3(0, 0, 0)}, 1, 9.0f},
        {"zero edges", {bVector3(0, 0, 0), bVector3(0, 0, 0)}, {bVector3(0, 2, 0), bVector3(0, 2, 0)}, 2, 4.0f},
    };
    for (const Case &c : cases)
    {
        GJKWitness w;
        for (int i = 0; i < 2; i++)
        {
            w.Simplex.PointsA[i] = c.A[i];
            w.Simplex.IdsA[i] = i;
            w.Simplex.PointsB[i] = c.B[i];
            w.Simplex.IdsB[i] = i;
        }
        w.Simplex.CountA = 2;
        // In the second case B counts as one point; its spare entry would bring B closer than 3 if
        // it were read.
        w.Simplex.CountB = c.CountB;
        bVector3 v;
        const float d2 = w.SolveSubSimplex(&v);
        EXPECT_NEAR(d2, c.Distance2, 1e-5f) << c.Name;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.Name;
        EXPECT_TRUE(std::isfinite(w.Simplex.ClosestA.x) && std::isfinite(w.Simplex.ClosestB.y)) << c.Name;
    }
}

TEST(GJKWitnessTest, SnapshotRestoresTheSimplexAndRefusesTooManyPoints)
{
    UnitBoxes b;
    b.At(Translation(0, 0, 0), Translation(3, 0.2f, 0));
    uint8_t buffer[512];
    SnapshotStream s;
    s.SetBuffer(buffer, sizeof(buffer));
    s.Start(SNAPSHOT_WRITE);
    b.W.DoSnapshot(&s);
    s.Finish();
    const int size = s.Size;

    UnitBoxes r;
    s.Start(SNAPSHOT_READ);
    r.W.DoSnapshot(&s);
    s.Finish();
    EXPECT_FALSE(s.Failed);
    EXPECT_FLOAT_EQ(r.W.Distance, b.W.Distance);
    EXPECT_EQ(r.W.Simplex.CountA, b.W.Simplex.CountA);
    // Dirty makes the next query solve for the transforms it is given instead of handing back the
    // restored distance.
    EXPECT_EQ(r.W.Dirty, 1);
    EXPECT_NEAR(r.At(Translation(0, 0, 0), Translation(3, 0.2f, 0)), 2.0f, 1e-5f);

    // The count of A sits after the 4 x 32 bytes of points and ids, the three
    // vectors and the warm-start word.
    int32_t five = 5;
    memcpy(buffer + 4 + 4 * 32 + 36 + 4, &five, 4);
    UnitBoxes bad;
    s.Size = size;
    s.Start(SNAPSHOT_READ);
    bad.W.DoSnapshot(&s);
    s.Finish();
    EXPECT_TRUE(s.Failed);
    // A refused read leaves an empty simplex without a warm start, so the next query begins afresh
    // and still finds 3 - 1 = 2.
    EXPECT_EQ(bad.W.Simplex.CountA, 0);
    EXPECT_EQ(bad.W.Simplex.WarmStart, 0);
    EXPECT_NEAR(bad.At(Translation(0, 0, 0), Translation(3, 0.2f, 0)), 2.0f, 1e-5f);
}

// Builds a contact whose start and end of step are known, so the time since first touch can be
// worked out by hand. The test deletes the contact; the pair is left to DeleteAll in TearDown.
class ContactTimeTest : public CollisionTest
{
  protected:
    // Car A at rest at the origin; car B moved over the last 0.1 s from
    // startX to x (both fallback boxes, 4.382 long).
    Contact *Meet(float startX, float x)
    {
        A = NewCar(0, 0, 1, true);
        B = NewCar(startX, 0, 1, true);
        // Both starts are saved before B is moved; saved afterwards, they would hold no motion to
        // go back along.
        A->CollisionBodyOf->SaveStepStart(0.1f);
        B->CollisionBodyOf->SaveStepStart(0.1f);
        B->Mover->Rigid->position = bVector3(x, 0, 1);
        Pair = new CollisionBodyWitness(A->CollisionBodyOf, B->CollisionBodyOf);
        Pair->SetTransforms(A->CollisionBodyOf->GetOrientation(), A->CollisionBodyOf->GetPosition(),
                            B->CollisionBodyOf->GetOrientation(), B->CollisionBodyOf->GetPosition());
        Pair->GetDistance();
        return new Contact(A->CollisionBodyOf, B->CollisionBodyOf, Pair);
    }
    TestCar *A = nullptr, *B = nullptr;
    CollisionBodyWitness *Pair = nullptr;
};

// B covers 2 m in 0.1 s. Going back 48/256 of the step undoes 0.375 m and leaves an overlap;
// 49/256 undoes 0.383 m, which clears it at 0.01914 s.
TEST_F(ContactTimeTest, SmallestSeparatedBackOff)
{
    Contact *c = Meet(6.0f, 4.0f);
    // The boxes met when B had 0.382 m still to go at 20 m/s.
    EXPECT_GT(c->BackOff, 0.0191f);
    EXPECT_LT(c->BackOff, 0.0196f);
    delete c;
}

TEST_F(ContactTimeTest, NotTouchingIsNoBackOff)
{
    Contact *c = Meet(6.0f, 5.0f);
    EXPECT_FALSE(Pair->Touching);
    EXPECT_EQ(c->BackOff, 0.0f);
    delete c;
}

// B has not moved, so the boxes overlap by 0.382 m at both ends of the step and going back cannot
// part them. The back-off stops at 255/256 of the step and the separation points along x.
TEST_F(ContactTimeTest, StillTouchingAtTheStartIsPushedApart)
{
    Contact *c = Meet(4.0f, 4.0f);
    EXPECT_FLOAT_EQ(c->BackOff, 0.1f * 255.0f / 256.0f);
    EXPECT_NEAR(c->Separation.x, 0.245f, 1e-4f);
    EXPECT_FLOAT_EQ(c->Separation.y, 0.0f);
    delete c;
}
