#include "race/world/DamageCell.h"

// The point's fraction across one axis of the rectangle; 0.5 when the axis
// has no extent (or the values are not numbers).
static float Fraction(float p, float lo, float hi)
{
    const float extent = hi - lo;
    if (!(extent > 0.0f)) return 0.5f;
    const float f = (p - lo) / extent;
    return f == f ? f : 0.5f;
}

static int CellIndex(float fraction)
{
    const float x = fraction * 8.0f;
    if (!(x > 0.0f)) return 0;
    if (x >= 7.0f) return 7;
    return (int)x;
}

int GetDamageCell(const bVector3 &p, const bVector3 &lo, const bVector3 &hi)
{
    const float u = Fraction(p.x, lo.x, hi.x);
    const float v = Fraction(p.y, lo.y, hi.y);
    const int cu = CellIndex(u), cv = CellIndex(v);
    if (u > v && u > 1.0f - v) return 7 - cv;
    if (u > v) return 15 - cu;
    if (u > 1.0f - v) return 24 + cu;
    return 16 + cv;
}
