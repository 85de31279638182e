// The library's matrix services: the identity record, the product in place
// (also of a matrix with itself) and the rotation of a matrix as a quaternion.
#include "gfxlib/ZJGLMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// Fills the matrix row by row: element i goes to row i / 4, column i % 4. Elements 12 to 14
// therefore land in row 3, which holds the translation.
bMatrix4 Rows(const float (&m)[16])
{
    bMatrix4 r;
    for (int i = 0; i < 16; i++)
        r(i / 4, i % 4) = m[i];
    return r;
}

// Compares the components with their signs. q and -q are the same rotation, but only the sign
// expected here passes.
void ExpectQuaternion(const bQuaternion &q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}

TEST(ZJGLMatrixTest, TheIdentityRecordGivesNoRotationAndNoTranslation)
{
    ZJGL::MatrixRecord record;
    // The record starts as 0xCD bytes, so the zero words and the identity matrix checked below
    // must have been written by MatrixIdentity.
    std::memset(&record, 0xCD, sizeof(record));
    ZJGL::MatrixIdentity(&record);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(record.Words[i], 0u);
    bQuaternion q;
    bVector4 t;
    ZJGL::MatrixToQuatTrans(&record.Matrix, &q, &t);
    ExpectQuaternion(q, 0, 0, 0, 1);
    EXPECT_EQ(t, bVector4(0, 0, 0, 1));
}

// In a half turn the diagonal sums to -1, so w is 0 and can't serve as the divisor for x, y and z.
// The conversion has to start from the axis with the largest diagonal element instead, and each
// case makes a different axis the largest.
TEST(ZJGLMatrixTest, HalfTurnsTakeTheBranchOfTheLargestDiagonal)
{
    struct Case
    {
        float Diagonal[3];
        bQuaternion Expected;
    } cases[] = {
        {{-1, -1, 1}, {0, 0, 1, 0}}, // about z
        {{-1, 1, -1}, {0, 1, 0, 0}}, // about y
        {{1, -1, -1}, {1, 0, 0, 0}}, // about x
    };
    for (const Case &c : cases)
    {
        const float m[9] = {c.Diagonal[0], 0, 0, 0, c.Diagonal[1], 0, 0, 0, c.Diagonal[2]};
        bQuaternion q;
        ZJGL::MatrixToQuaternion(m, &q);
        ExpectQuaternion(q, c.Expected.x, c.Expected.y, c.Expected.z, c.Expected.w);
    }
}

TEST(ZJGLMatrixTest, AQuarterTurnAboutZAndItsTranslationComeBack)
{
    // Row vectors: x (1, 0, 0) turns to y (0, 1, 0), so row 0 is (0, 1, 0).
    const bMatrix4 m = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    bQuaternion q;
    bVector4 t;
    ZJGL::MatrixToQuatTrans(&m, &q, &t);
    // A quaternion holds half the angle: for 90 degrees both sin 45 and cos 45 are sqrt(0.5).
    const float h = std::sqrt(0.5f);
    ExpectQuaternion(q, 0, 0, h, h);
    EXPECT_EQ(t, bVector4(5, 6, 7, 1));
}

TEST(ZJGLMatrixTest, MultiplyInPlaceFormsTheProductEvenOfAMatrixWithItself)
{
    const bMatrix4 a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const bMatrix4 b = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    // The expected products are formed from a and b, which stay unchanged, into separate arrays.
    float expectedAA[16], expectedAB[16];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
        {
            float aa = 0, ab = 0;
            for (int k = 0; k < 4; k++)
            {
                aa += a(i, k) * a(k, j);
                ab += a(i, k) * b(k, j);
            }
            expectedAA[i * 4 + j] = aa;
            expectedAB[i * 4 + j] = ab;
        }
    bMatrix4 square = a;
    // Target and factor are the same matrix here. Element (0, 0) becomes 90; if it were stored
    // before the rest of the row was formed, (0, 1) would come out as 278 instead of 100.
    ZJGL::MatrixMultiplyInPlace(&square, &square);
    bMatrix4 product = a;
    ZJGL::MatrixMultiplyInPlace(&product, &b);
    for (int i = 0; i < 16; i++)
    {
        EXPECT_FLOAT_EQ(square(i / 4, i % 4), expectedAA[i]) << i;
        EXPECT_FLOAT_EQ(product(i / 4, i % 4), expectedAB[i]) << i;
    }
    bMatrix4 copy;
    ZJGL::MatrixCopy(&copy, &product);
    EXPECT_EQ(std::memcmp(&copy, &product, sizeof(copy)), 0);
}

} // namespace
