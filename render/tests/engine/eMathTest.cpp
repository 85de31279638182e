// The engine layer's vector, matrix, curve, random and colour functions.
#include "render/engine/eMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

bMatrix4 Rows(const float (&v)[16])
{
    bMatrix4 m;
    for (int i = 0; i < 16; i++)
        m(i / 4, i % 4) = v[i];
    return m;
}

TEST(eMath, XorshiftStepsTheStateAndScalesItsLow31Bits)
{
    uint32_t state = 0x23985727;
    EXPECT_NEAR(eRandomUniform(1.0f, &state), 0.43424f, 1e-5f);
    EXPECT_EQ(state, 0x37950B35u);
    // With x = 0 the result is 0, but the state still moves on.
    const uint32_t before = state;
    EXPECT_EQ(eRandomUniform(0.0f, &state), 0.0f);
    EXPECT_NE(state, before);
    uint32_t again = 0x23985727;
    EXPECT_NEAR(eRandomUniform(10.0f, &again), 4.3424f, 1e-4f);
}

TEST(eMath, ScrollFractionsFollowTheSignOfTheScroll)
{
    const struct
    {
        float Time, Rate;
        int Mode;
        float Step, Expected;
    } cases[] = {
        {3.0f, 0.25f, 0, 1.0f, 0.0f},      // mode 0 stands still
        {3.0f, 0.3f, 1, 1.0f, 0.9f},       // continuous
        {3.0f, -0.3f, 1, 1.0f, -0.9f},     // negative speeds stay in (-1, 0]
        {4.0f, -0.25f, 1, 1.0f, 0.0f},     // a whole number of turns is 0, not -1
        {3.7f, 0.3f, 2, 1.0f, 0.9f},       // stepped: trunc(3.7 / 1) x 0.3
        {3.7f, -0.3f, 2, 0.5f, -0.1f},     // trunc(7.4) x -0.3 = -2.1
        {3.7f, 0.3f, 2, 0.0f, 0.0f},       // a stepped scroll without a step stands still
    };
    for (const auto &c : cases)
    {
        const float f = eScrollFraction(c.Time, c.Rate, c.Mode, c.Step);
        EXPECT_NEAR(f, c.Expected, 1e-5f) << c.Time << " " << c.Rate << " " << c.Mode << " " << c.Step;
        EXPECT_TRUE(f > -1.0f && f < 1.0f && std::isfinite(f));
        if (c.Rate < 0.0f)
            EXPECT_LE(f, 0.0f);
    }
}

TEST(eMath, DeterminantAndInverse)
{
    const bMatrix4 m = Rows({2, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0.5f, 0, 3, -2, 1, 1});
    EXPECT_FLOAT_EQ(eMatrix4Determinant(m), 4.0f);
    bMatrix4 inverse;
    ASSERT_TRUE(eMatrix4Inverse(&inverse, m));
    bMatrix4 product;
    bMatrix4Multiply(&product, m, inverse);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;

    // A singular matrix has no inverse: the result says so and nothing is written.
    const bMatrix4 singular = Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5});
    EXPECT_EQ(eMatrix4Determinant(singular), 0.0f);
    bMatrix4 out = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_FALSE(eMatrix4Inverse(&out, singular));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(out(i / 4, i % 4), 9.0f);
}

TEST(eMath, CurvesPassThroughTheirKeys)
{
    const bMatrix4 keys = Rows({0, 1, 2, 3, 1, 0, 5, 3, 4, -2, 5, 3, 9, 0, 1, 3});
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    bMatrix4 curve;
    ASSERT_TRUE(eCurveFitKeys(&curve, keys, times[0], times[1], times[2], times[3]));
    for (int k = 0; k < 4; k++)
    {
        const bVector4 v = eCurveEvaluate(curve, times[k]);
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(v[c], keys(k, c), 1e-4f) << "key " << k << " channel " << c;
    }
    // At t = 0 a curve is its constant row.
    const bVector4 start = eCurveEvaluate(curve, 0.0f);
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(start[c], curve(3, c));

    // Keys at equal times fit no cubic: the curve holds the first key.
    EXPECT_FALSE(eCurveFitKeys(&curve, keys, 0.5f, 0.5f, 0.75f, 1.0f));
    for (float t : {0.0f, 0.5f, 1.0f, 2.0f})
    {
        const bVector4 v = eCurveEvaluate(curve, t);
        for (int c = 0; c < 4; c++)
        {
            EXPECT_EQ(v[c], keys(0, c));
            EXPECT_TRUE(std::isfinite(v[c]));
        }
    }
}

TEST(eMath, HslRoundTripsAndGreysHaveNoHue)
{
    float h, s, l;
    eRgbToHsl(0.4f, 0.4f, 0.4f, &h, &s, &l);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(l, 0.4f);
    const float colours[][3] = {{1, 0, 0}, {0.2f, 0.6f, 0.3f}, {0.1f, 0.2f, 0.9f}, {0.9f, 0.8f, 0.1f}};
    for (const auto &c : colours)
    {
        eRgbToHsl(c[0], c[1], c[2], &h, &s, &l);
        if (h < 0.0f)
            h += 1.0f;
        float r, g, b;
        eHslToRgb(h, s, l, &r, &g, &b);
        EXPECT_NEAR(r, c[0], 1e-5f);
        EXPECT_NEAR(g, c[1], 1e-5f);
        EXPECT_NEAR(b, c[2], 1e-5f);
    }
    eRgbToHsl(1.0f, 0.0f, 0.0f, &h, &s, &l);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(l, 0.5f);
}

TEST(eMath, FourFloatVectors)
{
    const bMatrix4 m = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    const bVector4 p = eVec4TransformPoint(bVector3(1, 2, 3), m);
    EXPECT_EQ(p, bVector4(8, 21, 33, 1));
    EXPECT_EQ(eVec4Transform(bVector4(1, 2, 3, 0), m), bVector4(-2, 1, 3, 0));
    EXPECT_EQ(eVec4Sub(bVector4(5, 5, 5, 5), bVector4(1, 2, 3, 4)), bVector4(4, 3, 2, 0));
    EXPECT_EQ(eVec4Dot3(bVector4(1, 2, 3, 9), bVector4(4, 5, 6, 9)), bVector4(32, 0, 0, 0));
    const bVector4 n = eVec4Normalize(bVector4(3, 0, 4, 7));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    EXPECT_EQ(n.w, 0.0f);
    EXPECT_EQ(eVec4FromNegZ(bVector4(1, 2, 3, 4)), bVector4(0, 0, -3, 0));
}

} // namespace
