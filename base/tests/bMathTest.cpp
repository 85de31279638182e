/*
 * Covers scalar helpers, floor, vectors, 4x4 matrices, quaternions and bounding boxes. Matrices
 * act on row vectors: a point is multiplied from the left, the translation lies in the last row,
 * and in a product the left factor applies first. Most checks allow a small tolerance, but floor
 * and the matrix products are compared bit by bit with reference results. For those, regrouping a
 * sum or fusing a multiply and add is a failure even if the value is closer to the true one.
 */
#include "base/bBoundingBox.h"
#include "base/bMath.h"
#include "base/bFloor.h"
#include "base/bMatrix.h"
#include "base/bQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A tolerance of 0 demands equal values, though 0 and -0 still pass; the bitwise tests further
// down are stricter.
void ExpectMatrixNear(const bMatrix4 &a, const bMatrix4 &b, float tolerance)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(a(i, j), b(i, j), tolerance) << i << "," << j;
}

// A rotation about z by the quarter turn followed by a translation.
bMatrix4 RotateZAndMove(float tx, float ty, float tz)
{
    bMatrix4 m;
    // Each of the first three rows is the image of an axis: x goes to y, y to -x, and z stays.
    m.v0 = bVector4(0, 1, 0, 0);
    m.v1 = bVector4(-1, 0, 0, 0);
    m.v2 = bVector4(0, 0, 1, 0);
    m.v3 = bVector4(tx, ty, tz, 1);
    return m;
}

