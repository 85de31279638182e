// The shared body of the block-decoder fuzz targets: decode the input into a
// heap destination of exactly the declared size (capped), so that the address
// sanitizer sees any write past it, and check the result's range.
#pragma once

#include "base/files/CompressedBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

typedef int (*FuzzDecoderFunction)(const void *block, int blockSize, void *destination, int destinationSize);

static const uint32_t FUZZ_MAX_OUTPUT = 1 << 16;

inline void FuzzDecoder(FuzzDecoderFunction decoder, const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return;
    CompressedBlockHeader header = {};
    uint32_t declared = ReadCompressedBlockHeader(data, (int)size, &header) ? header.UncompressedSize : 0;
    // Vary the room: exactly the declared size, or a little less or more.
    uint32_t capacity = declared > FUZZ_MAX_OUTPUT ? FUZZ_MAX_OUTPUT : declared;
    if (size > 0 && (data[size - 1] & 3) == 1 && capacity > 0)
        capacity--;
    else if (size > 0 && (data[size - 1] & 3) == 2)
        capacity++;
    // The block in a buffer of its own exact size, for the same reason.
    std::vector<uint8_t> block(data, data + size);
    // No spare byte: a write one past the room must land outside the allocation.
    uint8_t *destination = new uint8_t[capacity];
    int result = decoder(block.data(), (int)size, destination, (int)capacity);
    delete[] destination;
    if (result < DECOMPRESS_ERROR || result > (int)capacity)
        std::abort();
}
