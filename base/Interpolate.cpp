/*
 * Blends values linearly and fits lines through two points. In the blends t is the weight of a: t
 * = 1 gives a and t = 0 gives b.
 */
#include "base/Interpolate.h"

static void LerpN(float *out, const float *a, const float *b, float t, int n)
{
    for (int i = 0; i < n; i++)
        out[i] = a[i] * t + b[i] * (1.0f - t);
}

void Lerp2(float *out, const float *a, const float *b, float t) { LerpN(out, a, b, t, 2); }
void Lerp3(float *out, const float *a, const float *b, float t) { LerpN(out, a, b, t, 3); }
void Lerp4(float *out, const float *a, const float *b, float t) { LerpN(out, a, b, t, 4); }

void LerpFloat(float *out, float a, float b, float t)
{
    *out = (1.0f - t) * b + t * a;
}

void Line::Fit(float x0, float y0, float x1, float y1)
{
    float dx = x1 - x0;
    // Two points with equal x give a flat line at y0 instead of a division by zero.
    Slope = dx != 0.0f ? (y1 - y0) / dx : 0.0f;
    Intercept = y0 - x0 * Slope;
}
