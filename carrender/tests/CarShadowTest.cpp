// The projected shadow's sun, hull and alpha, and the ground grid's size and alpha.
#include "carrender/CarDraw.h"
#include "carrender/CarShadow.h"
#include "physics/collision/CollisionShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
float ElevationDegrees(const bVector3 &d)
{
    return std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y)) * 57.29578f;
}

TEST(CarShadow, TheSunNeverSinksBelowItsLowestElevation)
{
    bVector3 dir;
    float inverse;
    ShadowSetSunDirection(bVector3(100, 0, 0), &dir, &inverse);
    EXPECT_GT(ElevationDegrees(dir), 80.0f) << "near the origin the sun is high";
    EXPECT_FLOAT_EQ(inverse, 1.0f / dir.z);
    // Along an axis the clamped direction is exactly the lowest elevation; off the axes the
    // horizontal part is shared out by |x| + |y|, which raises the sun a little.
    for (float x : {3100.0f, 5000.0f, -20000.0f})
    {
        ShadowSetSunDirection(bVector3(x, 0, 0), &dir, &inverse);
        EXPECT_NEAR(ElevationDegrees(dir), 37.35f, 0.05f) << x;
        ShadowSetSunDirection(bVector3(0, x, 0), &dir, &inverse);
        EXPECT_NEAR(ElevationDegrees(dir), 37.35f, 0.05f) << x;
    }
    ShadowSetSunDirection(bVector3(20000, 10000, 0), &dir, &inverse);
    EXPECT_GE(ElevationDegrees(dir), 37.35f);
    const float far1 = ElevationDegrees(dir);
    ShadowSetSunDirection(bVector3(40000, 20000, 0), &dir, &inverse);
    EXPECT_FLOAT_EQ(ElevationDegrees(dir), far1) << "fixed whatever the distance";
    ShadowSetSunDirection(bVector3(2900, 0, 0), &dir, &inverse);
    EXPECT_GT(ElevationDegrees(dir), 37.4f) << "within about 3000 units the sun is above it";
}

TEST(CarShadow, AnAirborneCarHasNoProjectedShadowAndAWideClearGrid)
{
    const float k = CarHeightFade(3.0f);
    EXPECT_EQ(ShadowProjectedAlpha(k, 0, 100.0f), 0);
    float sx, sy;
    ShadowGridScale(k, false, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 1.05f * 1.75f);
    EXPECT_FLOAT_EQ(sy, 1.05f * 1.75f);
    EXPECT_EQ(ShadowGridAlpha(k, 1.0f, false), 0);
    EXPECT_EQ(ShadowGridAlpha(0.0f, 1.0f, false), 228);
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 0, 100.0f), 55);
}

TEST(CarShadow, TheFrontEndGridIsFlatAndOpaque)
{
    float sx, sy;
    ShadowGridScale(0.0f, true, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 1.2f);
    EXPECT_FLOAT_EQ(sy, 1.14f);
    EXPECT_EQ(ShadowGridAlpha(0.0f, 1.0f, true), 254);
    EXPECT_EQ(ShadowGridAlpha(0.0f, 0.2f, true), 254) << "the up axis does not matter there";
}

TEST(CarShadow, AtLevelTwoTheProjectedShadowFadesBetweenThirtyAndTwentyPixels)
{
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 2, 30.0f), 55);
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 2, 25.0f), 27);
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 2, 20.0f), 0);
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 2, 10.0f), 0);
    EXPECT_EQ(ShadowProjectedAlpha(0.0f, 1, 10.0f), 55) << "other levels do not fade";
}

TEST(CarShadow, TheHullOfASquareWithInnerPointsIsItsFourCorners)
{
    bVector3 p[6] = {bVector3(0, 0, 0), bVector3(2, 0, 0), bVector3(1, 1, 0),
                     bVector3(2, 2, 0), bVector3(0, 2, 0), bVector3(1, 0.5f, 0)};
    int n = 6;
    ShadowHullProject(p, &n, nullptr, 5.0f, 0.06f, true, {bVector3(1, 1, 5), bVector3(0, 0, 1)});
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; i++) EXPECT_FLOAT_EQ(p[i].z, 5.06f);
    bVector3 chamfered[SHADOW_MAX_CHAMFER_POINTS];
    EXPECT_EQ(ShadowChamfer(p, n, chamfered), 12);
}

