#include "base/files/JdlzDecoder.h"

#include "base/files/CompressedBlock.h"

#include <cstring>

// Copies a match of length bytes from distance back; overlapping copies repeat
// what they are writing (distance 1 is a run of the previous byte).
static void CopyMatch(uint8_t *out, uint32_t distance, uint32_t length)
{
    const uint8_t *from = out - distance;
    if (distance >= length)
        std::memcpy(out, from, length);
    else if (distance == 1)
        std::memset(out, from[0], length);
    else
        for (uint32_t i = 0; i < length; i++)
            out[i] = from[i];
}

// The decoder follows the stream exactly as the data tools lay it out: a token
// flag byte F and a match flag byte G, each refilled from the input right where
// its eight flags run out, and a count R of input bytes still to account for.
// Beyond that it checks every read and write against the two buffers.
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
    uint8_t *const outStart = (uint8_t *)destination;
    uint8_t *const outEnd = outStart + size;
    uint8_t *out = outStart;
    uint32_t f = base[16] | 0x100u;
    uint32_t g = base[17] | 0x100u;
    // Invariant: in + remaining <= base + total, so checking remaining bounds every read.
    uint32_t remaining = total - 18;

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
            CopyMatch(out, distance, length);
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
