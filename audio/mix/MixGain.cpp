/*
 * Converts between millibel levels and 15-bit linear gains, and evaluates the response curves, all
 * from four shared tables that stay constant once built. MixCurve clamps its input and reduces the
 * shape to an even one, whose curve falls as x rises. Its level form goes through MixLinearToDb.
 * MixCrossfade blends two curve points as linear gains and converts the sum to a level last.
 */
#include "audio/mix/MixGain.h"

#include <cmath>

namespace
{

struct MixTables
{
    int32_t A[MIX_TABLE_A_SIZE];
    int32_t B[MIX_TABLE_B_SIZE];
    int32_t L[MIX_TABLE_L_SIZE];
    int32_t T[MIX_TABLE_T_SIZE];

    MixTables()
    {
        const double quarter = 1.5707963267948966;
        for (int i = 0; i < MIX_TABLE_A_SIZE; i++)
            A[i] = (int32_t)std::lround(32767.0 * std::cos(quarter * i / 512.0));
        A[MIX_TABLE_A_SIZE - 1] = 0;
        for (int i = 0; i < MIX_TABLE_B_SIZE; i++)
            B[i] = (int32_t)std::lround(32767.0 * std::sin(quarter * i / 512.0));
        for (int m = 0; m < MIX_TABLE_L_SIZE; m++)
            L[m] = (int32_t)std::lround(602.0 * std::log2(1.0 + m / 512.0));
        // Entries 0 and 1 are unity (entry 0 is also what an unresolved input
        // reads); 2..603 are one octave of mantissas, one per millibel step.
        T[0] = MIX_UNITY;
        T[1] = MIX_UNITY;
        for (int k = 0; k < MIX_TABLE_T_SIZE - 2; k++)
            T[k + 2] = (int32_t)std::lround(16384.0 * std::exp2(k / 602.0));
    }
};

const MixTables &Tables()
{
    static const MixTables tables;
    return tables;
}

int32_t Clamp15(int32_t x)
{
    return x < 0 ? 0 : (x > MIX_UNITY ? MIX_UNITY : x);
}

// The interpolation fraction of a curve point: 16 steps of 1/64 between entries.
float CurveFraction(int32_t x)
{
    return (float)((x & 0x1E) * 512 + 1023) / 32768.0f;
}

// Needs x already clamped to 0..0x7FFF: the index then ends at 511 and its upper neighbour at 512,
// which is why table A has one entry more than B.
int32_t CosineCurve(int32_t x)
{
    const int32_t *a = Tables().A;
    const int i = x >> 6;
    if (a[i] == 0) return 0;
    return a[i] + (int32_t)((float)(a[i + 1] - a[i]) * CurveFraction(x));
}

int32_t SineCurve(int32_t x)
{
    const int32_t *b = Tables().B;
    const int i = x >> 6;
    const int32_t before = i > 0 ? b[i - 1] : 0;
    return MIX_UNITY - (b[i] + (int32_t)((float)(before - b[i]) * CurveFraction(x)));
}

int32_t EvenCurveLinear(int shape, int32_t x)
{
    switch (shape)
    {
    case 0: return CosineCurve(x);
    case 2: {
        const int32_t v = CosineCurve(x);
        return (v * v) >> 15;
    }
    case 4: return SineCurve(x);
    case 6: {
        const int32_t v = SineCurve(x);
        return (v * v) >> 15;
    }
    case 8: return MIX_UNITY - x;
    default: return 0;
    }
}

// Squaring a gain doubles its level. Doubling here keeps quiet values that a 15-bit square loses:
// 180 squared and shifted is 0, hence -10000, while its doubled level is -9032.
int32_t EvenCurveDb(int shape, int32_t x)
{
    switch (shape)
    {
    case 2: return 2 * MixLinearToDb(CosineCurve(x));
    case 6: return 2 * MixLinearToDb(SineCurve(x));
    default: return MixLinearToDb(EvenCurveLinear(shape, x));
    }
}

} // namespace

const int32_t *MixTableA() { return Tables().A; }
const int32_t *MixTableB() { return Tables().B; }
const int32_t *MixTableL() { return Tables().L; }
const int32_t *MixTableT() { return Tables().T; }

int32_t MixDbToLinear(int32_t mb)
{
    if (mb >= 0) return MIX_UNITY;
    // Below the floor the octave shift would pass the word's width.
    if (mb < MIX_SILENCE_MB) return 0;
    // The remainder picks the mantissa and the quotient the octave: -601 reads T[2], 16384,
    // unshifted, and -602 reads T[603], 32730, shifted once to 16365.
    const int32_t linear = Tables().T[MIX_TABLE_T_SIZE - 1 + mb % 602] >> (-mb / 602);
    return linear <= 49 ? 0 : linear;
}

int32_t MixLinearToDb(int32_t linear)
{
    if (linear <= 0) return MIX_SILENCE_MB;
    const int32_t x = linear > MIX_UNITY ? MIX_UNITY : linear;
    // Finds the highest set bit; the return for zero above guarantees that this search ends.
    int n = 14;
    while ((x & (1 << n)) == 0)
        n--;
    int32_t m;
    if (n >= 9) m = (x >> (n - 9)) & 0x1FF;
    else m = ((x << (9 - n)) | ((1 << (9 - n)) - 1)) & 0x1FF;
    // Each octave below bit 15 costs 602 mB: 16384 has n = 14 and m = 0, giving -602.
    const int32_t mb = Tables().L[m] - 602 * (15 - n);
    return mb < MIX_SILENCE_MB ? MIX_SILENCE_MB : mb;
}

float MixDbToFloat(int32_t mb)
{
    return (float)MixDbToLinear(mb) / 32767.0f;
}

int32_t MixCurve(int shape, int32_t x, bool asDb)
{
    if (shape < 0 || shape >= MIX_CURVE_SHAPES) return 0;
    x = Clamp15(x);
    const int even = shape & ~1;
    int32_t value;
    // Odd shapes mirror x in linear form but negate the even shape's level in level form: shape 9
    // at 0x7FFF gives 0x7FFF linear and +10000 as a level.
    if (!asDb) value = EvenCurveLinear(even, (shape & 1) != 0 ? MIX_UNITY - x : x);
    else value = (shape & 1) != 0 ? -EvenCurveDb(even, x) : EvenCurveDb(even, x);
    if (asDb && value < -9600) value = MIX_SILENCE_MB;
    return value;
}

int32_t MixCrossfade(int shape, int32_t x0, int32_t x1, int32_t angle)
{
    const int32_t a = angle < 0 ? 0 : (angle > 0x3FFF ? 0x3FFF : angle);
    const int32_t c0 = MixCurve(shape, x0, false);
    const int32_t c1 = a != 0 ? MixCurve(shape, x1, false) : MIX_UNITY;
    // The angle limit keeps both weights non-negative. Halfway, at 0x2000, gains of 0x7FFF and 0
    // sum to 16382, which is -603 mB.
    return MixLinearToDb((((MIX_UNITY - 2 * a) * c0) >> 15) + ((2 * a * c1) >> 15));
}
