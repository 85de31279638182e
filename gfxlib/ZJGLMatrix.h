// The graphics library's small matrix services: 4 x 4 float matrices, row-major,
// for row vectors (p' = p M, translation in the fourth row), and their rotation
// as a quaternion {x, y, z, w}. The library's views and the pose transitions
// use them.
#pragma once

#include "base/bMatrix.h"
#include "base/bQuaternion.h"

#include <cstdint>

namespace ZJGL
{

// The head of the immediate batcher's record: a matrix and the five words that
// are cleared with it.
struct MatrixRecord
{
    bMatrix4 Matrix;
    uint32_t Words[5];
};

// The identity, and the five words cleared.
void MatrixIdentity(MatrixRecord *record);

void MatrixCopy(bMatrix4 *destination, const bMatrix4 *source);

// a = a x b (a and b may be the same matrix).
void MatrixMultiplyInPlace(bMatrix4 *a, const bMatrix4 *b);

// The rotation of a 3 x 3 block given as nine floats m00, m01, m02, m10 ... m22.
void MatrixToQuaternion(const float rotation[9], bQuaternion *quaternion);

// The upper-left 3 x 3 block as a quaternion, and the fourth row as the translation.
void MatrixToQuatTrans(const bMatrix4 *matrix, bQuaternion *quaternion, bVector4 *translation);

} // namespace ZJGL