TEST(bMath, Scalars)
{
    EXPECT_EQ(bIntMod(-4, 4), 0);
    // The result lies in 0 up to the modulus's magnitude, so -5 mod 4 is 3, where the % operator
    // gives -1. A negative modulus counts by its magnitude.
    EXPECT_EQ(bIntMod(-5, 4), 3);
    EXPECT_EQ(bIntMod(5, -4), 1);
    EXPECT_EQ(bIntMod(7, 0), 0) << "no division fault";
    // The magnitude 2^31 does not fit in an int, yet the result must still be -1 + 2^31 =
    // 0x7FFFFFFF.
    EXPECT_EQ(bIntMod(-1, (int)0x80000000), 0x7FFFFFFF);
    EXPECT_FLOAT_EQ(bFMod(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(bFMod(7.0f, -3.0f), 1.0f);
    EXPECT_FLOAT_EQ(bClamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(bRemapClamped(15.0f, 0.0f, 10.0f, 100.0f, 200.0f), 200.0f);
    EXPECT_FLOAT_EQ(bRemapClamped(2.5f, 0.0f, 10.0f, 100.0f, 200.0f), 125.0f);
    // The input range may run downwards: (2.5 - 10) / (0 - 10) = 0.75, which gives 175.
    EXPECT_FLOAT_EQ(bRemapClamped(2.5f, 10.0f, 0.0f, 100.0f, 200.0f), 175.0f);
    EXPECT_FLOAT_EQ(bRemapClamped(7.0f, 3.0f, 3.0f, 100.0f, 200.0f), 100.0f) << "an empty input range";
    EXPECT_TRUE(bFloatEqualWithin(1.0f, 1.05f, 0.1f));
}

TEST(bMath, RemapClampedTakesTheRangeFirstAndHoldsItsEnds)
{
    struct Case
    {
        float X0, X1, Y0, Y1, X, Expected;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 5.0f, 7.0f, 0.0f, 5.0f},    // exactly x0
        {0.0f, 10.0f, 5.0f, 7.0f, 10.0f, 7.0f},   // exactly x1
        {0.0f, 10.0f, 5.0f, 7.0f, -3.0f, 5.0f},   // below
        {0.0f, 10.0f, 5.0f, 7.0f, 12.0f, 7.0f},   // above
        {0.0f, 10.0f, 5.0f, 7.0f, 2.5f, 5.5f},    // between
        {2.0f, 4.0f, 10.0f, -10.0f, 3.5f, -5.0f}, // a falling output
        {3.0f, 3.0f, 1.0f, 9.0f, 3.0f, 1.0f},     // an empty range: x at x0 gives y0, no division
        {3.0f, 3.0f, 1.0f, 9.0f, 4.0f, 9.0f},
    };
    // RemapClamped takes x last, whereas bRemapClamped takes it first. They also differ on an
    // empty range: for x above it, this one gives the upper output, 9 in the last case, while
    // bRemapClamped gives the lower one.
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(RemapClamped(c.X0, c.X1, c.Y0, c.Y1, c.X), c.Expected) << c.X0 << ".." << c.X1 << " at " << c.X;
}

// The inline floor against the library's, to the bit: signed zeros, fractions
// on both sides of zero, whole numbers, the edge of the exact float integers,
// the extremes, the infinities and NaN.
TEST(bMath, FloorMatchesTheLibraryToTheBit)
{
    const float cases[] = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.75f, -2.75f, -1e-30f, 1e-30f, 1e-45f, -1e-45f,
                           8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, -8388609.0f, 16777217.0f,
                           -1073741824.5f, 3.0e38f, -3.0e38f, INFINITY, -INFINITY, NAN, -NAN, 0.99999994f,
                           -0.99999994f, 123456.789f, -123456.789f};
    for (float x : cases)
    {
        const float a = bFloor(x), b = std::floor(x);
        // Comparing bits tells -0 from 0 and lets a NaN equal itself, which == would not do.
        uint32_t ua, ub;
        std::memcpy(&ua, &a, 4);
        std::memcpy(&ub, &b, 4);
        EXPECT_EQ(ua, ub) << x;
    }
}

TEST(bMath, Vectors)
{
    bVector3 v;
    // A zero vector has no direction, so the x axis stands in for it. bScaleToLength keeps the
    // wanted length and gives (5, 0, 0), but bScaleToLength2D gives (1, 0) whatever the length.
    bNormalize(&v, bVector3(0, 0, 0));
    EXPECT_EQ(v, bVector3(1, 0, 0));
    bScaleToLength(&v, bVector3(0, 0, 0), 5);
    EXPECT_EQ(v, bVector3(5, 0, 0));
    bScaleToLength(&v, bVector3(0, 3, 4), 10);
    EXPECT_TRUE(bEqualWithin(v, bVector3(0, 6, 8), 1e-5f));
    bVector2 v2;
    bScaleToLength2D(&v2, bVector2(0, 0), 5);
    EXPECT_EQ(v2, bVector2(1, 0));
    EXPECT_EQ(bVector2(0, 0).Normalize(), bVector2(1, 0));
    bVector3 a(1, 2, 3);
    // The operands must be read before the result is stored. If x were overwritten with -3 first,
    // y would come out as 3*4 + 3*6 = 30 instead of 6.
    bCross(&a, a, bVector3(4, 5, 6)); // destination is an operand
    EXPECT_EQ(a, bVector3(-3, 6, -3));
    // The z values 9 and -9 are ignored, leaving the 3-4-5 triangle.
    EXPECT_FLOAT_EQ(bDistBetween2D(bVector3(0, 0, 9), bVector3(3, 4, -9)), 5.0f);
    bVector4 w(0, 0, 0, 0);
    w.w = 7;
    // Only x, y and z count towards the length. They are zero here and stay zero, unlike
    // bNormalize, which falls back to the x axis.
    bNormalize4(&w, bVector4(0, 0, 0, 2));
    EXPECT_EQ(w, bVector4(0, 0, 0, 7)) << "the fourth component is not written";
    bScaleAdd(&a, bVector3(1, 1, 1), bVector3(1, 2, 3), 2);
    EXPECT_EQ(a, bVector3(3, 5, 7));
}

TEST(bMath, RowVectorMatrices)
{
    bMatrix4 m = RotateZAndMove(10, 20, 30);
    bVector3 p;
    // The point (1, 0, 0) picks row v0 and adds v3: (0, 1, 0) + (10, 20, 30) = (10, 21, 30).
    bMulMatrixVector3(&p, m, bVector3(1, 0, 0));
    EXPECT_TRUE(bEqualWithin(p, bVector3(10, 21, 30), 1e-6f)) << "x axis turns to y, then moves";

    // A B applies A first: rotate-and-move then the second move.
    bMatrix4 move;
    bIdentity(&move);
    move.v3 = bVector4(1, 1, 1, 1);
    bMatrix4 ab, same = m;
    bMatrix4Multiply(&ab, m, move);
    // The destination is also the left factor, so the product must not read elements it has
    // already replaced.
    bMatrix4Multiply(&same, same, move);
    ExpectMatrixNear(same, ab, 0);
    bMulMatrixVector3(&p, ab, bVector3(1, 0, 0));
    EXPECT_TRUE(bEqualWithin(p, bVector3(11, 22, 31), 1e-6f));
    bMatrix4 ba;
    // bMulMatrix takes its factors in the opposite order to bMatrix4Multiply: passing move, m
    // gives the product m times move.
    bMulMatrix(&ba, move, m);
    ExpectMatrixNear(ba, ab, 0);

    bMatrix4 inverse, product, identity;
    bInvertMatrix(&inverse, m);
    bMatrix4Multiply(&product, m, inverse);
    bIdentity(&identity);
    ExpectMatrixNear(product, identity, 1e-5f);

    bMatrix4 t;
    bTransposeMatrix(&t, m);
    // Transposing carries the translation from the last row into the last column.
    EXPECT_EQ(t(0, 3), 10.0f);
    bVector4 v4;
    bMulMatrixVector4(&v4, m, bVector4(1, 0, 0, 0));
    EXPECT_EQ(v4, bVector4(0, 1, 0, 0)) << "a direction ignores the translation";
    bCopyMatrixRowsSetPosition(&t, m, bVector3(4, 5, 6));
    EXPECT_EQ(t.v3, bVector4(4, 5, 6, 1));
}

// The products as their sums are written out, one element at a time, left to
// right: the world step's bits depend on this exact order.
float ScalarRowTimesColumn(const float row[4], const bMatrix4 &b, int j)
{
    return row[0] * b(0, j) + row[1] * b(1, j) + row[2] * b(2, j) + row[3] * b(3, j);
}

// Equal bits are a stronger demand than equal floats, because 0 and -0 differ here.
uint32_t Bits(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, 4);
    return u;
}

