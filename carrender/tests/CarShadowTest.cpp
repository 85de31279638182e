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
