#pragma once
// Screen rectangles and the clamped two-dimensional mapping the front end places objects with.
#include "base/bVector.h"

struct bRect
{
    float X0, Y0, X1, Y1;

    // Adds a vector to both corners.
    void Offset(const bVector2 &v);
};

// For x and y apart: t = (clamp(a, a0, a1) - a0) / (a1 - a0) and dst = b0 + t (b1 - b0). An axis
// whose range a0..a1 is empty maps to b0.
void bLerpClamped2D(bVector2 *dst, const bVector2 &a, const bVector2 &a0, const bVector2 &a1, const bVector2 &b0,
                    const bVector2 &b1);
