#pragma once
// The bit-packed reader of peer messages, the twin of BitWriter. Every read
// is checked against the bits left: a read past the end sets the failure
// flag, stores 0 (or an empty string) and returns false, and every later read
// fails too, so a truncated or hostile message can never read outside its buffer.
#include <cstdint>

struct Quantizer;

struct BitReader
{
    const uint8_t *Buffer;
    int32_t SizeBits;
    int32_t BitPosition;
    uint8_t Failed;

    BitReader(const void *buffer, int sizeBytes);

    bool ReadBits(uint32_t *out, int bits);
    // n raw bytes, no length.
    bool ReadRaw(void *out, int n);
    // A 16-bit length, then that many bytes; refused (nothing stored, the
    // reader failed) when the length exceeds capacity. *length gets the length.
    bool ReadBytes(void *out, int capacity, int *length);
    // A 16-bit length, then the characters: at most capacity - 1 are kept,
    // then a terminator; the rest are skipped.
    bool ReadString(char *out, int capacity);
    // Reads the quantizer's bit count and stores the decoded float.
    bool ReadQuantizedFloat(float *out, const Quantizer &q);
    bool ReadQuantizedInt(int *out, const Quantizer &q);

    int GetBitsRemaining() const { return Failed ? 0 : SizeBits - BitPosition; }
};
