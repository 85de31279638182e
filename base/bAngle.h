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

float bSin(int a);
inline float bCos(int a) { return bSin(a + 0x4000); }
void bSinCos(int a, float *sine, float *cosine);
float bTan(int a);
float bSinRadians(float r);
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
