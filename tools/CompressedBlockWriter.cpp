/*
 * Appends a block's 16-byte header and later patches its total size, which includes the header
 * itself.
 */
#include "tools/CompressedBlockWriter.h"

size_t WriteCompressedBlockHeader(ByteWriter *out, uint32_t magic, uint8_t version, uint16_t storedFlag,
                                  uint32_t uncompressedSize, uint32_t totalSize)
{
    size_t offset = out->Size();
    out->WriteU32(magic);
    out->WriteU8(version);
    out->WriteU8(0);
    out->WriteU16(storedFlag);
    out->WriteU32(uncompressedSize);
    out->WriteU32(totalSize);
    return offset;
}

void PatchCompressedBlockTotal(ByteWriter *out, size_t headerOffset)
{
    // The field follows 4 + 1 + 1 + 2 + 4 = 12 bytes.
    out->PatchU32(headerOffset + 12, (uint32_t)(out->Size() - headerOffset));
}
