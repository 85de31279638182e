#include "physics/collision/tests/CollisionTestSupport.h"

#include "base/StringHash.h"

#include <cmath>

using namespace collisiontest;

namespace
{

bMatrix4 Identity()
{
    bMatrix4 m;
    bIdentity(&m);
    return m;
}

CollisionSupport Start(int id)
{
    CollisionSupport s;
    memset(&s, 0, sizeof(s));
    s.Id = (int16_t)id;
    return s;
}

// The vertices of a shape that the query with its current mark looked at.
int CountMarked(CollisionShape *s)
{
    int n = 0;
    for (int i = 0; i < s->VertexCount; i++)
        if (s->Vertices.Get()[i].Mark == s->QueryMark) n++;
    return n;
}

TrackPolygon MakePolygon(std::vector<bVector3> corners)
{
    TrackPolygon p;
    memset((void *)&p, 0, sizeof(p));
    p.VertexCount = (uint8_t)corners.size();
    for (int i = 0; i < 4; i++)
        p.Vertices[i] = corners[i < (int)corners.size() ? i : corners.size() - 1];
    bVector3 n;
    bCross(&n, p.Vertices[1] - p.Vertices[0], p.Vertices[2] - p.Vertices[0]);
    bNormalize(&p.Normal, n);
    p.D = bDot(p.Normal, p.Vertices[0]);
    return p;
}

} // namespace

TEST(CollisionShapeTest, PolygonFaceAndSlab)
{
    // A triangle whose fourth vertex repeats its third, and a quad.
    const TrackPolygon triangle = MakePolygon({bVector3(0, 0, 0), bVector3(4, 0, 0), bVector3(0, 4, 0)});
    const TrackPolygon quad =
        MakePolygon({bVector3(0, 0, 0), bVector3(4, 0, 0), bVector3(4, 4, 0), bVector3(0, 4, 0)});
    CollisionVertexList list;
    list.Init();
    list.BuildFromPolygon(triangle, bVector3(0, 0, 0), 0.0f);
    EXPECT_EQ(list.Shape.VertexCount, 3);
    list.BuildFromPolygon(triangle, bVector3(0, 0, 0), 1.0f);
    EXPECT_EQ(list.Shape.VertexCount, 6);
    EXPECT_FLOAT_EQ(list.Records[3].Point.z, -1.0f);  // behind the face, along -normal
    list.BuildFromPolygon(quad, bVector3(0, 0, 0), 1.0f);
    ASSERT_EQ(list.Shape.VertexCount, 8);
    EXPECT_FLOAT_EQ(list.FaceCentroid.x, 2.0f);
    EXPECT_FLOAT_EQ(list.SolidCentroid.z, -0.5f);

    // With extrusion disabled only the face answers; enabled, the slab does.
    const bMatrix4 m = Identity();
    CollisionSupport s;
    list.ExtrusionEnabled = 0;
    list.Shape.GetSupport(bVector3(0.1f, 0, -1), nullptr, Start(0), m, m, &s);
    EXPECT_LT(s.Id, 4);
    EXPECT_FLOAT_EQ(s.Point.z, 0.0f);
    list.ExtrusionEnabled = 1;
    list.Shape.GetSupport(bVector3(0.1f, 0, -1), nullptr, Start(0), m, m, &s);
    EXPECT_GE(s.Id, 4);
    EXPECT_FLOAT_EQ(s.Point.z, -1.0f);
}

