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
    // Left-aligned, the bits above n fall away; then a byte at a time: the
    // free low bits of a partly filled byte are ORed, a fresh byte is set, so
    // the unused bits of the last byte are always zero.
    uint32_t a = bits == 32 ? value : value << (32 - bits);
    int n = bits;
    while (n > 0)
    {
        const int used = BitPosition & 7;
        const int room = 8 - used;
        const int take = n < room ? n : room;
        const uint8_t chunk = (uint8_t)((a >> (32 - take)) << (room - take));
        uint8_t &byte = Buffer[BitPosition >> 3];
        byte = used == 0 ? chunk : (uint8_t)(byte | chunk);
        a <<= take;
        n -= take;
        BitPosition += take;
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
