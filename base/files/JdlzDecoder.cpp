#include "base/files/JdlzDecoder.h"

#include "base/files/CompressedBlock.h"
#include "base/files/MatchCopy.h"

#include <cstring>

// Room the fast loop keeps at both ends: it reads at most 10 bytes ahead of the
// input position (a literal run of up to 8, or a match and two flag bytes),
// and writes at most 48 bytes for a far match (length 3 to 34) or a literal
// run; a near match (up to 4098 bytes) is measured against the room left.
static const uint32_t JDLZ_INPUT_MARGIN = 16;
static const uint32_t JDLZ_OUTPUT_MARGIN = 64;

// The decoder follows the stream exactly as the data tools lay it out: a token
// flag byte F and a match flag byte G, each refilled from the input right where
// its eight flags run out, and a count R of input bytes still to account for.
// Every read and write is bounded by the two buffers. While both are far from
// their ends, a fast loop takes runs of literals in one copy and copies
// matches in wide moves, testing the bounds once per token; near the ends the
// careful loop takes over, token by token.
int DecompressJDLZ(const void *block, int blockSize, void *destination, int destinationSize)
{
    CompressedBlockHeader header;
    if (destination == nullptr || !ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    if (header.Magic != COMPRESSED_MAGIC_JDLZ || header.Version != COMPRESSED_VERSION_JDLZ)
        return 0;
    const uint32_t total = header.TotalSize;
    const uint32_t size = header.UncompressedSize;
    if (total < 18 || total > (uint32_t)blockSize || destinationSize < 0 ||
        size > (uint32_t)destinationSize)
        return DECOMPRESS_ERROR;

    const uint8_t *base = (const uint8_t *)block;
    const uint8_t *in = base + 18;
    const uint8_t *const inEnd = base + total;
    uint8_t *const outStart = (uint8_t *)destination;
    uint8_t *const outEnd = outStart + size;
    uint8_t *out = outStart;
    uint32_t f = base[16] | 0x100u;
    uint32_t g = base[17] | 0x100u;

    // Fast loop: the input left is exactly R here, since no literal is dropped
    // while the output is far from its end.
    while ((uint32_t)(inEnd - in) >= JDLZ_INPUT_MARGIN && (uint32_t)(outEnd - out) >= JDLZ_OUTPUT_MARGIN)
    {
        if (!(f & 1))
        {
            // A run of literals up to the next match flag or the end of F.
            uint32_t run = (uint32_t)__builtin_ctz(f);
            MatchMove8(out, in);
            out += run;
            in += run;
            f >>= run;
        }
        else if (!(g & 1))
        {
            // Far match: distance 17 to 2064, so 16-byte moves never overlap.
            uint32_t b0 = in[0];
            uint32_t length = (b0 & 0x1F) + 3;
            uint32_t distance = ((b0 >> 5) << 8 | in[1]) + 17;
            if (distance > (uint32_t)(out - outStart))
                return DECOMPRESS_ERROR;
            const uint8_t *from = out - distance;
            MatchMove16(out, from);
            MatchMove16(out + 16, from + 16);
            if (length > 32)
                MatchMove16(out + 32, from + 32);
            out += length;
            in += 2;
            g >>= 1;
            f >>= 1;
        }
        else
        {
            // Near match: distance 1 to 16, length 3 to 4098.
            uint32_t b0 = in[0];
            uint32_t length = ((b0 >> 4) << 8 | in[1]) + 3;
            uint32_t distance = (b0 & 0x0F) + 1;
            uint32_t room = (uint32_t)(outEnd - out);
            if (distance > (uint32_t)(out - outStart) || length > room)
                return DECOMPRESS_ERROR;
            if (length + 16 <= room)
                CopyMatchWide(out, distance, length);
            else
                CopyMatchExact(out, distance, length);
            out += length;
            in += 2;
            g >>= 1;
            f >>= 1;
        }
        if (f == 1)
            f = *in++ | 0x100u;
        if (g == 1)
            g = *in++ | 0x100u;
    }

    // Careful loop: invariant in + remaining <= inEnd, so checking remaining bounds every read.
    uint32_t remaining = (uint32_t)(inEnd - in);
    while (remaining != 0)
    {
        if (f & 1)
        {
            if (remaining < 2)
                return DECOMPRESS_ERROR;
            uint32_t b0 = in[0];
            uint32_t b1 = in[1];
            uint32_t length;
            uint32_t distance;
            if (g & 1)
            {
                length = ((b0 >> 4) << 8 | b1) + 3;
                distance = (b0 & 0x0F) + 1;
            }
            else
            {
                length = (b0 & 0x1F) + 3;
                distance = ((b0 >> 5) << 8 | b1) + 17;
            }
            if (distance > (uint32_t)(out - outStart) || length > (uint32_t)(outEnd - out))
                return DECOMPRESS_ERROR;
            CopyMatchExact(out, distance, length);
            out += length;
            g >>= 1;
            in += 2;
            remaining -= 2;
        }
        else
        {
            // A literal past the declared size is dropped without consuming its byte.
            if (out < outEnd)
                *out++ = *in++;
            remaining -= 1;
        }
        f >>= 1;
        if (f == 1)
        {
            if (remaining == 0)
                break;
            f = *in++ | 0x100u;
            remaining -= 1;
        }
        if (g == 1)
        {
            if (remaining == 0)
                break;
            g = *in++ | 0x100u;
            remaining -= 1;
        }
    }
    if (out != outEnd)
        return DECOMPRESS_ERROR;
    return (int)size;
}