TEST(CollisionShapeTest, BoxVerticesAndSupport)
{
    CollisionShape box;
    box.InitBox(bVector3(-1, -2, -3), bVector3(1, 2, 5));
    EXPECT_EQ(box.VertexCount, 8);
    CollisionSupport s;
    box.GetBoxVertex(5, &s);  // x and z negated
    EXPECT_EQ(s.Id, 5);
    EXPECT_FLOAT_EQ(s.Point.x, -1.0f);
    EXPECT_FLOAT_EQ(s.Point.y, 2.0f);
    EXPECT_FLOAT_EQ(s.Point.z, -3.0f);

    // A direction component of exactly 0 takes the positive half extent.
    bMatrix4 m = Identity(), t;
    m.v3 = bVector4(10, 0, 0, 1);
    bTransposeMatrix(&t, m);
    box.GetSupport(bVector3(-1, 0, 0), nullptr, Start(0), m, t, &s);
    EXPECT_EQ(s.Id, 1);
    EXPECT_FLOAT_EQ(s.Point.x, 9.0f);
    EXPECT_FLOAT_EQ(s.Point.y, 2.0f);
    EXPECT_FLOAT_EQ(s.Point.z, 5.0f);

    bVector3 lo, hi;
    ASSERT_TRUE(box.GetBounds(nullptr, &lo, &hi));
    EXPECT_FLOAT_EQ(lo.z, -3.0f);
    EXPECT_FLOAT_EQ(hi.z, 5.0f);
}

