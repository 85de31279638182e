// The 16-bit angle: 65536 units per turn (0x4000 a quarter turn), wrapping
// modulo 65536. Functions take and return angles in an int of which only the
// low 16 bits count. The trigonometry runs on polynomials and tables.
#pragma once

#include <cstdint>

typedef uint16_t bAngle;

#define bANGLE_RADIANS 0.0000958738f  // radians per unit
#define bRADIANS_ANGLE 10430.378f     // units per radian

// (integer part of degrees * 65536) / 360.
inline int bDegToAng(float degrees) { return (int)(degrees * 65536.0f) / 360; }
inline float bAngToDeg(int a) { return (float)(a & 0xFFFF) * (360.0f / 65536.0f); }
inline float bAngToRad(int a) { return (float)(a & 0xFFFF) * bANGLE_RADIANS; }
inline int bRadToAng(float r) { return (int)(r * bRADIANS_ANGLE); }

// The sine and cosine are inline: the car physics asks for them at every
// wheel of every sub-step.
// Brings the angle into [-pi/2, pi/2] in radians; *sign is -1 when half a turn
// was taken off (sine and cosine both change sign there).
inline float bReduceAngle(int a, float *sign)
{
    float c = (float)(a & 0xFFFF) * bANGLE_RADIANS;
    *sign = 1.0f;
    if (c >= 4.712389f)
        c -= 6.2831855f;
    else if (c >= 1.5707964f)
    {
        c -= 3.1415927f;
        *sign = -1.0f;
    }
    return c;
}

inline float bSinPolynomial(float c, float c2)
{
    return c * (1.0f - c2 * (0.16666667f - c2 * (0.008333334f - c2 * (0.0001984127f - c2 * 2.7557319e-6f))));
}

inline float bSin(int a)
{
    float sign;
    float c = bReduceAngle(a, &sign);
    return sign * bSinPolynomial(c, c * c);
}

inline void bSinCos(int a, float *sine, float *cosine)
{
    float sign;
    float c = bReduceAngle(a, &sign);
    float c2 = c * c;
    *sine = sign * bSinPolynomial(c, c2);
    *cosine = sign * (1.0f - c2 * (0.5f - c2 * (0.041666668f - c2 * (0.0013888889f - c2 * (0.000024801588f -
                                                                                          c2 * 2.755732e-7f)))));
}

inline float bCos(int a) { return bSin(a + 0x4000); }
float bTan(int a);
inline float bSinRadians(float r)
{
    return bSin((int)(r * bRADIANS_ANGLE));
}

float bCosRadians(float r);

// Arcsine as an angle: 0x4000 for x >= 1, 0xC000 for x <= -1.
int bASin(float x);
inline int bACos(float x) { return (0x4000 - bASin(x)) & 0xFFFF; }
// Direction of (x, y) from the x axis, counter-clockwise; (0, 0) gives 0x4000.
int bATan(float x, float y);
// The same from a 256-step table; (0, 0) gives 0.
int bATan2Float(float x, float y);
// Arctangent of a signed 16.16 ratio; the result has the sign of r.
int bATanRatio(int r);
// Direction of integer (x, y) through bATanRatio.
int bATan2Int(int x, int y);
