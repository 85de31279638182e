#include "base/BitWriter.h"

#include "base/Quantizer.h"

#include <cstring>

BitWriter::BitWriter(void *buffer, int capacityBytes)
    : Buffer((uint8_t *)buffer), CapacityBits(capacityBytes > 0 ? capacityBytes * 8 : 0), BitPosition(0), Overflow(0)
{
}

bool BitWriter::WriteBits(uint32_t value, int bits)
{
    if (bits < 1 || bits > 32 || Overflow || BitPosition + bits > CapacityBits)
    {
        Overflow = 1;
        return false;
    }
    for (int i = bits - 1; i >= 0; i--)
    {
        const int byte = BitPosition >> 3;
        const int shift = 7 - (BitPosition & 7);
        if (shift == 7) Buffer[byte] = 0;
        if ((value >> i) & 1u) Buffer[byte] |= (uint8_t)(1u << shift);
        BitPosition++;
    }
    return true;
}

bool BitWriter::WriteRaw(const void *data, int n)
{
    if (n < 0 || Overflow || BitPosition + n * 8 > CapacityBits)
    {
        Overflow = 1;
        return false;
    }
    const uint8_t *p = (const uint8_t *)data;
    for (int i = 0; i < n; i++)
        WriteBits(p[i], 8);
    return true;
}

bool BitWriter::WriteBytes(const void *data, int n)
{
    if (n < 0 || n > 0xFFFF || Overflow || BitPosition + 16 + n * 8 > CapacityBits)
    {
        Overflow = 1;
        return false;
    }
    WriteBits((uint32_t)n, 16);
    return WriteRaw(data, n);
}

bool BitWriter::WriteString(const char *text)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    return WriteBytes(text, (int)(n > 0xFFFF ? 0x10000 : n));
}

bool BitWriter::WriteQuantizedFloat(float value, const Quantizer &q)
{
    return WriteBits(q.EncodeFloat(value), q.Bits);
}

bool BitWriter::WriteQuantizedInt(int value, const Quantizer &q)
{
    return WriteBits(q.EncodeInt(value), q.Bits);
}
