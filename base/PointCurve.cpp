/*
 * Samples a curve from borrowed or owned control points. Evaluate blends four points fetched
 * through GetPoint, which applies the end mode, so the blend needs no special case at the ends.
 * SetPoints and AdoptPoints mark the length dirty, and GetLength measures again only then.
 */
#include "base/PointCurve.h"

#include <cmath>
#include <cstdlib>

PointCurve::PointCurve(int end_mode, int user_value0, int user_value1)
    : Points(nullptr), NumPoints(0), EndMode(end_mode), Length(0.0f), LengthDirty(1), UserValue0(user_value0),
      UserValue1(user_value1), OwnedPoints(nullptr), OwnedExtra(nullptr)
{
}

PointCurve::~PointCurve()
{
    free(OwnedPoints);
    free(OwnedExtra);
}

void PointCurve::SetPoints(const bVector4 *points, int count)
{
    free(OwnedPoints);
    OwnedPoints = nullptr;
    Points = points;
    NumPoints = points && count > 0 ? count : 0;
    // New points make any cached length wrong.
    LengthDirty = 1;
}

void PointCurve::AdoptPoints(bVector4 *points, int count)
{
    // SetPoints frees the previous owned block, so the new one is recorded only afterwards;
    // recorded first, it would be freed at once.
    SetPoints(points, count);
    OwnedPoints = points;
}

bVector4 PointCurve::GetPoint(float t) const
{
    int n = NumPoints;
    if (n <= 0 || !Points)
        return bVector4(0, 0, 0, 0);
    if (t != t)
        t = 0.0f; // a NaN parameter reads the first point
    if (EndMode == POINTCURVE_WRAP)
    {
        float m = (float)n;
        // With 4 points, t = -1 gives -1 - 4 * -1 = 3, the last point.
        t = t - m * floorf(t / m);
        if (!(t >= 0.0f && t < m))
            t = 0.0f; // an infinite t, or rounding at the top of the loop
        return Points[(int)t];
    }
    float m = (float)(n - 1);
    if (EndMode == POINTCURVE_EXTRAPOLATE && n >= 2)
    {
        if (t < 0.0f)
            return Points[0] + (Points[1] - Points[0]) * t;
        if (t > m)
            return Points[n - 1] + (Points[n - 1] - Points[n - 2]) * (t - m);
    }
    t = t < 0.0f ? 0.0f : (t > m ? m : t);
    return Points[(int)t];
}

void PointCurve::Evaluate(bVector4 *out, float t) const
{
    float fi = floorf(t);
    float u = t - fi;
    float u2 = u * u;
    float u3 = u2 * u;
    // The weights sum to 1: u = 0 gives 0, 1, 0, 0, and u = 0.5 gives -0.0625, 0.5625, 0.5625,
    // -0.0625.
    float w[4] = {(2.0f * u2 - u3 - u) * 0.5f, (3.0f * u3 - 5.0f * u2 + 2.0f) * 0.5f,
                  (u + 4.0f * u2 - 3.0f * u3) * 0.5f, (u3 - u2) * 0.5f};
    *out = bVector4(0, 0, 0, 0);
    for (int k = 0; k < 4; k++)
    {
        bVector4 p = GetPoint(fi - 1.0f + (float)k);
        out->x += w[k] * p.x;
        out->y += w[k] * p.y;
        out->z += w[k] * p.z;
    }
}

float PointCurve::GetLength()
{
    if (LengthDirty)
    {
        float length = 0.0f;
        // A wrapped curve's segment from the last point back to the first is not counted.
        for (int i = 1; i < NumPoints; i++)
        {
            bVector4 d = Points[i] - Points[i - 1];
            length += sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        Length = length;
        LengthDirty = 0;
    }
    return Length;
}
