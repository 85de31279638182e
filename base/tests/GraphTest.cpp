/*
 * Checks piecewise linear graphs, evenly spaced lookup tables and the small interpolation helpers.
 * The cases concentrate on the edges: inputs outside the range, repeated x values, empty or
 * single-point graphs, NaN and a vertical line.
 */
#include "base/Graph.h"
#include "base/Interpolate.h"
#include "base/LookupTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Graph, InterpolatesAndHoldsEnds)
{
    // The two points at x = 1 make a jump: 0.5 reads the rising segment, while 2 lies half way
    // from 20 down to 0.
    static const GraphPoint points[] = {{0.0f, 0.0f}, {1.0f, 10.0f}, {1.0f, 20.0f}, {3.0f, 0.0f}};
    Graph g(points, 4);
    EXPECT_FLOAT_EQ(g.GetValue(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(g.GetValue(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(g.GetValue(2.0f), 10.0f);
    EXPECT_FLOAT_EQ(g.GetValue(9.0f), 0.0f);

    // Two points at the same x: x falling between them gives their mean.
    static const GraphPoint twin[] = {{0.0f, 0.0f}, {1.0f, 10.0f}, {1.0000001f, 20.0f}, {2.0f, 20.0f}};
    Graph g2(twin, 4);
    EXPECT_FLOAT_EQ(g2.GetValue(1.0f), 15.0f);

    Graph one(points, 1);
    EXPECT_FLOAT_EQ(one.GetValue(7.0f), 0.0f);
    EXPECT_FLOAT_EQ(Graph().GetValue(1.0f), 0.0f);
}

TEST(Graph, CurveValueOrZeroOutside)
{
    static const GraphPoint points[] = {{1.0f, 4.0f}, {2.0f, 8.0f}};
    Graph g(points, 2);
    EXPECT_FLOAT_EQ(GetCurveValueOrZero(&g, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(GetCurveValueOrZero(&g, 1.5f), 6.0f);
    EXPECT_FLOAT_EQ(GetCurveValueOrZero(&g, 2.5f), 0.0f);
}

TEST(LookupTable, GetValueAndFindX)
{
    static const float values[] = {10.0f, 20.0f, 40.0f, 80.0f};
    // Four entries span 100 to 400, so the scale is 3 / 300 = 0.01 entries per unit, and x = 150
    // gives index 0.5.
    LookupTable t = {4, 100.0f, 400.0f, 0.01f, values};
    EXPECT_FLOAT_EQ(t.GetValue(50.0f), 10.0f);   // below the minimum
    EXPECT_FLOAT_EQ(t.GetValue(150.0f), 15.0f);
    EXPECT_FLOAT_EQ(t.GetValue(300.0f), 40.0f);
    EXPECT_FLOAT_EQ(t.GetValue(400.0f), 80.0f);  // at the last entry
    EXPECT_FLOAT_EQ(t.GetValue(1e30f), 80.0f);   // far beyond
    EXPECT_FLOAT_EQ(t.GetValue(std::nanf("")), 10.0f);

    EXPECT_FLOAT_EQ(t.FindX(10.0f), 100.0f);
    // 30 lies half way between the entries at 200 and 300.
    EXPECT_FLOAT_EQ(t.FindX(30.0f), 250.0f);
    EXPECT_FLOAT_EQ(t.FindX(40.0f), 300.0f);
    EXPECT_FLOAT_EQ(t.FindX(500.0f), 400.0f);    // never reached
}

TEST(Interpolate, LerpAndLine)
{
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, out[4];
    // The weight belongs to the first operand: 0.25 * 1 + 0.75 * 5 = 4.
    Lerp4(out, a, b, 0.25f);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    EXPECT_FLOAT_EQ(out[3], 7.0f);
    float f;
    LerpFloat(&f, 1.0f, 5.0f, 0.25f);
    EXPECT_FLOAT_EQ(f, 4.0f);

    Line l;
    l.Fit(1.0f, 3.0f, 3.0f, 7.0f);
    EXPECT_FLOAT_EQ(l.Slope, 2.0f);
    EXPECT_FLOAT_EQ(l.GetValue(10.0f), 21.0f);
    l.Fit(2.0f, 5.0f, 2.0f, 9.0f); // vertical: a flat line instead of infinities
    EXPECT_FLOAT_EQ(l.GetValue(0.0f), 5.0f);
}
