/*
 * Frames data unchanged as a block: the header goes first, and its returned position lets the
 * total be patched once the payload is written.
 */
#include "tools/RawwEncoder.h"

#include "base/files/CompressedBlock.h"
#include "tools/CompressedBlockWriter.h"

void EncodeRAWW(const uint8_t *data, size_t size, ByteWriter *out)
{
    size_t header = WriteCompressedBlockHeader(out, COMPRESSED_MAGIC_RAWW, COMPRESSED_VERSION_OTHER, 0,
                                               (uint32_t)size, 0);
    out->WriteBytes(data, size);
    PatchCompressedBlockTotal(out, header);
}
