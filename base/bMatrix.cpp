/*
 * Computes matrix products, transforms, transposes and affine inverses for row vectors, each
 * finishing its result before writing dst, so dst may also be an input.
 */
#include "base/bMatrix.h"

void bMulMatrix(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b)
{
    // The operands swap places, so b is applied to a row vector first and a second.
    bMatrix4Multiply(dst, b, a);
}

void bMulMatrixVector4(bVector4 *dst, const bMatrix4 &m, const bVector4 &v)
{
    bStore4(dst, bRowTimes(v, bLoad4(m.v0), bLoad4(m.v1), bLoad4(m.v2), bLoad4(m.v3)));
}

void bTransposeMatrix(bMatrix4 *dst, const bMatrix4 &m)
{
    bMatrix4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r(i, j) = m(j, i);
    *dst = r;
}

// Inverts the rotation part by cofactors over the determinant and moves the
// translation back through it. A singular matrix gives the identity.
void bInvertMatrix(bMatrix4 *dst, const bMatrix4 &m)
{
    float c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    float c01 = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    float c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    float det = m(0, 0) * c00 + m(0, 1) * c01 + m(0, 2) * c02;
    if (det == 0)
    {
        bIdentity(dst);
        return;
    }
    float s = 1.0f / det;
    bMatrix4 r;
    r(0, 0) = c00 * s;
    r(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * s;
    r(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * s;
    r(1, 0) = c01 * s;
    r(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * s;
    r(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * s;
    r(2, 0) = c02 * s;
    r(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * s;
    r(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * s;
    for (int j = 0; j < 3; j++)
    {
        // The inverse translation is -t times the inverted 3x3, so rows 0-2 of r must be finished
        // first; a pure translation of (5, 0, 0) becomes (-5, 0, 0).
        r(3, j) = -(m(3, 0) * r(0, j) + m(3, 1) * r(1, j) + m(3, 2) * r(2, j));
        r(j, 3) = 0;
    }
    r(3, 3) = 1;
    *dst = r;
}
