#pragma once
// Small numeric functions shared by the engine layer (flares, particles,
// lighting, the car renderer): four-float vector operations, the 4 x 4
// determinant and inverse, cubic curves through four keys, a seeded random
// value, texture-scroll fractions and RGB/HSL colour conversion. Matrices are
// row-major and used with row vectors (translation in the last row).
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstdint>

// v M for all four components.
bVector4 eVec4Transform(const bVector4 &v, const bMatrix4 &m);
// (a - b) in x, y, z; w = 0.
bVector4 eVec4Sub(const bVector4 &a, const bVector4 &b);
// (x, y, z) divided by their length, w = 0. A zero vector is the caller's to avoid.
bVector4 eVec4Normalize(const bVector4 &v);
// The three-component dot product in x of the result (y, z, w are 0).
bVector4 eVec4Dot3(const bVector4 &a, const bVector4 &b);
// The point (p, 1) times M.
bVector4 eVec4TransformPoint(const bVector3 &p, const bMatrix4 &m);
// (0, 0, z, 0) and (0, 0, -z, 0).
bVector4 eVec4FromZ(const bVector4 &v);
bVector4 eVec4FromNegZ(const bVector4 &v);
inline void eVec4SetX(bVector4 *v, float x) { v->x = x; }
inline void eVec4SetZ(bVector4 *v, float z) { v->z = z; }
inline void eVec4SetXYZ(bVector4 *v, float x, float y, float z)
{
    v->x = x;
    v->y = y;
    v->z = z;
}
inline void eVec4Copy(bVector4 *dst, const bVector4 &src) { *dst = src; }

// The determinant by cofactor expansion.
float eMatrix4Determinant(const bMatrix4 &m);
// The inverse (adjugate / determinant). A singular matrix (determinant 0 or
// not finite) has none: out is left as it was and the result is false.
bool eMatrix4Inverse(bMatrix4 *out, const bMatrix4 &m);

// A cubic curve of four channels: row 0 holds the t^3 coefficients, row 1 t^2,
// row 2 t and row 3 the constant, one channel per column.
bVector4 eCurveEvaluate(const bMatrix4 &curve, float t);
// The curve through four keys (row i = key i) at the times t0 to t3. Keys
// whose times are not all different determine no cubic: the curve becomes the
// constant first key and the result is false.
bool eCurveFitKeys(bMatrix4 *curve, const bMatrix4 &keys, float t0, float t1, float t2, float t3);

// One xorshift step of the state (s ^= s << 17, s ^= s >> 13, s ^= s << 5),
// then the state's low 31 bits as a fraction of x.
float eRandomUniform(float x, uint32_t *state);

// The fractional texture offset of a scrolling texture: 0 in mode 0; else
// f = trunc(time / step) x rate in mode 2 (stepped), time x rate otherwise,
// and the result f - trunc(f), in (-1, 1) with the sign of f. A stepped
// scroll without a positive step stands still (0).
float eScrollFraction(float time, float rate, int mode, float step);

// RGB in [0, 1] to hue, saturation and lightness in [0, 1] (the hue may come
// out negative; callers wrap it) and back.
void eRgbToHsl(float r, float g, float b, float *h, float *s, float *l);
void eHslToRgb(float h, float s, float l, float *r, float *g, float *b);
