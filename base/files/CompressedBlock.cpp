/*
 * Recognises a compressed block by the magic in its 16-byte header and hands it to the matching
 * decoder, except for stored RAWW data, which is copied out here.
 */
#include "base/files/CompressedBlock.h"

#include "base/files/CompDecoder.h"
#include "base/files/HuffDecoder.h"
#include "base/files/JdlzDecoder.h"

#include <cstring>

bool ReadCompressedBlockHeader(const void *block, int blockSize, CompressedBlockHeader *header)
{
    if (block == nullptr || blockSize < COMPRESSED_BLOCK_HEADER_SIZE)
        return false;
    std::memcpy(header, block, sizeof(*header));
    return true;
}

int IsCompressedHeader(const void *block, int blockSize)
{
    CompressedBlockHeader header;
    if (!ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    switch (header.Magic)
    {
    case COMPRESSED_MAGIC_JDLZ:
        return header.Version == COMPRESSED_VERSION_JDLZ ? 1 : 0;
    case COMPRESSED_MAGIC_HUFF:
    case COMPRESSED_MAGIC_RAWW:
    case COMPRESSED_MAGIC_COMP:
        // A COMP block with version 2 gives 0 here, yet Decompress would still decode it, since
        // DecompressCOMP tests only the magic.
        return header.Version == COMPRESSED_VERSION_OTHER ? 1 : 0;
    default:
        return 0;
    }
}

int Decompress(const void *block, int blockSize, void *destination, int destinationSize)
{
    CompressedBlockHeader header;
    if (destination == nullptr || !ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    switch (header.Magic)
    {
    case COMPRESSED_MAGIC_JDLZ:
        return DecompressJDLZ(block, blockSize, destination, destinationSize);
    case COMPRESSED_MAGIC_HUFF:
        return DecompressHUFF(block, blockSize, destination, destinationSize);
    case COMPRESSED_MAGIC_RAWW:
        return DecompressRAWW(block, blockSize, destination, destinationSize);
    case COMPRESSED_MAGIC_COMP:
        return DecompressCOMP(block, blockSize, destination, destinationSize);
    default:
        return 0;
    }
}

int DecompressRAWW(const void *block, int blockSize, void *destination, int destinationSize)
{
    CompressedBlockHeader header;
    if (destination == nullptr || !ReadCompressedBlockHeader(block, blockSize, &header))
        return 0;
    if (header.Magic != COMPRESSED_MAGIC_RAWW || header.Version != COMPRESSED_VERSION_OTHER)
        return 0;
    uint32_t size = header.UncompressedSize;
    // The sign test must come first: cast to unsigned, a destinationSize of -1 would become
    // 4294967295 and admit every size. The subtraction below cannot go negative, because the
    // header read already refused blocks under 16 bytes. With blockSize 20 and size 5, 5 > 4 gives
    // the error.
    if (destinationSize < 0 || size > (uint32_t)destinationSize ||
        size > (uint32_t)(blockSize - COMPRESSED_BLOCK_HEADER_SIZE))
        return DECOMPRESS_ERROR;
    std::memcpy(destination, (const uint8_t *)block + COMPRESSED_BLOCK_HEADER_SIZE, size);
    // An empty block also returns 0, the same value as an unrecognised one; TotalSize and bytes
    // after the payload are ignored.
    return (int)size;
}
