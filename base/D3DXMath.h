// The two matrix functions of the D3DX utility library that the renderer and
// the graphics library call, on the engine's row-vector matrices (bMatrix4,
// the same 16 floats as the render device's RenderMatrix).
#pragma once

#include "base/bMatrix.h"

// out = a b (a applied first), each element summed in D3DX's order; out may
// be a or b. Returns out.
bMatrix4 *D3DXMatrixMultiply(bMatrix4 *out, const bMatrix4 *a, const bMatrix4 *b);
// out = the transpose of m; out may be m. Returns out.
bMatrix4 *D3DXMatrixTranspose(bMatrix4 *out, const bMatrix4 *m);
