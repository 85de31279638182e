/*
 * Vets the bytes of a resource bundle in stages, each answering with a verdict code: negative for
 * a refusal, 0 or 1 for the two good outcomes. CheckResourceBlock looks at the header and yields
 * the uncompressed size, which is the destination size that DecodeResourceBlock then has to fill
 * exactly. CheckResourceTree validates the chunk layout of plain or decoded bytes.
 */
#include "base/files/ResourceFileCheck.h"

#include "base/files/CompressedBlock.h"
#include "base/files/bChunk.h"

int CheckResourceBlock(const void *data, int size, uint32_t *uncompressed_size)
{
    *uncompressed_size = 0;
    if (!data || size <= 0 || !IsCompressedHeader(data, size))
        return RESOURCE_BLOCK_PLAIN;
    CompressedBlockHeader header;
    if (!ReadCompressedBlockHeader(data, size, &header))
        return RESOURCE_BLOCK_PLAIN;
    if (header.UncompressedSize > RESOURCEFILE_MAX_UNCOMPRESSED)
        return RESOURCE_BLOCK_TOO_LARGE;
    // Nothing is ever compressed into nothing: a header that says so is damaged.
    if (header.UncompressedSize == 0)
        return RESOURCE_BLOCK_EMPTY;
    // JDLZ and COMP read their block length; it must lie within what was read.
    bool reads_total = header.Magic == COMPRESSED_MAGIC_JDLZ || header.Magic == COMPRESSED_MAGIC_COMP;
    // TotalSize may be smaller than the buffer but not larger: with size 100, a TotalSize of 100
    // passes and 101 is refused. Other formats skip this test.
    if (reads_total &&
        (header.TotalSize < (uint32_t)COMPRESSED_BLOCK_HEADER_SIZE || header.TotalSize > (uint32_t)size))
        return RESOURCE_BLOCK_BAD_LENGTH;
    *uncompressed_size = header.UncompressedSize;
    return RESOURCE_BLOCK_COMPRESSED;
}

int DecodeResourceBlock(const void *block, int block_size, void *destination, int destination_size)
{
    // Nothing to fill counts as success, without calling Decompress.
    if (destination_size == 0)
        return RESOURCE_BLOCK_COMPRESSED;
    int produced = Decompress(block, block_size, destination, destination_size);
    return produced == destination_size ? RESOURCE_BLOCK_COMPRESSED : RESOURCE_BLOCK_BAD_DATA;
}

int CheckResourceTree(const void *data, int size)
{
    // Only a size of exactly 0 counts as no data; a negative size goes on to bCheckChunks, which
    // refuses it.
    if (!data || size == 0)
        return RESOURCE_BLOCK_PLAIN;
    return bCheckChunks(data, size) ? RESOURCE_BLOCK_PLAIN : RESOURCE_BLOCK_BAD_TREE;
}

const char *GetResourceBlockVerdictText(int verdict)
{
    switch (verdict)
    {
    case RESOURCE_BLOCK_PLAIN:
        return "plain";
    case RESOURCE_BLOCK_COMPRESSED:
        return "compressed";
    case RESOURCE_BLOCK_TOO_LARGE:
        return "uncompressed size too large";
    case RESOURCE_BLOCK_BAD_LENGTH:
        return "block length does not match the file";
    case RESOURCE_BLOCK_BAD_DATA:
        return "compressed block does not decode";
    case RESOURCE_BLOCK_BAD_TREE:
        return "chunk tree is malformed";
    case RESOURCE_BLOCK_EMPTY:
        return "compressed block claims 0 uncompressed bytes";
    }
    return "unknown";
}
