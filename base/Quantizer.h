#pragma once
// Quantizers: turn a float or an integer into a fixed number of bits for the
// peer messages and back. A float quantizer spreads 2^n codes evenly over
// [min, max]; an integer quantizer sends value - min in the fewest bits that
// hold the range. Both clamp on encoding and on decoding, so a code from a
// hostile peer never decodes outside the range.
#include <cstdint>

enum
{
    QUANTIZER_NAME_LENGTH = 300,
};

struct Quantizer
{
    char Name[QUANTIZER_NAME_LENGTH];
    int32_t Bits;
    float Min;
    float Max;
    float Step;      // float quantizers; 1 for integers
    float HalfStep;
    uint8_t IsInteger;

    // Float quantizer from a precision: levels = floor((max - min) / (2 precision) + 0.5) + 1
    // and the fewest bits (at least 1) that hold them.
    void InitFloat(const char *name, float min, float max, float precision);
    // Float quantizer with an explicit bit count (1..32).
    void InitFloatBits(const char *name, float min, float max, int bits);
    // Integer quantizer over [min, max].
    void InitInt(const char *name, int min, int max);

    uint32_t EncodeFloat(float value) const;
    float DecodeFloat(uint32_t code) const;
    uint32_t EncodeInt(int value) const;
    int DecodeInt(uint32_t code) const;
    // The largest code of the bit count.
    uint32_t MaxCode() const { return Bits >= 32 ? 0xFFFFFFFFu : (1u << Bits) - 1u; }
};
