// Scalar helpers of the float math.
#pragma once

#include <cmath>

#define bPI 3.14159265f
#define bTWO_PI 6.28318531f
#define bHALF_PI 1.57079633f
#define bFLOAT_MAX 3.4028235e38f

inline float bMin(float a, float b) { return a < b ? a : b; }
inline float bMax(float a, float b) { return a > b ? a : b; }
inline int bMin(int a, int b) { return a < b ? a : b; }
inline int bMax(int a, int b) { return a > b ? a : b; }
inline float bClamp(float x, float lo, float hi) { return bMin(bMax(x, lo), hi); }
inline int bClamp(int x, int lo, int hi) { return bMin(bMax(x, lo), hi); }
inline float bAbs(float x) { return x < 0 ? -x : x; }
inline int bAbs(int x) { return x < 0 ? -x : x; }
inline float bSqrt(float x) { return std::sqrt(x); }
inline bool bFloatEqualWithin(float a, float b, float tolerance) { return bAbs(a - b) <= tolerance; }

// x clamped into [in0, in1] and mapped linearly onto [out0, out1]; an empty
// input range maps everything to out0 rather than dividing by zero.
inline float bRemapClamped(float x, float in0, float in1, float out0, float out1)
{
    if (in1 == in0)
        return out0;
    x = bClamp(x, bMin(in0, in1), bMax(in0, in1));
    return out0 + (x - in0) / (in1 - in0) * (out1 - out0);
}

// The shell's clamped remap, arguments in range-first order: y0 at or below x0, y1 at or above
// x1, the straight line between them otherwise.
inline float RemapClamped(float x0, float x1, float y0, float y1, float x)
{
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

// x modulo |m| in [0, |m|).
inline float bFMod(float x, float m)
{
    float a = bAbs(m);
    return x - a * std::floor(x / a);
}

// a modulo |b| in [0, |b|); a modulus of 0 gives 0 instead of a division fault.
inline int bIntMod(int a, int b)
{
    if (b == 0)
        return 0;
    long long m = b < 0 ? -(long long)b : (long long)b;
    long long r = (long long)a % m;
    return (int)(r < 0 ? r + m : r);
}
