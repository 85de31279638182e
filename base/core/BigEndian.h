// Big-endian numbers of file headers (big-file archives, the media libraries).
#pragma once

#include <cstdint>

// The unsigned big-endian number of count bytes (1 to 4); 0 for any other count.
inline uint32_t ReadBigEndianNumber(const uint8_t *bytes, int count)
{
    if (count < 1 || count > 4)
    {
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
    {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Writes the low count bytes (1 to 4) of value big-endian; any other count writes nothing.
inline void WriteBigEndianNumber(uint8_t *bytes, uint32_t value, int count)
{
    if (count < 1 || count > 4)
    {
        return;
    }
    for (int i = count - 1; i >= 0; --i)
    {
        bytes[i] = (uint8_t)value;
        value >>= 8;
    }
}
