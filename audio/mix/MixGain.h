#pragma once
// The mixer's gain law and response curves. Levels are integers in
// millibels (1/100 dB): 0 is unity, -10000 silence. Linear values are 15-bit:
// 0x7FFF is unity.

#include <cstdint>

enum
{
    MIX_UNITY = 0x7FFF,
    MIX_SILENCE_MB = -10000,
    MIX_TABLE_A_SIZE = 513,   // quarter cosine, curve shape 0
    MIX_TABLE_B_SIZE = 512,   // quarter sine, curve shape 4
    MIX_TABLE_L_SIZE = 512,   // 602 x log2(1 + m / 512)
    MIX_TABLE_T_SIZE = 604,   // octave mantissas of the level-to-linear law
    MIX_CURVE_SHAPES = 10,
};

// The tables, made once on first use.
const int32_t *MixTableA();
const int32_t *MixTableB();
const int32_t *MixTableL();
const int32_t *MixTableT();

// Level to linear: 0x7FFF at 0 mB and above, 0 at 49 or less (from about
// -5632 mB down), half of unity every 602 mB.
int32_t MixDbToLinear(int32_t mb);
// Linear to level: -10000 for 0 and for anything under it; 0x7FFF gives -1.
int32_t MixLinearToDb(int32_t linear);
// Level to a float of unity 1.0.
float MixDbToFloat(int32_t mb);
// Response curve shape 0..9 at x (clamped to 0..0x7FFF), as a linear value
// or, with asDb, as a level; shapes above 9 give 0.
int32_t MixCurve(int shape, int32_t x, bool asDb);
// Cross-fade between two curve points by an angle of 0..0x3FFF, as a level.
int32_t MixCrossfade(int shape, int32_t x0, int32_t x1, int32_t angle);
