/*
 * Checks the 4x4 matrix product and transpose, including calls whose output is also an operand.
 * The entries are small whole numbers, which floats hold exactly, so results are compared without
 * tolerance.
 */
#include <gtest/gtest.h>

#include "base/D3DXMath.h"

namespace
{

bMatrix4 Numbered(float start)
{
    bMatrix4 m;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) m(r, c) = start + (float)(r * 4 + c);
    return m;
}

TEST(D3DXMath, ProductAppliesTheLeftMatrixFirstAndMayOverwriteAnOperand)
{
    bMatrix4 translate, scale;
    bIdentity(&translate);
    bIdentity(&scale);
    // Translation sits in row 3, so points are row vectors and the left matrix acts first: (0 + 5)
    // * 2 = 10 below.
    translate(3, 0) = 5.0f;
    scale(0, 0) = 2.0f;
    bMatrix4 out;
    EXPECT_EQ(D3DXMatrixMultiply(&out, &translate, &scale), &out);
    EXPECT_EQ(out(3, 0), 10.0f) << "translated, then scaled";
    D3DXMatrixMultiply(&out, &scale, &translate);
    EXPECT_EQ(out(3, 0), 5.0f);

    bMatrix4 a = Numbered(1.0f), b = Numbered(-3.0f), expected;
    D3DXMatrixMultiply(&expected, &a, &b);
    // Row 1 of a is 5, 6, 7, 8 and column 2 of b is -1, 3, 7, 11.
    EXPECT_EQ(expected(1, 2), 5.0f * -1.0f + 6.0f * 3.0f + 7.0f * 7.0f + 8.0f * 11.0f);
    D3DXMatrixMultiply(&a, &a, &b);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(a(r, c), expected(r, c));
}

TEST(D3DXMath, TransposeSwapsRowsAndColumnsInPlace)
{
    bMatrix4 m = Numbered(0.0f);
    EXPECT_EQ(D3DXMatrixTranspose(&m, &m), &m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(m(r, c), (float)(c * 4 + r));
}

} // namespace
