// The projected shadow's sun, hull and alpha, and the ground grid's size and alpha.
#include "carrender/CarDraw.h"
#include "carrender/CarShadow.h"

#include <gtest/gtest.h>

#include <cmath>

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
    ShadowHullProject(p, &n, nullptr, 5.0f, 0.06f, true);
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
    ShadowHullProject(p, &n, nullptr, 0.0f, 0.0f, true);
    EXPECT_EQ(n, 64);
    bVector3 chamfered[SHADOW_MAX_CHAMFER_POINTS];
    EXPECT_EQ(ShadowChamfer(p, 100, chamfered), SHADOW_MAX_CHAMFER_POINTS);
}
} // namespace

namespace
{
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
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, 2.0f, failures);
    EXPECT_FLOAT_EQ(grid[0].z, 1.0f + 0.5f * 1.0f + 0.04f) << "on the slope one unit from the wheel";
    EXPECT_FLOAT_EQ(grid[2].z, 2.04f) << "found ground";
    EXPECT_FLOAT_EQ(grid[5].z, 1.0f + 0.5f * 2.0f + 0.08f + 0.04f) << "an inner vertex is lifted";
    for (int row = 0; row < 4; row++) EXPECT_EQ(failures[row], 0) << row;

    // Without the left wheels' planes the hole fails and takes the last good height.
    wheels[0].Found = wheels[3].Found = false;
    FlatGrid(grid, -2.0f);
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, 2.0f, failures);
    EXPECT_FLOAT_EQ(grid[0].z, 2.54f) << "the car's z before any good height";
    EXPECT_FLOAT_EQ(grid[4].z, 2.04f) << "the row above's last good height";
    for (int row = 0; row < 4; row++) EXPECT_EQ(failures[row], 2) << row;

    // A step more than 4 above the car's ground fails too.
    int stepFailures[4] = {0, 0, 0, 0};
    FlatGrid(grid, 3.0f);
    ShadowGridHeights(grid, wheels, HoledGround, nullptr, 2.5f, 2.0f, stepFailures);
    EXPECT_FLOAT_EQ(grid[3].z, 2.04f);
    EXPECT_EQ(stepFailures[0], 1) << "x 5 is still on the flat, x 6 is not";
}
} // namespace
