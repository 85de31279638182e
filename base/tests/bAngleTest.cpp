/*
 * Checks the conversions between degrees, radians and the 16-bit angle unit, in which 0x10000 is a
 * full turn, and the sine, cosine, tangent and inverse functions built on it. Results are compared
 * with exact units at known angles and with the standard math library in between, where the
 * tolerance tells how coarse a function may be. The tests keep no shared state and can run in any
 * order.
 */
#include "base/bAngle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(bAngle, DegreesToAngle)
{
    EXPECT_EQ(bDegToAng(90), 0x4000);
    // The conversion does not wrap: -90 degrees stays -16384 and 360 gives 0x10000. A caller that
    // needs the 16-bit form masks it, which turns -16384 into 0xC000.
    EXPECT_EQ(bDegToAng(-90), -16384);
    EXPECT_EQ(bDegToAng(-90) & 0xFFFF, 0xC000);
    EXPECT_EQ(bDegToAng(360), 0x10000);
}

TEST(bAngle, SineAndCosine)
{
    EXPECT_NEAR(bSin(0x4000), 1.0f, 1e-5f);
    EXPECT_NEAR(bSin(0xC000), -1.0f, 1e-5f);
    EXPECT_NEAR(bCos(0), 1.0f, 1e-5f);
    EXPECT_NEAR(bSin(0x14000), 1.0f, 1e-5f) << "only the low 16 bits count";
    // The odd step of 0x123 lands on angles with varied low bits, so values between round angles
    // are tested too.
    for (int a = 0; a < 0x10000; a += 0x123)
    {
        float expected = (float)std::sin(a * 2.0 * M_PI / 65536.0);
        EXPECT_NEAR(bSin(a), expected, 2e-5f) << a;
        float s, c;
        bSinCos(a, &s, &c);
        EXPECT_NEAR(s, expected, 2e-5f);
        EXPECT_NEAR(c, (float)std::cos(a * 2.0 * M_PI / 65536.0), 2e-5f) << a;
    }
    EXPECT_NEAR(bTan(0x2000), 1.0f, 1e-4f);
    EXPECT_NEAR(bSinRadians(1.0f), std::sin(1.0f), 1e-3f);
    EXPECT_NEAR(bCosRadians(1.0f), std::cos(1.0f), 1e-3f);
}