TEST(CollisionShapeTest, CylinderRing)
{
    CollisionShape c;
    c.InitCylinder(2, bVector3(0, 0, 0), 2.0f, 1.0f);
    const float angles[4] = {45.0f, 135.0f, 225.0f, 315.0f};
    for (int i = 0; i < 4; i++)
    {
        CollisionSupport s;
        c.GetVertex(16 * i, nullptr, &s);
        const float degrees = std::atan2(s.Point.y, s.Point.x) * 57.2957795f;
        EXPECT_NEAR(degrees < 0 ? degrees + 360.0f : degrees, angles[i], 0.01f) << i;
        EXPECT_NEAR(std::sqrt(s.Point.x * s.Point.x + s.Point.y * s.Point.y), 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(s.Point.z, -1.0f);
    }
    CollisionSupport a, b;
    c.GetVertex(0, nullptr, &a);
    c.GetVertex(64, nullptr, &b);
    EXPECT_FLOAT_EQ(a.Point.x, b.Point.x);
    EXPECT_FLOAT_EQ(a.Point.y, b.Point.y);
    EXPECT_FLOAT_EQ(b.Point.z, 1.0f);

    // Support: the top end for an upward direction, the ring point facing it.
    const bMatrix4 m = Identity();
    c.GetSupport(bVector3(1, 1, 1), nullptr, Start(0), m, m, &a);
    EXPECT_EQ(a.Id, 64);
}

class PolyhedronTest : public ::testing::Test
{
  protected:
    void TearDown() override { Shapes.Unload(); }
    LoadedShapes Shapes;
};

TEST_F(PolyhedronTest, LoadsFindsAndUnloads)
{
    Shapes.Load({MakeBoxPolyhedron(bStringHash("A_CV"), bVector3(-1, -1, -1), bVector3(1, 1, 1)),
                 MakePrismPolyhedron(bStringHash("B_CV"), 12, 1.0f, 0.0f, 2.0f)});
    EXPECT_EQ(CollisionShape::CountLoaded(), 2);
    CollisionShape *b = CollisionShape::FindByKey(bStringHash("B_CV"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Kind, COLLISION_SHAPE_POLYHEDRON);
    EXPECT_EQ(b->VertexCount, 24);
    EXPECT_EQ(b->IndexCount, 72);
    EXPECT_EQ(CollisionShape::FindByKey(bStringHash("C_CV")), nullptr);
    Shapes.Unload();
    EXPECT_EQ(CollisionShape::CountLoaded(), 0);
    EXPECT_EQ(CollisionShape::FindByKey(bStringHash("A_CV")), nullptr);
}

TEST_F(PolyhedronTest, BadShapeIsLeftOutAlone)
{
    CollisionPolyhedronDesc badIndex = MakeBoxPolyhedron(1, bVector3(-1, -1, -1), bVector3(1, 1, 1));
    badIndex.Neighbours[3][1] = 8;  // no such vertex
    CollisionPolyhedronDesc badId = MakeBoxPolyhedron(2, bVector3(-1, -1, -1), bVector3(1, 1, 1));
    CollisionPolyhedronDesc good = MakeBoxPolyhedron(3, bVector3(-1, -1, -1), bVector3(1, 1, 1));
    ChunkWriter w;
    WriteCollisionShapes(w, {badIndex, badId, good});
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    // The second shape's first vertex id points past its vertices; a
    // neighbour range past the index array is the same fault.
    int seen = 0;
    for (size_t at = 0; at + 48 <= bytes.size(); at += 16)
    {
        CollisionVertex v;
        memcpy(&v, &bytes[at], sizeof(v));
        if (v.NeighbourCount == 3 && v.Id == 0 && v.FirstNeighbour == 0 && v.Point.x == 1.0f && ++seen == 2)
        {
            v.Id = 40;
            memcpy(&bytes[at], &v, sizeof(v));
        }
    }
    ASSERT_EQ(seen, 3);
    Shapes.LoadBytes(bytes);
    EXPECT_EQ(CollisionShape::CountLoaded(), 1);
    EXPECT_EQ(CollisionShape::FindByKey(1), nullptr);
    EXPECT_EQ(CollisionShape::FindByKey(2), nullptr);
    EXPECT_NE(CollisionShape::FindByKey(3), nullptr);
    Shapes.Unload();
    EXPECT_EQ(CollisionShape::CountLoaded(), 0);
}

TEST_F(PolyhedronTest, SmallShapesScanLargeShapesClimb)
{
    // 16 vertices never climb: a start that is not the maximum scans all.
    Shapes.Load({MakePrismPolyhedron(1, 8, 1.0f, 0.0f, 1.0f), MakePrismPolyhedron(2, 12, 1.0f, 0.0f, 1.0f)});
    CollisionShape *small = CollisionShape::FindByKey(1);
    CollisionShape *large = CollisionShape::FindByKey(2);
    const bMatrix4 m = Identity();
    CollisionSupport s;
    small->GetSupport(bVector3(1, 0.01f, 1), nullptr, Start(10), m, m, &s);
    EXPECT_EQ(s.Id, 8);
    EXPECT_EQ(CountMarked(small), 16);
    // 24 vertices: from vertex 13 the climb reaches vertex 12 through a
    // neighbour and stops there, having looked at a handful.
    large->GetSupport(bVector3(1, 0.01f, 1), nullptr, Start(13), m, m, &s);
    EXPECT_EQ(s.Id, 12);
    EXPECT_LT(CountMarked(large), 10);
    // From its own answer it looks at the vertex and its three neighbours.
    large->GetSupport(bVector3(1, 0.01f, 1), nullptr, s, m, m, &s);
    EXPECT_EQ(s.Id, 12);
    EXPECT_EQ(CountMarked(large), 4);
}

TEST_F(PolyhedronTest, QueriesAreSafeAndCarryTheirOffset)
{
    Shapes.Load({MakePrismPolyhedron(1, 12, 1.0f, 0.0f, 1.0f)});
    CollisionShape *s = CollisionShape::FindByKey(1);
    const bMatrix4 m = Identity();
    CollisionSupport r;
    // A start outside the vertices is taken as vertex 0.
    s->GetSupport(bVector3(-1, 0, 0), nullptr, Start(500), m, m, &r);
    EXPECT_EQ(r.Id, 6);
    // One shape, two owners' offsets: neither is left behind.
    const bVector3 up(0, 0, 1);
    s->GetSupport(bVector3(0, 0, 1), &up, r, m, m, &r);
    EXPECT_FLOAT_EQ(r.Point.z, 0.0f);
    s->GetSupport(bVector3(0, 0, 1), nullptr, r, m, m, &r);
    EXPECT_FLOAT_EQ(r.Point.z, 1.0f);
    EXPECT_EQ(s->HasOffset, 0);
    // The marks never meet a stale projection, across the wrap too.
    s->QueryMark = 65535;
    s->Vertices.Get()[0].Mark = 1;
    s->Vertices.Get()[0].Projection = 1000.0f;
    s->GetSupport(bVector3(-1, 0, 0), nullptr, Start(0), m, m, &r);
    EXPECT_EQ(s->QueryMark, 1);
    EXPECT_EQ(r.Id, 6);
    // Each query draws one value of the global sequence.
    const unsigned seed = bGetRandomSeed();
    s->GetSupport(bVector3(-1, 0, 0), nullptr, r, m, m, &r);
    EXPECT_NE(bGetRandomSeed(), seed);
}