TEST(CarShadow, AShapeOfMoreThanSixtyFourPointsUsesItsFirstSixtyFour)
{
    // 100 points on a circle: the hull of the first 64 has 64 points and nothing is written past
    // the buffers (the sanitizer preset watches them).
    bVector3 p[100];
    for (int i = 0; i < 100; i++)
    {
        const float a = 6.2831853f * (float)i / 64.0f;
        p[i] = bVector3(std::cos(a) * 10.0f, std::sin(a) * 10.0f, 0.0f);
    }
    int n = 100;
    ShadowHullProject(p, &n, nullptr, 0.0f, 0.0f, true, {bVector3(0, 0, 0), bVector3(0, 0, 1)});
    EXPECT_EQ(n, 64);
    bVector3 chamfered[SHADOW_MAX_CHAMFER_POINTS];
    EXPECT_EQ(ShadowChamfer(p, 100, chamfered), SHADOW_MAX_CHAMFER_POINTS);
}
} // namespace

namespace
{
// The ground under the car: flat at z 2.
const ShadowGroundReference kFlatAt2 = {bVector3(0, 0, 2), bVector3(0, 0, 1)};

// Flat ground at z 2 except a hole (no ground) over x < 0 and a step up of 10 over x > 5.
float HoledGround(void *, const bVector3 &at, int *found)
{
    *found = at.x >= 0.0f ? 1 : 0;
    return at.x > 5.0f ? 12.0f : 2.0f;
}

void FlatGrid(bVector3 grid[16], float x0)
{
    for (int v = 0; v < 16; v++) grid[v] = bVector3(x0 + (float)(v % 4), (float)(v / 4), 0.0f);
}

TEST(CarShadowGrid, MissingGroundTakesTheNearestWheelsPlaneElseTheLastGoodHeight)
{
    // Wheels at x -3 (left) and 3 (right); the left ones stand on a slope rising 0.5 per unit of x.
    const bVector3 slope(-0.5f, 0.0f, 1.0f);
    ShadowGroundPlane wheels[4] = {{true, bVector3(-3, 0, 1), slope},
                                   {true, bVector3(3, 0, 2), bVector3(0, 0, 1)},
                                   {true, bVector3(3, 3, 2), bVector3(0, 0, 1)},
                                   {true, bVector3(-3, 3, 1), slope}};
    bVector3 grid[16];
    int failures[4] = {0, 0, 0, 0};
    // Columns x -2..1: the first two over the hole, served by the left wheels' slope.
    FlatGrid(grid, -2.0f);
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, kFlatAt2, failures);
    EXPECT_FLOAT_EQ(grid[0].z, 1.0f + 0.5f * 1.0f + 0.04f) << "on the slope one unit from the wheel";
    EXPECT_FLOAT_EQ(grid[2].z, 2.04f) << "found ground";
    EXPECT_FLOAT_EQ(grid[5].z, 1.0f + 0.5f * 2.0f + 0.08f + 0.04f) << "an inner vertex is lifted";
    for (int row = 0; row < 4; row++) EXPECT_EQ(failures[row], 0) << row;

    // Without the left wheels' planes the hole fails and takes the last good height.
    wheels[0].Found = wheels[3].Found = false;
    FlatGrid(grid, -2.0f);
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, kFlatAt2, failures);
    EXPECT_FLOAT_EQ(grid[0].z, 2.54f) << "the car's z before any good height";
    EXPECT_FLOAT_EQ(grid[4].z, 2.04f) << "the row above's last good height";
    for (int row = 0; row < 4; row++) EXPECT_EQ(failures[row], 2) << row;

    // A step more than 4 above the car's ground fails too.
    int stepFailures[4] = {0, 0, 0, 0};
    FlatGrid(grid, 3.0f);
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, kFlatAt2, stepFailures);
    EXPECT_FLOAT_EQ(grid[3].z, 2.04f);
    EXPECT_EQ(stepFailures[0], 1) << "x 5 is still on the flat, x 6 is not";
}
} // namespace

