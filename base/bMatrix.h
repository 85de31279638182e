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
// Row i of a b: a(i,0) b.v0 + a(i,1) b.v1 + a(i,2) b.v2 + a(i,3) b.v3.
inline bFloat4 bRowTimes(const bVector4 &row, bFloat4 b0, bFloat4 b1, bFloat4 b2, bFloat4 b3)
{
    return bSplat(row.x) * b0 + bSplat(row.y) * b1 + bSplat(row.z) * b2 + bSplat(row.w) * b3;
}

// dst = a b (dst may be a or b).
inline void bMatrix4Multiply(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b)
{
    const bFloat4 b0 = bLoad4(b.v0), b1 = bLoad4(b.v1), b2 = bLoad4(b.v2), b3 = bLoad4(b.v3);
    const bFloat4 r0 = bRowTimes(a.v0, b0, b1, b2, b3);
    const bFloat4 r1 = bRowTimes(a.v1, b0, b1, b2, b3);
    const bFloat4 r2 = bRowTimes(a.v2, b0, b1, b2, b3);
    const bFloat4 r3 = bRowTimes(a.v3, b0, b1, b2, b3);
    bStore4(&dst->v0, r0);
    bStore4(&dst->v1, r1);
    bStore4(&dst->v2, r2);
    bStore4(&dst->v3, r3);
}
// dst = b a.
void bMulMatrix(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b);
// (p, 1) m: the point transformed with translation.
inline void bMulMatrixVector3(bVector3 *dst, const bMatrix4 &m, const bVector3 &p)
{
    const bFloat4 r = bSplat(p.x) * bLoad4(m.v0) + bSplat(p.y) * bLoad4(m.v1) + bSplat(p.z) * bLoad4(m.v2) +
                      bLoad4(m.v3);
    *dst = bVector3(r[0], r[1], r[2]);
}
// v m for four components.
void bMulMatrixVector4(bVector4 *dst, const bMatrix4 &m, const bVector4 &v);
// The direction transformed without translation.
inline void bMulMatrixDirection(bVector3 *dst, const bMatrix4 &m, const bVector3 &d)
{
    const bFloat4 r = bSplat(d.x) * bLoad4(m.v0) + bSplat(d.y) * bLoad4(m.v1) + bSplat(d.z) * bLoad4(m.v2);
    *dst = bVector3(r[0], r[1], r[2]);
}
void bTransposeMatrix(bMatrix4 *dst, const bMatrix4 &m);
// Inverse of an affine matrix.
void bInvertMatrix(bMatrix4 *dst, const bMatrix4 &m);
