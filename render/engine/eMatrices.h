#pragma once
// The renderer's matrix builders. Matrices are 4 x 4 floats used with row
// vectors (a point is a row multiplied on the left), so a product A x B
// applies A first and the translation sits in the fourth row. Angles are
// 16-bit (65536 a turn).
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

// Rotation by the angle about a unit axis; no translation.
void eMatrixRotateAxis(bMatrix4 *out, const bVector3 &axis, uint16_t angle);
// The view matrix of an eye looking at a target: f = normalize(target - eye),
// x = normalize(f x up), y = normalize(f x x); the columns of the 3 x 3 part
// are x, y and f, and the translation row is -(eye . x), -(eye . y), -(eye . f).
void eCreateLookAtMatrix(bMatrix4 *out, const bVector3 &eye, const bVector3 &target, const bVector3 &up);
// Rows (cos, sin, 0, 0), (-sin, cos, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
void eBuildRotationZ(bMatrix4 *out, uint16_t angle);
// out = in x R(angle) about X, Y or Z (out may be in).
void eRotateX(bMatrix4 *out, const bMatrix4 &in, uint16_t angle);
void eRotateY(bMatrix4 *out, const bMatrix4 &in, uint16_t angle);
void eRotateZ(bMatrix4 *out, const bMatrix4 &in, uint16_t angle);
// out = in x T(v); the identity with the translation row v.
void eTranslate(bMatrix4 *out, const bMatrix4 &in, const bVector3 &v);
void eBuildTranslation(bMatrix4 *out, const bVector3 &v);
void eTransposeMatrix(bMatrix4 *out, const bMatrix4 &in);
// The transpose with the fourth row and column (and the corner) zeroed.
void eTranspose3x3(bMatrix4 *out, const bMatrix4 &in);
// T(-translation) x the transposed 3 x 3 part: the inverse of a rotation with
// a translation (not of a matrix that scales).
void eInvertRigidTransform(bMatrix4 *out, const bMatrix4 &in);
// Row 0 = normalize(first), row 2 = normalize(row 0 x second), row 1 =
// row 2 x row 0; no translation, corner 1.
void eMatrixFromAxes(bMatrix4 *out, const bVector3 &first, const bVector3 &second);
// Replaces min and max by the axis-aligned box that bounds the box
// transformed by the matrix.
void eTransformBox(const bMatrix4 &m, bVector3 *min, bVector3 *max);

// The one identity matrix: the world matrix of screen-space and particle draws.
extern const bMatrix4 eIdentityMatrix;
