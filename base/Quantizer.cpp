/*
 * Sets up quantizers and converts values to codes and back. Both float set-ups end in
 * InitFloatBits, which derives the step from the largest code. A set-up must run before any
 * conversion, since the conversions read the stored range.
 */
#include "base/Quantizer.h"

#include <cmath>
#include <cstring>

static void SetName(Quantizer *q, const char *name)
{
    std::strncpy(q->Name, name != nullptr ? name : "", QUANTIZER_NAME_LENGTH - 1);
    q->Name[QUANTIZER_NAME_LENGTH - 1] = 0;
}

// The fewest bits (at least 1, at most 32) whose codes hold the given number of levels.
static int BitsForLevels(double levels)
{
    int n = 1;
    // Five levels give 3 bits, since 2^2 = 4 is too few.
    while (n < 32 && std::ldexp(1.0, n) < levels)
        n++;
    return n;
}

void Quantizer::InitFloat(const char *name, float min, float max, float precision)
{
    // A range of 0 to 10 with precision 0.5 gives floor(10 + 0.5) + 1 = 11 levels, so 4 bits.
    const double levels = std::floor((double)(max - min) / (2.0 * precision) + 0.5) + 1.0;
    InitFloatBits(name, min, max, BitsForLevels(levels));
}

void Quantizer::InitFloatBits(const char *name, float min, float max, int bits)
{
    SetName(this, name);
    Bits = bits < 1 ? 1 : (bits > 32 ? 32 : bits);
    Min = min;
    Max = max;
    // Dividing by the largest code, not the number of codes, puts the top code on Max. MaxCode
    // reads Bits, so Bits is set first.
    Step = (float)((double)(max - min) / (double)MaxCode());
    HalfStep = Step * 0.5f;
    IsInteger = 0;
}

void Quantizer::InitInt(const char *name, int min, int max)
{
    SetName(this, name);
    Bits = BitsForLevels((double)max - (double)min + 1.0);
    Min = (float)min;
    Max = (float)max;
    Step = 1.0f;
    HalfStep = 0.5f;
    IsInteger = 1;
}

uint32_t Quantizer::EncodeFloat(float value) const
{
    if (!(value >= Min)) value = Min;  // NaN sends the minimum
    if (value > Max) value = Max;
    const double code = std::floor((double)(value - Min) / (double)Step + 0.5);
    if (code <= 0.0) return 0;
    if (code >= (double)MaxCode()) return MaxCode();
    return (uint32_t)code;
}

float Quantizer::DecodeFloat(uint32_t code) const
{
    float v = Min + (float)code * Step;
    if (v < Min) v = Min;
    if (v > Max) v = Max;
    return v;
}

uint32_t Quantizer::EncodeInt(int value) const
{
    const int min = (int)Min;
    const int max = (int)Max;
    if (value < min) value = min;
    if (value > max) value = max;
    return (uint32_t)((int64_t)value - min);
}

int Quantizer::DecodeInt(uint32_t code) const
{
    // A range of 0 to 4 takes 3 bits, so codes 5 to 7 can arrive and become 4.
    const int64_t v = (int64_t)code + (int64_t)Min;
    if (v < (int64_t)Min) return (int)Min;
    if (v > (int64_t)Max) return (int)Max;
    return (int)v;
}
