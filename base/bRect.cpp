/*
 * Translates a rectangle in place and remaps a point from one range to another, each axis on its
 * own.
 */
#include "base/bRect.h"

void bRect::Offset(const bVector2 &v)
{
    X0 += v.x;
    Y0 += v.y;
    X1 += v.x;
    Y1 += v.y;
}

static float LerpClamped(float a, float a0, float a1, float b0, float b1)
{
    if (a1 == a0)
        return b0;
    // Expects a0 < a1. For a = 15, 10..20 onto 0..100 gives t = 0.5 and 50.
    const float clamped = a < a0 ? a0 : (a > a1 ? a1 : a);
    const float t = (clamped - a0) / (a1 - a0);
    return b0 + t * (b1 - b0);
}

void bLerpClamped2D(bVector2 *dst, const bVector2 &a, const bVector2 &a0, const bVector2 &a1, const bVector2 &b0,
                    const bVector2 &b1)
{
    dst->x = LerpClamped(a.x, a0.x, a1.x, b0.x, b1.x);
    dst->y = LerpClamped(a.y, a0.y, a1.y, b0.y, b1.y);
}
