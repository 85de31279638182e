// STAND-IN: see eEngineServicesStandIn.h; the platform view records, matrix builders, screen poly
// and texture scroll, which need no device.
#include "render/views/eEngineServicesStandIn.h"

#include "base/bAngle.h"

#include <cmath>
#include <cstring>

static ePlatformView sPlatformViews[22];

// The index is not checked and must be 0 to 21.
ePlatformView *eGetPlatformView(int index) { return &sPlatformViews[index]; }

// The axes go into the columns and the eye's negated projections into row 3, so the eye maps to
// the origin. y comes out opposite to up: looking along (1, 0, 0) with up (0, 0, 1) gives x = (0,
// -1, 0) and y = (0, 0, -1). up must not be parallel to the view direction, or the first cross
// product is zero.
void eCreateLookAtMatrix(bMatrix4 *out, const bVector3 &eye, const bVector3 &target, const bVector3 &up)
{
    bVector3 f, x, y;
    bNormalize(&f, target - eye);
    bCross(&x, f, up);
    bNormalize(&x, x);
    bCross(&y, f, x);
    bNormalize(&y, y);
    bIdentity(out);
    for (int r = 0; r < 3; r++)
    {
        (*out)(r, 0) = x[r];
        (*out)(r, 1) = y[r];
        (*out)(r, 2) = f[r];
    }
    (*out)(3, 0) = -bDot(eye, x);
    (*out)(3, 1) = -bDot(eye, y);
    (*out)(3, 2) = -bDot(eye, f);
}

void eRotateX(bMatrix4 *out, const bMatrix4 &in, int angle)
{
    const float s = bSin(angle), c = bCos(angle);
    bMatrix4 r;
    bIdentity(&r);
    r(1, 1) = c;
    r(1, 2) = s;
    r(2, 1) = -s;
    r(2, 2) = c;
    bMatrix4Multiply(out, in, r);
}

void eRotateY(bMatrix4 *out, const bMatrix4 &in, int angle)
{
    const float s = bSin(angle), c = bCos(angle);
    bMatrix4 r;
    bIdentity(&r);
    r(0, 0) = c;
    r(0, 2) = -s;
    r(2, 0) = s;
    r(2, 2) = c;
    bMatrix4Multiply(out, in, r);
}

void eTransformBox(const bMatrix4 &m, bVector3 *min, bVector3 *max)
{
    bVector3 lo(m(3, 0), m(3, 1), m(3, 2)), hi = lo;
    for (int axis = 0; axis < 3; axis++)
        for (int out = 0; out < 3; out++)
        {
            // Each matrix element adds its smaller product to lo and its larger to hi, which
            // bounds all eight corners without transforming them. An element of -2 with a range of
            // 1 to 3 adds -6 to lo and -2 to hi.
            const float a = (*min)[axis] * m(axis, out), b = (*max)[axis] * m(axis, out);
            lo[out] += a < b ? a : b;
            hi[out] += a < b ? b : a;
        }
    *min = lo;
    *max = hi;
}

ePoly::ePoly()
{
    std::memset(this, 0, sizeof(*this));
    const float corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++)
    {
        Corners[i][0] = corners[i][0];
        Corners[i][1] = corners[i][1];
        UVs[i][0] = uvs[i][0];
        UVs[i][1] = uvs[i][1];
        std::memset(Colours[i], 0x80, 4);
    }
}

// Mode 2 moves in jumps of rate every step seconds, other non-zero modes move smoothly. Time 2.5,
// rate 0.25 and step 1 give 0.5 in mode 2 and 0.625 in mode 1. Truncation keeps the sign, so a
// negative rate gives a result above -1 and up to 0.
float eScrollFraction(float time, float rate, int mode, float step)
{
    if (mode == 0) return 0.0f;
    float f;
    if (mode == 2)
        f = step != 0.0f ? std::trunc(time / step) * rate : 0.0f;
    else
        f = time * rate;
    return f - std::trunc(f);
}

