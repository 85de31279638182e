/*
 * Does the vector, matrix, curve and colour arithmetic as plain functions; the one state that
 * lasts between calls is the random state the caller passes in. The determinant and the inverse
 * are both built from Cofactor, and eCurveFitKeys in turn uses the inverse to solve for the
 * coefficients that eCurveEvaluate reads.
 */
#include "render/engine/eMath.h"

#include <cmath>

bVector4 eVec4Transform(const bVector4 &v, const bMatrix4 &m)
{
    bVector4 r;
    for (int c = 0; c < 4; c++)
        r[c] = v.x * m(0, c) + v.y * m(1, c) + v.z * m(2, c) + v.w * m(3, c);
    return r;
}

bVector4 eVec4Sub(const bVector4 &a, const bVector4 &b)
{
    return bVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

bVector4 eVec4Normalize(const bVector4 &v)
{
    const float inverse = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return bVector4(v.x * inverse, v.y * inverse, v.z * inverse, 0.0f);
}

bVector4 eVec4Dot3(const bVector4 &a, const bVector4 &b)
{
    return bVector4(a.x * b.x + a.y * b.y + a.z * b.z, 0.0f, 0.0f, 0.0f);
}

bVector4 eVec4TransformPoint(const bVector3 &p, const bMatrix4 &m)
{
    return eVec4Transform(bVector4(p.x, p.y, p.z, 1.0f), m);
}

bVector4 eVec4FromZ(const bVector4 &v)
{
    return bVector4(0.0f, 0.0f, v.z, 0.0f);
}

bVector4 eVec4FromNegZ(const bVector4 &v)
{
    return bVector4(0.0f, 0.0f, -v.z, 0.0f);
}

// The 3 x 3 minor of m without the given row and column.
static float Minor(const bMatrix4 &m, int row, int column)
{
    float a[9];
    int n = 0;
    for (int r = 0; r < 4; r++)
    {
        if (r == row)
            continue;
        for (int c = 0; c < 4; c++)
        {
            // The kept elements land row by row: without row 0 and column 0, a[0] is m(1, 1) and
            // a[8] is m(3, 3).
            if (c != column)
                a[n++] = m(r, c);
        }
    }
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

static float Cofactor(const bMatrix4 &m, int row, int column)
{
    const float minor = Minor(m, row, column);
    return ((row + column) & 1) != 0 ? -minor : minor;
}

float eMatrix4Determinant(const bMatrix4 &m)
{
    float d = 0.0f;
    for (int c = 0; c < 4; c++)
        d += m(0, c) * Cofactor(m, 0, c);
    return d;
}

bool eMatrix4Inverse(bMatrix4 *out, const bMatrix4 &m)
{
    const float d = eMatrix4Determinant(m);
    // The test is for exactly 0, so a tiny determinant goes on, and the check of the sixteen
    // elements below catches an inverse that overflows.
    if (d == 0.0f || !std::isfinite(d))
        return false;
    const float inverse = 1.0f / d;
    bMatrix4 r;
    for (int row = 0; row < 4; row++)
    {
        // The swapped row and column give the transpose of the cofactors, which is the adjugate.
        for (int column = 0; column < 4; column++)
            r(row, column) = Cofactor(m, column, row) * inverse;
    }
    for (int i = 0; i < 16; i++)
    {
        if (!std::isfinite((&r.v0.x)[i]))
            return false;
    }
    *out = r;
    return true;
}

bVector4 eCurveEvaluate(const bMatrix4 &curve, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    bVector4 r;
    for (int c = 0; c < 4; c++)
        r[c] = t3 * curve(0, c) + t2 * curve(1, c) + t * curve(2, c) + curve(3, c);
    return r;
}

bool eCurveFitKeys(bMatrix4 *curve, const bMatrix4 &keys, float t0, float t1, float t2, float t3)
{
    const float times[4] = {t0, t1, t2, t3};
    bMatrix4 v;
    // Row i holds the powers of time i, so v x curve = keys, and the curve is the inverse of v
    // times the keys.
    for (int i = 0; i < 4; i++)
        v.Row(i) = bVector4(times[i] * times[i] * times[i], times[i] * times[i], times[i], 1.0f);
    bMatrix4 inverse;
    if (!eMatrix4Inverse(&inverse, v))
    {
        curve->v0 = curve->v1 = curve->v2 = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        curve->v3 = keys.v0;
        return false;
    }
    bMatrix4 r;
    bMatrix4Multiply(&r, inverse, keys);
    *curve = r;
    return true;
}

float eRandomUniform(float x, uint32_t *state)
{
    // A state of 0 stays 0 through the three shifts, so the seed must be nonzero for the values to
    // vary.
    uint32_t s = *state;
    s ^= s << 17;
    s ^= s >> 13;
    s ^= s << 5;
    *state = s;
    // The largest 31-bit value rounds up to 2147483648 as a float, so the result can reach x
    // itself.
    return (float)(s & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) * x;
}

float eScrollFraction(float time, float rate, int mode, float step)
{
    if (mode == 0)
        return 0.0f;
    float f;
    if (mode == 2)
    {
        if (!(step > 0.0f))
            return 0.0f;
        // With step 0.5, rate 0.3 and time 1.2, two whole steps have passed, so f is 0.6.
        f = std::trunc(time / step) * rate;
    }
    else
        f = time * rate;
    return f - std::trunc(f);
}

void eRgbToHsl(float r, float g, float b, float *h, float *s, float *l)
{
    float max = r < 0.0f ? 0.0f : r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    float min = r > 1.0f ? 1.0f : r;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    *l = (max + min) * 0.5f;
    // A grey has no hue, and going on would divide by a d of 0.
    if (max == min)
    {
        *s = 0.0f;
        *h = 0.0f;
        return;
    }
    const float d = max - min;
    *s = *l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float hue;
    // Red 1, green 0, blue 0.5 gives -0.5 here and a hue of about -0.083, the negative case.
    if (r == max)
        hue = (g - b) / d;
    else if (g == max)
        hue = (b - r) / d + 2.0f;
    else
        hue = (r - g) / d + 4.0f;
    *h = hue / 6.0f;
}

// One channel of the HSL to RGB conversion for its hue t.
static float HueChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    // Over a turn the channel climbs from p to q in the first sixth, stays at q to the half, falls
    // back to p by two thirds and stays there.
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

void eHslToRgb(float h, float s, float l, float *r, float *g, float *b)
{
    if (s == 0.0f)
    {
        *r = *g = *b = l;
        return;
    }
    // q is the highest and p the lowest channel value: l = 0.5 and s = 1 give q = 1 and p = 0, and
    // at h = 0 red comes out 1 and green 0.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    *r = HueChannel(p, q, h + 1.0f / 3.0f);
    *g = HueChannel(p, q, h);
    *b = HueChannel(p, q, h - 1.0f / 3.0f);
}
