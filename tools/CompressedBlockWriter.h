// Writes the 16-byte header of a compressed block; the encoders call it and
// patch the total size once the coded data is written.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>

// Appends a header (magic as its little-endian word) and returns its offset.
size_t WriteCompressedBlockHeader(ByteWriter *out, uint32_t magic, uint8_t version, uint16_t storedFlag,
                                  uint32_t uncompressedSize, uint32_t totalSize);
// Sets the total-size field of the header at offset to the bytes written since.
void PatchCompressedBlockTotal(ByteWriter *out, size_t headerOffset);
