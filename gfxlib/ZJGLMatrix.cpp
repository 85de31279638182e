/*
 * Matrix helpers that reset, copy and multiply 4x4 matrices and split one into a rotation
 * quaternion and a translation. MatrixToQuatTrans picks out the 3x3 rotation and hands it to
 * MatrixToQuaternion, which expects a pure rotation without scale.
 */
#include "gfxlib/ZJGLMatrix.h"

#include <cmath>
#include <cstring>

namespace ZJGL
{

void MatrixIdentity(MatrixRecord *record)
{
    bIdentity(&record->Matrix);
    std::memset(record->Words, 0, sizeof(record->Words));
}

void MatrixCopy(bMatrix4 *destination, const bMatrix4 *source)
{
    std::memcpy(destination, source, sizeof(bMatrix4));
}

void MatrixMultiplyInPlace(bMatrix4 *a, const bMatrix4 *b)
{
    // The product is built apart and copied afterwards, so no element of a is overwritten while it
    // is still being read, even when b is the same matrix.
    bMatrix4 product;
    bMatrix4Multiply(&product, *a, *b);
    MatrixCopy(a, &product);
}

// Picks the largest of w, z, y, x to take the square root of, so that the
// division stays well away from zero; the other three come from sums and
// differences of the off-diagonal pairs.
void MatrixToQuaternion(const float r[9], bQuaternion *q)
{
    const float m00 = r[0], m01 = r[1], m02 = r[2];
    const float m10 = r[3], m11 = r[4], m12 = r[5];
    const float m20 = r[6], m21 = r[7], m22 = r[8];
    const float trace = m00 + m11 + m22;
    // A positive trace makes s greater than 1, so this division needs no zero test. The identity
    // has trace 3: s is 2, w is 1 and the rest are 0.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        q->w = s / 2.0f;
        q->x = f * (m12 - m21);
        q->y = f * (m20 - m02);
        q->z = f * (m01 - m10);
        return;
    }
    const float larger = m11 > m00 ? m11 : m00;
    // For a half turn about z the diagonal is -1, -1, 1: s is the root of 1 + 2 + 1, which is 2,
    // so z is 1 and the others are 0.
    if (m22 > larger)
    {
        const float s = std::sqrt(m22 - (m11 + m00) + 1.0f);
        const float f = s != 0.0f ? 0.5f / s : 0.0f;
        q->z = s / 2.0f;
        q->w = f * (m01 - m10);
        q->x = f * (m20 + m02);
        q->y = f * (m21 + m12);
    }
    else if (m11 > m00)
    {
        const float s = std::sqrt(m11 - (m22 + m00) + 1.0f);
        const float f = s != 0.0f ? 0.5f / s : 0.0f;
        q->y = s / 2.0f;
        q->w = f * (m20 - m02);
        q->z = f * (m21 + m12);
        q->x = f * (m10 + m01);
    }
    else
    {
        const float s = std::sqrt(m00 - (m11 + m22) + 1.0f);
        const float f = s != 0.0f ? 0.5f / s : 0.0f;
        q->x = s / 2.0f;
        q->w = f * (m12 - m21);
        q->y = f * (m10 + m01);
        q->z = f * (m20 + m02);
    }
}

void MatrixToQuatTrans(const bMatrix4 *matrix, bQuaternion *quaternion, bVector4 *translation)
{
    // Taken row by row, leaving out the fourth column; the translation is the fourth row.
    const float rotation[9] = {(*matrix)(0, 0), (*matrix)(0, 1), (*matrix)(0, 2), (*matrix)(1, 0), (*matrix)(1, 1),
                               (*matrix)(1, 2), (*matrix)(2, 0), (*matrix)(2, 1), (*matrix)(2, 2)};
    MatrixToQuaternion(rotation, quaternion);
    *translation = matrix->v3;
}

} // namespace ZJGL
