// The floor of a float without the library call.
#pragma once

#include "base/bMath.h"

// The floor of x, to the bit what std::floor gives (-0 stays -0, NaN, the
// infinities and whole numbers come back unchanged), without the library call
// that the physics would make for every wheel of every sub-step.
inline float bFloor(float x)
{
    if (!(bAbs(x) < 8388608.0f) || x == 0.0f)
        return x;
    const float t = (float)(int)x;
    return t > x ? t - 1.0f : t;
}
