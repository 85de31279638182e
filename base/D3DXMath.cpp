/*
 * Forwards to the engine's matrix routines and returns out, so calls can be nested.
 */
#include "base/D3DXMath.h"

bMatrix4 *D3DXMatrixMultiply(bMatrix4 *out, const bMatrix4 *a, const bMatrix4 *b)
{
    bMatrix4Multiply(out, *a, *b);
    return out;
}

bMatrix4 *D3DXMatrixTranspose(bMatrix4 *out, const bMatrix4 *m)
{
    bTransposeMatrix(out, *m);
    return out;
}
