// 4x4 float matrices, row-major. Points are row vectors multiplied from the left
// (p' = p M): rows 0-2 are the rotation axes and row 3 the translation with w = 1.
// The product A B applies A first, then B.
#pragma once

#include "base/bVector.h"

struct bMatrix4
{
    bVector4 v0, v1, v2, v3;

    bVector4 &Row(int i) { return (&v0)[i]; }
    const bVector4 &Row(int i) const { return (&v0)[i]; }
    float &operator()(int row, int column) { return (&v0)[row][column]; }
    float operator()(int row, int column) const { return (&v0)[row][column]; }
};

static_assert(sizeof(bMatrix4) == 64, "matrix layout");

// The transforms below are inline: the car physics calls them for every wheel
// of every sub-step.
inline void bIdentity(bMatrix4 *m)
{
    m->v0 = bVector4(1, 0, 0, 0);
    m->v1 = bVector4(0, 1, 0, 0);
    m->v2 = bVector4(0, 0, 1, 0);
    m->v3 = bVector4(0, 0, 0, 1);
}
inline void bCopyMatrix(bMatrix4 *dst, const bMatrix4 &src) { *dst = src; }
// Rows 0-2 of src and row 3 = (position, 1).
inline void bCopyMatrixRowsSetPosition(bMatrix4 *dst, const bMatrix4 &src, const bVector3 &position)
{
    dst->v0 = src.v0;
    dst->v1 = src.v1;
    dst->v2 = src.v2;
    dst->v3.Set(position, 1.0f);
}
// dst = a b (dst may be a or b).
inline void bMatrix4Multiply(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b)
{
    bMatrix4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    *dst = r;
}
// dst = b a.
void bMulMatrix(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b);
// (p, 1) m: the point transformed with translation.
inline void bMulMatrixVector3(bVector3 *dst, const bMatrix4 &m, const bVector3 &p)
{
    float x = p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0);
    float y = p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1);
    float z = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
    *dst = bVector3(x, y, z);
}
// v m for four components.
void bMulMatrixVector4(bVector4 *dst, const bMatrix4 &m, const bVector4 &v);
// The direction transformed without translation.
inline void bMulMatrixDirection(bVector3 *dst, const bMatrix4 &m, const bVector3 &d)
{
    float x = d.x * m(0, 0) + d.y * m(1, 0) + d.z * m(2, 0);
    float y = d.x * m(0, 1) + d.y * m(1, 1) + d.z * m(2, 1);
    float z = d.x * m(0, 2) + d.y * m(1, 2) + d.z * m(2, 2);
    *dst = bVector3(x, y, z);
}
void bTransposeMatrix(bMatrix4 *dst, const bMatrix4 &m);
// Inverse of an affine matrix.
void bInvertMatrix(bMatrix4 *dst, const bMatrix4 &m);
