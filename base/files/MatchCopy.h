// Match copies of the byte-oriented LZ decoders (JDLZ and COMP): length bytes
// copied from distance bytes back in the output, where a distance shorter than
// the length repeats what is being written (distance 1 is a run of one byte).
#pragma once

#include <cstdint>
#include <cstring>

// Moves 8 or 16 bytes; the source is read whole before the destination is
// written, so the two may overlap.
inline void MatchMove8(uint8_t *to, const uint8_t *from)
{
    uint64_t v;
    std::memcpy(&v, from, 8);
    std::memcpy(to, &v, 8);
}

inline void MatchMove16(uint8_t *to, const uint8_t *from)
{
    uint8_t v[16];
    std::memcpy(v, from, 16);
    std::memcpy(to, v, 16);
}

// The copy byte by byte, writing nothing past the match.
inline void CopyMatchExact(uint8_t *out, uint32_t distance, uint32_t length)
{
    const uint8_t *from = out - distance;
    if (distance == 1)
        std::memset(out, from[0], length);
    else if (distance >= length)
        std::memcpy(out, from, length);
    else
        for (uint32_t i = 0; i < length; i++)
            out[i] = from[i];
}

// The same copy in 8- and 16-byte moves. It may write up to 15 bytes past the
// match (the caller has that room and writes them again later) and reads only
// bytes before out or already written. A distance under 8 first builds the
// repeating 8-byte pattern in a register, then copies it forward in steps of
// the largest multiple of the distance that fits in 8 bytes.
inline void CopyMatchWide(uint8_t *out, uint32_t distance, uint32_t length)
{
    const uint8_t *from = out - distance;
    if (distance >= 16)
    {
        for (uint32_t i = 0; i < length; i += 16)
            MatchMove16(out + i, from + i);
        return;
    }
    if (distance >= 8)
    {
        for (uint32_t i = 0; i < length; i += 8)
            MatchMove8(out + i, from + i);
        return;
    }
    uint64_t pattern;
    if (distance == 1)
        pattern = 0x0101010101010101ull * from[0];
    else
    {
        pattern = 0;
        for (uint32_t k = 0; k < 8; k++)
        {
            uint64_t byte = k < distance ? from[k] : pattern >> (8 * (k - distance)) & 0xFF;
            pattern |= byte << (8 * k);
        }
    }
    std::memcpy(out, &pattern, 8);
    const uint32_t step = distance * (8 / distance);
    for (uint32_t i = step; i < length; i += step)
        MatchMove8(out + i, out + i - step);
}
