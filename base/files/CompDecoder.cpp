#include "base/files/CompDecoder.h"

#include "base/files/CompressedBlock.h"
#include "base/files/MatchCopy.h"

#include <cstring>

// A whole group of 16 tokens writes at most 16 x 18 bytes; the fast group
// also writes up to 15 bytes past a token and reads up to 16 bytes past a
// literal run's start.
static const uint32_t COMP_GROUP_OUTPUT = 16 * 18 + 16;
static const uint32_t COMP_GROUP_INPUT = 32 + 16;

// Decodes one COMP token under flag bit 0 of c; false when it would read past
// the input, write past the output or reach before the output's start.
static inline bool DecodeCompToken(uint32_t c, const uint8_t *&in, const uint8_t *end, uint8_t *&out,
                                   uint8_t *outStart, uint8_t *outEnd)
{
    if (c & 1)
    {
        if (end - in < 2)
            return false;
        uint32_t b0 = in[0];
        uint32_t b1 = in[1];
        in += 2;
        uint32_t distance = ((b0 & 0xF0) << 4) | b1;
        uint32_t length = (b0 & 0x0F) + 3;
        if (distance == 0 || distance > (uint32_t)(out - outStart) || length > (uint32_t)(outEnd - out))
            return false;
        CopyMatchExact(out, distance, length);
        out += length;
    }
    else
    {
        if (in >= end || out >= outEnd)
            return false;
        *out++ = *in++;
    }
    return true;
}

// Decodes a whole group of 16 tokens whose input and output are known to fit
// (with the slack above): literal runs in one copy, matches in wide moves
// when the distance allows, and only the distance tested per token.
static inline bool DecodeCompGroup(uint32_t c, const uint8_t *&in, uint8_t *&out, uint8_t *outStart)
{
    while (c != 1)
    {
        if (c & 1)
        {
            uint32_t b0 = in[0];
            uint32_t b1 = in[1];
            in += 2;
            uint32_t distance = ((b0 & 0xF0) << 4) | b1;
            uint32_t length = (b0 & 0x0F) + 3;
            if (distance == 0 || distance > (uint32_t)(out - outStart))
                return false;
            CopyMatchWide(out, distance, length);
            out += length;
            c >>= 1;
        }
        else
        {
            uint32_t run = (uint32_t)__builtin_ctz(c);
            MatchMove16(out, in);
            out += run;
            in += run;
            c >>= run;
        }
    }
    return true;
}

// While at least 32 input bytes remain a whole flag word's 16 tokens are decoded
// in one go (two bytes per token at most, so the group cannot overrun the input);
// near the end tokens are decoded one at a time until the input ends exactly.
int DecompressCOMP(const void *block, int blockSize, void *destination, int destinationSize)
{
    CompressedBlockHeader header;
    if (destination == nullptr || !ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    if (header.Magic != COMPRESSED_MAGIC_COMP)
        return 0;
    const uint32_t total = header.TotalSize;
    if (total < (uint32_t)COMPRESSED_BLOCK_HEADER_SIZE || total > (uint32_t)blockSize || destinationSize < 0)
        return DECOMPRESS_ERROR;
    // The caller sized the destination from the header; nothing is written past either.
    const uint32_t room =
        header.UncompressedSize < (uint32_t)destinationSize ? header.UncompressedSize : (uint32_t)destinationSize;

    const uint8_t *in = (const uint8_t *)block + COMPRESSED_BLOCK_HEADER_SIZE;
    const uint8_t *const end = (const uint8_t *)block + total;
    if (header.StoredFlag == 1)
    {
        uint32_t count = total - COMPRESSED_BLOCK_HEADER_SIZE;
        if (count > room)
            return DECOMPRESS_ERROR;
        std::memcpy(destination, in, count);
        return (int)count;
    }

    uint8_t *const outStart = (uint8_t *)destination;
    uint8_t *const outEnd = outStart + room;
    uint8_t *out = outStart;
    uint32_t c = 1;
    while (in != end)
    {
        if (c == 1)
        {
            if (end - in < 2)
                return DECOMPRESS_ERROR;
            c = in[0] | (uint32_t)in[1] << 8 | 0x10000u;
            in += 2;
        }
        if (end - in < 32)
        {
            if (!DecodeCompToken(c, in, end, out, outStart, outEnd))
                return DECOMPRESS_ERROR;
            c >>= 1;
            continue;
        }
        // A whole group: c holds a fresh word here, since groups only follow groups.
        if ((uint32_t)(end - in) >= COMP_GROUP_INPUT && (uint32_t)(outEnd - out) >= COMP_GROUP_OUTPUT)
        {
            if (!DecodeCompGroup(c, in, out, outStart))
                return DECOMPRESS_ERROR;
            c = 1;
            continue;
        }
        for (int i = 0; i < 16; i++)
        {
            if (!DecodeCompToken(c, in, end, out, outStart, outEnd))
                return DECOMPRESS_ERROR;
            c >>= 1;
        }
    }
    return (int)(out - outStart);
}
