#pragma once
// The bit-packed writer of peer messages: values of 1..32 bits, most
// significant bit first, into a caller's buffer. A write that does not fit
// sets the overflow flag and writes nothing, so a full message is never sent
// half written.
#include <cstdint>

struct Quantizer;

struct BitWriter
{
    uint8_t *Buffer;
    int32_t CapacityBits;
    int32_t BitPosition;
    uint8_t Overflow;

    BitWriter(void *buffer, int capacityBytes);

    // The low `bits` bits of value (bits 1..32).
    bool WriteBits(uint32_t value, int bits);
    // n raw bytes, no length.
    bool WriteRaw(const void *data, int n);
    // A 16-bit length, then the bytes.
    bool WriteBytes(const void *data, int n);
    // A 16-bit length, then the characters (no terminator).
    bool WriteString(const char *text);
    bool WriteQuantizedFloat(float value, const Quantizer &q);
    bool WriteQuantizedInt(int value, const Quantizer &q);

    int GetBitCount() const { return BitPosition; }
    // Bytes used, the last one rounded up.
    int GetByteCount() const { return (BitPosition + 7) / 8; }
};