// Values whose sums round differently when regrouped or fused: magnitudes far
// apart, signed zeros, subnormals and near-cancelling pairs.
bMatrix4 MixedMatrix(uint32_t *seed)
{
    static const float kSpecial[] = {0.0f, -0.0f, 1e-40f, -3e-39f, 1.0f, -1.0f, 16777216.0f, 1e-8f, 0.1f, 3e30f};
    bMatrix4 m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            *seed = *seed * 1664525u + 1013904223u;
            // The lowest bits of such a generator repeat after short cycles, so they are dropped.
            // Multiples of 5 pick a special value; the rest give a signed 16-bit mantissa scaled
            // by 2^-30 to 2^9.
            const uint32_t r = *seed >> 8;
            if (r % 5 == 0)
                m(i, j) = kSpecial[(r / 5) % 10];
            else
                m(i, j) = ((float)(r & 0xFFFF) - 32768.0f) * std::ldexp(1.0f, (int)((r >> 16) % 40) - 30);
        }
    return m;
}

TEST(bMath, MatrixProductsKeepTheBitsOfTheirWrittenOutSums)
{
    // With a fixed start each run sees the same matrices, so the round number in a failure message
    // is enough to reproduce it.
    uint32_t seed = 12345u;
    for (int n = 0; n < 500; n++)
    {
        const bMatrix4 a = MixedMatrix(&seed), b = MixedMatrix(&seed);
        bMatrix4 ab;
        bMatrix4Multiply(&ab, a, b);
        for (int i = 0; i < 4; i++)
        {
            const float row[4] = {a(i, 0), a(i, 1), a(i, 2), a(i, 3)};
            for (int j = 0; j < 4; j++)
                ASSERT_EQ(Bits(ab(i, j)), Bits(ScalarRowTimesColumn(row, b, j))) << n << ": " << i << "," << j;
        }
        // The diagonal of a simply supplies three mixed values for a point.
        const bVector3 p(a(0, 0), a(1, 1), a(2, 2));
        const float point[4] = {p.x, p.y, p.z, 1.0f};
        const float direction[4] = {p.x, p.y, p.z, 0.0f};
        bVector3 moved, turned;
        bMulMatrixVector3(&moved, b, p);
        bMulMatrixDirection(&turned, b, p);
        bVector4 v4;
        bMulMatrixVector4(&v4, b, bVector4(a(3, 0), a(3, 1), a(3, 2), a(3, 3)));
        const float row3[4] = {a(3, 0), a(3, 1), a(3, 2), a(3, 3)};
        for (int j = 0; j < 3; j++)
        {
            // The point adds the translation row last, the direction has none.
            const float movedScalar = point[0] * b(0, j) + point[1] * b(1, j) + point[2] * b(2, j) + b(3, j);
            // The translation term is left out and not added as zero times the row: -0 + 0 is 0,
            // so even adding a zero could change the bits.
            const float turnedScalar = direction[0] * b(0, j) + direction[1] * b(1, j) + direction[2] * b(2, j);
            ASSERT_EQ(Bits(moved[j]), Bits(movedScalar)) << n << ": " << j;
            ASSERT_EQ(Bits(turned[j]), Bits(turnedScalar)) << n << ": " << j;
        }
        for (int j = 0; j < 4; j++)
            ASSERT_EQ(Bits(v4[j]), Bits(ScalarRowTimesColumn(row3, b, j))) << n << ": " << j;
    }
}

