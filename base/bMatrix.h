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

void bIdentity(bMatrix4 *m);
inline void bCopyMatrix(bMatrix4 *dst, const bMatrix4 &src) { *dst = src; }
// Rows 0-2 of src and row 3 = (position, 1).
void bCopyMatrixRowsSetPosition(bMatrix4 *dst, const bMatrix4 &src, const bVector3 &position);
// dst = a b (dst may be a or b).
void bMatrix4Multiply(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b);
// dst = b a.
void bMulMatrix(bMatrix4 *dst, const bMatrix4 &a, const bMatrix4 &b);
// (p, 1) m: the point transformed with translation.
void bMulMatrixVector3(bVector3 *dst, const bMatrix4 &m, const bVector3 &p);
// v m for four components.
void bMulMatrixVector4(bVector4 *dst, const bMatrix4 &m, const bVector4 &v);
// The direction transformed without translation.
void bMulMatrixDirection(bVector3 *dst, const bMatrix4 &m, const bVector3 &d);
void bTransposeMatrix(bMatrix4 *dst, const bMatrix4 &m);
// Inverse of an affine matrix.
void bInvertMatrix(bMatrix4 *dst, const bMatrix4 &m);