namespace
{
// The chamfered outline of a convex polygon of corners (z 0).
int Chamfered(std::initializer_list<bVector3> corners, bVector3 *out)
{
    bVector3 hull[SHADOW_MAX_HULL_POINTS];
    int n = 0;
    for (const bVector3 &c : corners) hull[n++] = c;
    return ShadowChamfer(hull, n, out);
}

float TriangleArea(const bVector3 &a, const bVector3 &b, const bVector3 &c)
{
    return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

float PolygonArea(const bVector3 *p, int n)
{
    float twice = 0.0f;
    for (int i = 0; i < n; i++) twice += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return 0.5f * std::fabs(twice);
}

// The area a strip's triangles cover (a strip of k vertices is k - 2 triangles).
float StripArea(const ShadowStrip &s)
{
    float area = 0.0f;
    for (int i = 0; i + 2 < s.Count; i++) area += TriangleArea(s.Vertices[i].Position, s.Vertices[i + 1].Position, s.Vertices[i + 2].Position);
    return area;
}

// Round the projected shadow runs a rim: strips of pairs, each hull point (u 0.155) with its rim
// point (u 1) scaled 1.4 about the centre on the ground (1.1 three up), in three runs that
// together go round every point and back to the first; the fan covers the outline exactly.
TEST(CarShadowStrips, TheRimRunsRoundTheOutlineScaledAboutTheCentre)
{
    bVector3 points[SHADOW_MAX_CHAMFER_POINTS];
    const int n = Chamfered({bVector3(0, 0, 0), bVector3(4, 0, 0), bVector3(4, 2, 0), bVector3(0, 2, 0)}, points);
    ASSERT_EQ(n, 12);
    EXPECT_FLOAT_EQ(ShadowRimScale(0.0f), 1.4f);
    EXPECT_FLOAT_EQ(ShadowRimScale(1.0f), 1.1f);
    static ShadowStrip strips[SHADOW_MAX_STRIPS];
    const int count = BuildShadowStrips(points, n, 1.4f, strips);
    const bVector3 centre((points[0].x + points[6].x) * 0.5f, (points[0].y + points[6].y) * 0.5f, 0.0f);
    float fan = 0.0f;
    int rimStrips = 0;
    std::vector<int> seen(n, 0);
    for (int s = 0; s < count; s++)
    {
        if (!strips[s].Rim)
        {
            fan += StripArea(strips[s]);
            continue;
        }
        rimStrips++;
        ASSERT_EQ(strips[s].Count, 2 * (n / 3 + 1)) << "a run of n / 3 points and the next run's first";
        for (int v = 0; v < strips[s].Count; v += 2)
        {
            const ShadowStripVertex &hull = strips[s].Vertices[v], &rim = strips[s].Vertices[v + 1];
            EXPECT_FLOAT_EQ(hull.U, 0.155f);
            EXPECT_FLOAT_EQ(rim.U, 1.0f);
            EXPECT_NEAR(rim.Position.x, centre.x + 1.4f * (hull.Position.x - centre.x), 1e-5f);
            EXPECT_NEAR(rim.Position.y, centre.y + 1.4f * (hull.Position.y - centre.y), 1e-5f);
            for (int i = 0; i < n; i++)
                if (points[i].x == hull.Position.x && points[i].y == hull.Position.y) seen[i]++;
        }
    }
    EXPECT_EQ(rimStrips, 3);
    for (int i = 0; i < n; i++) EXPECT_EQ(seen[i], i % (n / 3) == 0 ? 2 : 1) << "point " << i << ": the runs meet at every third";
    EXPECT_NEAR(fan, PolygonArea(points, n), 1e-4f) << "the fan covers the outline";
    bVector3 rim;
    ShadowRimPoint(&rim, bVector3(3, 1, 0.5f), bVector3(1, 1, 0), 1.1f);
    EXPECT_FLOAT_EQ(rim.x, 3.2f);
    EXPECT_FLOAT_EQ(rim.y, 1.0f);
    EXPECT_FLOAT_EQ(rim.z, 0.5f) << "the rim point keeps the hull point's height";
}

// An odd number of points leaves one wedge after the strips of two: a closing triangle from the
// last point through the centre to the first covers it.
TEST(CarShadowStrips, AnOddPointCountClosesTheFanWithATriangle)
{
    bVector3 points[SHADOW_MAX_CHAMFER_POINTS];
    const int n = Chamfered({bVector3(0, 0, 0), bVector3(4, 0, 0), bVector3(1, 3, 0)}, points);
    ASSERT_EQ(n, 9);
    static ShadowStrip strips[SHADOW_MAX_STRIPS];
    const int count = BuildShadowStrips(points, n, 1.4f, strips);
    float fan = 0.0f;
    int triangles = 0;
    for (int s = 0; s < count; s++)
    {
        if (strips[s].Rim) continue;
        fan += StripArea(strips[s]);
        if (strips[s].Count == 3)
        {
            triangles++;
            EXPECT_EQ(strips[s].Vertices[0].Position.x, points[n - 1].x);
            EXPECT_EQ(strips[s].Vertices[2].Position.x, points[0].x);
        }
    }
    EXPECT_EQ(triangles, 1);
    EXPECT_NEAR(fan, PolygonArea(points, n), 1e-4f) << "no wedge is left open";
    EXPECT_EQ(BuildShadowStrips(points, 2, 1.4f, strips), 0) << "fewer than three points: no shadow";
}

// A shadow point 1.5 or more off the ground plane under the car is dropped, however near its
// height: the shadow does not climb kerbs and walls beside a car on a slope or beside a wall.
TEST(CarShadow, PointsOffTheGroundPlaneUnderTheCarAreDropped)
{
    const ShadowGroundReference flat = {bVector3(0, 0, 0), bVector3(0, 0, 1)};
    EXPECT_TRUE(ShadowNearGround(bVector3(9, 9, 1.49f), flat));
    EXPECT_FALSE(ShadowNearGround(bVector3(0, 0, 1.5f), flat));
    EXPECT_FALSE(ShadowNearGround(bVector3(0, 0, -1.6f), flat));
    EXPECT_TRUE(ShadowHeightClose(1.0f, 5.0f));
    EXPECT_FALSE(ShadowHeightClose(1.0f, 5.01f));
    // The ground under the car slopes up along x (a normal leaning back); the points stand at the
    // reference height, so those far along x lie well below the slope's plane.
    const ShadowGroundReference slope = {bVector3(0, 0, 0), bVector3(-0.6f, 0.0f, 0.8f)};
    bVector3 p[4] = {bVector3(0, 0, 0), bVector3(1, 0, 0), bVector3(1, 1, 0), bVector3(3, 1, 0)};
    int n = 4;
    ShadowHullProject(p, &n, nullptr, 0.0f, 0.06f, true, slope);
    ASSERT_EQ(n, 3) << "the point 3 along (1.75 off the plane) is dropped";
    for (int i = 0; i < n; i++) EXPECT_LT(p[i].x, 2.0f);
    // The ground grid: a wall 2 high (within 4 of the car's ground) under the outer column fails
    // and takes the last good height.
    const ShadowGroundPlane none[4] = {};
    bVector3 grid[16];
    for (int v = 0; v < 16; v++) grid[v] = bVector3((float)(v % 4), (float)(v / 4), 0.0f);
    int failures[4] = {0, 0, 0, 0};
    auto wall = [](void *, const bVector3 &at, int *found) {
        *found = 1;
        return at.x > 2.5f ? 2.0f : 0.0f;
    };
    ShadowGridHeights(grid, none, wall, nullptr, 0.3f, flat, failures);
    for (int row = 0; row < 4; row++)
    {
        EXPECT_EQ(failures[row], 1) << row;
        EXPECT_LT(grid[4 * row + 3].z, 0.2f) << "the vertex over the wall stays down, row " << row;
    }
}
} // namespace

namespace
{
// The projected shadow is thrown from the collision shape's vertices: each lifted 0.275, turned
// and moved with the body, then along the sun onto the plane of the car's height.
TEST(CarShadow, TheShadowIsThrownFromTheCollisionShapesVertices)
{
    CollisionShape box;
    std::memset(&box, 0, sizeof(box));
    box.InitBox(bVector3(-2.0f, -1.0f, 0.1f), bVector3(2.0f, 1.0f, 0.6f));
    bMatrix4 quarter; // a quarter turn about z: x to y
    bIdentity(&quarter);
    quarter.v0 = bVector4(0, 1, 0, 0);
    quarter.v1 = bVector4(-1, 0, 0, 0);
    const bVector3 position(10.0f, 20.0f, 0.5f), sun(1.0f, 0.0f, -1.0f);
    bVector3 out[SHADOW_MAX_HULL_POINTS];
    const int n = ShadowThrowShape(&box, bVector3(0, 0, 0), quarter, position, 0.5f, sun, -1.0f, out);
    ASSERT_EQ(n, 8);
    for (int i = 0; i < 8; i++)
    {
        const bVector3 c((i & 1) ? 2.0f : -2.0f, (i & 2) ? 1.0f : -1.0f, ((i & 4) ? 0.6f : 0.1f) + 0.275f);
        const bVector3 world(position.x - c.y, position.y + c.x, position.z + c.z);
        const float along = world.z - 0.5f; // down a 45-degree sun to the car's height
        bool found = false;
        for (int k = 0; k < n; k++)
            found = found || (std::fabs(out[k].x - (world.x + along)) < 1e-4f && std::fabs(out[k].y - world.y) < 1e-4f);
        EXPECT_TRUE(found) << "corner " << i;
    }
    EXPECT_EQ(ShadowThrowShape(nullptr, bVector3(0, 0, 0), quarter, position, 0.5f, sun, -1.0f, out), 0);
}
} // namespace