TEST(bMath, Quaternions)
{
    // A quarter turn about z.
    float h = std::sqrt(0.5f);
    // A rotation by an angle stores the sine of half of it along the axis and the cosine of half
    // in w. For 90 degrees both are sqrt(0.5).
    bQuaternion q(0, 0, h, h);
    bMatrix4 m;
    q.GetMatrix(&m);
    ExpectMatrixNear(m, RotateZAndMove(0, 0, 0), 1e-6f);
    bQuaternion back;
    bMatrixToQuaternion(&back, m);
    EXPECT_NEAR(back.z, h, 1e-6f);
    EXPECT_NEAR(back.w, h, 1e-6f);

    // Trace below zero: a half turn about x.
    bMatrix4 half;
    bQuaternion(1, 0, 0, 0).GetMatrix(&half);
    // The rotation's diagonal is 1, -1, -1 and w is 0, so x cannot be recovered by dividing by w;
    // the conversion needs another way for this case.
    bMatrixToQuaternion(&back, half);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.w, 0.0f, 1e-6f);

    bQuaternion qq;
    // Two quarter turns make a half turn: z = 2*h*h = 1 and w = h*h - h*h = 0.
    q.Multiply(&qq, q);
    EXPECT_NEAR(qq.z, 1.0f, 1e-6f);
    EXPECT_NEAR(qq.w, 0.0f, 1e-6f);

    bQuaternion identity(0, 0, 0, 1), mid;
    // Halfway between no turn and a half turn lies the quarter turn, so z and w both equal h
    // again.
    identity.Slerp(&mid, qq, 0.5f);
    EXPECT_NEAR(mid.z, h, 2e-3f);
    EXPECT_NEAR(mid.w, h, 2e-3f);
    // The shorter arc: -q is the same rotation as q.
    identity.Slerp(&mid, q * -1.0f, 1.0f);
    // Either sign of the quaternion is acceptable. The absolute value and the product z*w are the
    // same for q and -q, so they check the rotation without fixing the sign.
    EXPECT_NEAR(std::fabs(mid.z), h, 2e-3f);
    EXPECT_NEAR(mid.z * mid.w, 0.5f, 2e-3f);
}

TEST(bMath, BoundingBoxes)
{
    bVector3 min, max;
    // The empty box starts with its minimum at the largest float, so the first point added becomes
    // both corners.
    bInitBoundingBox(&min, &max);
    EXPECT_EQ(min.x, 3.4028235e38f);
    bExpandBoundingBox(&min, &max, bVector3(1, 2, 3));
    EXPECT_EQ(min, max);
    // The unit sphere spans -1 to 1 on each axis. It lowers the minimum but leaves the maximum,
    // which is already at least 1 on each axis.
    bExpandBoundingBoxSphere(&min, &max, bVector3(0, 0, 0), 1);
    EXPECT_EQ(min, bVector3(-1, -1, -1));
    EXPECT_EQ(max, bVector3(1, 2, 3));
    EXPECT_TRUE(bBoundingBoxIsInside(min, max, bVector3(1, 2, 3), 0));
    EXPECT_FALSE(bBoundingBoxIsInside(min, max, bVector3(1.5f, 0, 0), 0.25f));

    bVector2 a0(0, 0), a1(1, 1), b0(1, 0), b1(2, 1);
    EXPECT_FALSE(bBoundingBoxesOverlap2D(a0, a1, b0, b1)) << "sharing an edge is no overlap";
    EXPECT_TRUE(bBoundingBoxesOverlap2D(a0, a1, bVector2(0.5f, 0.5f), b1));
    // Containment accepts shared borders, unlike overlap: a box contains itself.
    EXPECT_TRUE(bBoundingBoxContains2D(a0, a1, a0, a1));
    EXPECT_FALSE(bBoundingBoxContains2D(a0, a1, a0, b1));
    EXPECT_FALSE(bBoundingBoxesOverlap(bVector3(0, 0, 0), bVector3(1, 1, 1), bVector3(1, 0, 0), bVector3(2, 1, 1)));

    const bVector2 square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(bIsPointInPolygon(bVector2(2, 2), square, 4));
    EXPECT_FALSE(bIsPointInPolygon(bVector2(5, 2), square, 4));
    // A square with a cut from the top down to (2, 1). The count of 5 leaves out the repeated
    // first point. The point (2, 3) lies in the cut, while (1, 1) is below its edge, which passes
    // y = 2.5 at x = 1.
    const bVector2 notch[6] = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}};
    EXPECT_FALSE(bIsPointInPolygon(bVector2(2, 3), notch, 5));
    EXPECT_TRUE(bIsPointInPolygon(bVector2(1, 1), notch, 5));
}

} // namespace