// The tangent is the sine over the cosine of the same angle at every angle; at the two poles,
// where that cosine is zero, it is the largest float carrying the sine's sign.
TEST(bAngle, TangentIsSineOverCosine)
{
    // Mismatches are counted and asserted once, so a broken tangent gives one failure instead of
    // thousands.
    int differing = 0;
    for (int a = 0; a < 0x10000; a++)
    {
        float c = bCos(a);
        if (c == 0.0f)
            continue;
        float expected = bSin(a) / c;
        differing += bTan(a) != expected;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(bCos(0x4000), 0.0f);
    EXPECT_EQ(bCos(0xC000), 0.0f);
    EXPECT_EQ(bTan(0x4000), FLT_MAX);
    EXPECT_EQ(bTan(0xC000), -FLT_MAX);
    EXPECT_EQ(bTan(0x14000), FLT_MAX) << "only the low 16 bits count";
    EXPECT_NEAR(bTan(0xC001), -10430.41f, 0.01f);
    // One unit before the pole the cosine is only about 1/10430, so a tiny error in it shifts the
    // quotient by several units; hence the wide tolerance.
    EXPECT_NEAR(bTan(0x3FFF), std::tan(0x3FFF * 2.0 * M_PI / 65536.0), 10.0);
}

TEST(bAngle, ArcSine)
{
    EXPECT_EQ(bASin(1.0f), 0x4000);
    // Input beyond 1 is held at the quarter turn.
    EXPECT_EQ(bASin(2.0f), 0x4000);
    EXPECT_EQ(bASin(-1.0f), 0xC000);
    EXPECT_EQ(bASin(0.5f), 0x1555);
    // Negative results wrap into 16 bits: 0x10000 - 0x1555 = 0xEAAB.
    EXPECT_EQ(bASin(-0.5f), 0xEAAB);
    EXPECT_EQ(bASin(0.0f), 0);
    EXPECT_EQ(bASin(NAN), 0) << "not a number reads no table entry";
    EXPECT_EQ(bACos(0.0f), 0x4000);
    // Across the octaves, up to the last entry next to 1.
    for (double x = 0.0; x < 1.0; x += 0.0137)
        EXPECT_NEAR(bASin((float)x), std::asin(x) * 65536.0 / (2 * M_PI), 3.0) << x;
    // The last table entries start the octaves next to 1.
    EXPECT_EQ(bASin(65535.0f / 65536.0f), 16326);
    EXPECT_EQ(bASin(1.0f - 1.0f / 2048.0f), 16058);
}

TEST(bAngle, ArcTangents)
{
    struct Case
    {
        float x, y;
        int atan, atan2float;
    } cases[] = {
        {1, 0, 0, 0},           {0, 1, 0x4000, 0x4000}, {-1, 0, 0x8000, 0x8000},
        {0, -1, 0xC000, 0xC000}, {0, 0, 0x4000, 0},      {1, 1, 0x2000, 0x2000},
    };
    // The two functions differ only at the origin, where bATan gives 0x4000 and bATan2Float gives
    // 0.
    for (const Case &c : cases)
    {
        EXPECT_EQ(bATan(c.x, c.y), c.atan) << c.x << "," << c.y;
        EXPECT_EQ(bATan2Float(c.x, c.y), c.atan2float) << c.x << "," << c.y;
    }
    for (int deg = -179; deg < 180; deg += 7)
    {
        double r = deg * M_PI / 180.0;
        float x = (float)std::cos(r) * 50.0f, y = (float)std::sin(r) * 50.0f;
        int expected = (int)std::lround(r * 65536.0 / (2 * M_PI)) & 0xFFFF;
        // Casting the difference to 16 bits measures it around the circle, so 0xFFFF against 0
        // counts as 1 and not 65535.
        auto diff = [&](int a) { return std::abs((int16_t)(uint16_t)(a - expected)); };
        EXPECT_LE(diff(bATan(x, y)), 4) << deg;
        EXPECT_LE(diff(bATan2Float(x, y)), 64) << deg;
        EXPECT_LE(diff(bATan2Int((int)(x * 1000), (int)(y * 1000))), 4) << deg;
    }
}

TEST(bAngle, ArcTangentRatio)
{
    EXPECT_EQ(bATanRatio(0), 0);
    // The ratio is 16.16 fixed point, so 0x10000 is 1.0; its result is 8191, one unit below the
    // exact eighth turn.
    EXPECT_EQ(bATanRatio(0x10000), 8191);
    EXPECT_EQ(bATanRatio(-0x10000), -8191);
    EXPECT_EQ(bATanRatio(0x40000), 13828);
    EXPECT_EQ(bATanRatio(0x100000), 15732);
    EXPECT_NEAR(bATanRatio(0x1FFFFF), 16058, 1);
    // Beyond a ratio of 32 the line runs from 16058 by |r| / 2^24 of 285.
    EXPECT_EQ(bATanRatio(0x200000), 16058 + 35);
    EXPECT_EQ(bATanRatio(0xFFFFFF), 16058 + 284);
    // Here the line would run far past a quarter turn, so the result stops at 0x3FFF.
    EXPECT_EQ(bATanRatio(0x7FFFFFFF), 0x3FFF);
    EXPECT_EQ(bATan2Int(0, 5), 0x4000);
    EXPECT_EQ(bATan2Int(0, 0), 0x4000);
    EXPECT_NEAR(bATan2Int(5, 5), 0x2000, 2);
    EXPECT_NEAR(bATan2Int(-5, -5), 0xA000, 2);
}

} // namespace
