/*
 * Checks how PointCurve picks or extends points outside its parameter range in the clamp, wrap and
 * extrapolate modes, and that its length is up to date after each change of points.
 */
#include "base/PointCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

static const bVector4 kLine[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
static const bVector4 kSquare[] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}};

TEST(PointCurve, EndModes)
{
    PointCurve clamp(POINTCURVE_CLAMP), wrap(POINTCURVE_WRAP), extra(POINTCURVE_EXTRAPOLATE);
    clamp.SetPoints(kLine, 4);
    wrap.SetPoints(kSquare, 4);
    extra.SetPoints(kLine, 4);

    EXPECT_FLOAT_EQ(clamp.GetPoint(-2.0f).x, 0.0f);
    EXPECT_FLOAT_EQ(clamp.GetPoint(9.0f).x, 3.0f);
    EXPECT_FLOAT_EQ(wrap.GetPoint(5.5f).x, 10.0f);  // index 1
    // Rounds down to -1, which wraps to 3; truncating toward zero would read point 0, whose y is
    // 0.
    EXPECT_FLOAT_EQ(wrap.GetPoint(-0.5f).y, 10.0f); // index 3
    EXPECT_FLOAT_EQ(extra.GetPoint(-2.0f).x, -2.0f);
    // Last point plus two more steps of the final segment: 3 + 2 * 1.
    EXPECT_FLOAT_EQ(extra.GetPoint(5.0f).x, 5.0f);

    bVector4 a, b;
    wrap.Evaluate(&a, 0.0f);
    wrap.Evaluate(&b, 4.0f); // a loop: t = n is t = 0
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.x, 0.0f, 1e-5f);

    extra.Evaluate(&a, 1.25f); // points on a line stay on it
    EXPECT_NEAR(a.x, 1.25f, 1e-5f);
    extra.Evaluate(&a, -1.5f);
    EXPECT_NEAR(a.x, -1.5f, 1e-5f);

    // Parameters that are not numbers, or infinite, read a point of the curve.
    EXPECT_FLOAT_EQ(clamp.GetPoint(std::nanf("")).x, 0.0f);
    EXPECT_FLOAT_EQ(clamp.GetPoint(INFINITY).x, 3.0f);
    // Points 0 and 3 both have x = 0, so either one passes.
    EXPECT_FLOAT_EQ(wrap.GetPoint(INFINITY).x, 0.0f);

    PointCurve empty(POINTCURVE_EXTRAPOLATE);
    // a still holds x = -1.5 here, so the zero shows that an empty curve writes its output.
    empty.Evaluate(&a, 1.0f);
    EXPECT_FLOAT_EQ(a.x, 0.0f);
}

TEST(PointCurve, LengthFollowsThePoints)
{
    PointCurve c(POINTCURVE_CLAMP);
    c.SetPoints(kSquare, 4);
    // Three sides of 10; the side from point 3 back to point 0 is not counted.
    EXPECT_FLOAT_EQ(c.GetLength(), 30.0f);
    c.SetPoints(kLine, 4);
    EXPECT_FLOAT_EQ(c.GetLength(), 3.0f);

    bVector4 *owned = (bVector4 *)malloc(2 * sizeof(bVector4));
    owned[0] = bVector4(0, 0, 0, 0);
    owned[1] = bVector4(3, 4, 0, 0);
    c.AdoptPoints(owned, 2); // freed by the curve
    EXPECT_FLOAT_EQ(c.GetLength(), 5.0f);
}
