/*
 * Unpacks values from a byte buffer, most significant bit first. The other reads are built on
 * ReadBits, which advances BitPosition and sets Failed. The stream carries no types, so fields
 * must be read in the order and widths in which they were written.
 */
#include "base/BitReader.h"

#include "base/Quantizer.h"

BitReader::BitReader(const void *buffer, int sizeBytes)
    : Buffer((const uint8_t *)buffer), SizeBits(sizeBytes > 0 ? sizeBytes * 8 : 0), BitPosition(0), Failed(0)
{
}

bool BitReader::ReadBits(uint32_t *out, int bits)
{
    *out = 0;
    if (bits < 1 || bits > 32 || Failed || BitPosition + bits > SizeBits)
    {
        Failed = 1;
        return false;
    }
    // A byte at a time: the bits of each byte that belong to the value,
    // most significant first.
    uint32_t v = 0;
    int n = bits;
    while (n > 0)
    {
        const int room = 8 - (BitPosition & 7);
        const int take = n < room ? n : room;
        // Five bits from position 6 take the low 2 bits of the first byte, then the top 3 of the
        // next.
        const uint32_t chunk = ((uint32_t)Buffer[BitPosition >> 3] >> (room - take)) & ((1u << take) - 1u);
        v = (v << take) | chunk;
        n -= take;
        BitPosition += take;
    }
    *out = v;
    return true;
}

bool BitReader::ReadRaw(void *out, int n)
{
    // The whole run is checked first, so the ReadBits calls below cannot fail halfway through out.
    if (n < 0 || Failed || BitPosition + n * 8 > SizeBits)
    {
        Failed = 1;
        return false;
    }
    uint8_t *p = (uint8_t *)out;
    for (int i = 0; i < n; i++)
    {
        uint32_t b;
        ReadBits(&b, 8);
        p[i] = (uint8_t)b;
    }
    return true;
}

bool BitReader::ReadBytes(void *out, int capacity, int *length)
{
    uint32_t n = 0;
    if (length != nullptr) *length = 0;
    if (!ReadBits(&n, 16)) return false;
    if ((int)n > capacity)
    {
        Failed = 1;
        return false;
    }
    if (!ReadRaw(out, (int)n)) return false;
    if (length != nullptr) *length = (int)n;
    return true;
}

bool BitReader::ReadString(char *out, int capacity)
{
    if (capacity > 0) out[0] = 0;
    uint32_t n = 0;
    if (!ReadBits(&n, 16)) return false;
    // The length is checked against the message and not against capacity, because a long string is
    // cut rather than refused.
    if (BitPosition + (int)n * 8 > SizeBits)
    {
        Failed = 1;
        return false;
    }
    int kept = 0;
    for (uint32_t i = 0; i < n; i++)
    {
        uint32_t c;
        ReadBits(&c, 8);
        // Characters that do not fit are still read, so the next field starts at the right bit;
        // capacity 4 keeps "hel" of "hello".
        if (kept < capacity - 1) out[kept++] = (char)c;
    }
    if (capacity > 0) out[kept] = 0;
    return true;
}

bool BitReader::ReadQuantizedFloat(float *out, const Quantizer &q)
{
    uint32_t code;
    const bool ok = ReadBits(&code, q.Bits);
    *out = ok ? q.DecodeFloat(code) : q.Min;
    return ok;
}

bool BitReader::ReadQuantizedInt(int *out, const Quantizer &q)
{
    uint32_t code;
    // A failed read yields the quantizer's minimum instead of the 0 left in code.
    const bool ok = ReadBits(&code, q.Bits);
    *out = ok ? q.DecodeInt(code) : (int)q.Min;
    return ok;
}
