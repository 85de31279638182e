// Compressed blocks: a 16-byte header followed by coded data in one of four
// codings, "JDLZ", "HUFF", "RAWW" (stored) and "COMP". Bundles and some packs
// arrive this way; the loader reads the header, allocates the uncompressed size
// and decodes into it.
//
// Every decoder writes only into the caller's destination, never allocates, and
// is bounded by both buffers: it reads nothing past blockSize, writes nothing
// past destinationSize, and no match reaches before the destination's start.
// Results: the decoded byte count on success (see each decoder), 0 for a block
// it does not recognise (null pointers, wrong magic or version), and
// DECOMPRESS_ERROR for a recognised block that is corrupt, truncated or larger
// than the destination.
#pragma once

#include <cstdint>

const int COMPRESSED_BLOCK_HEADER_SIZE = 16;
const int DECOMPRESS_ERROR = -1;

// The four magics as little-endian words ("JDLZ" etc. in file order).
const uint32_t COMPRESSED_MAGIC_JDLZ = 0x5A4C444Au;
const uint32_t COMPRESSED_MAGIC_HUFF = 0x46465548u;
const uint32_t COMPRESSED_MAGIC_RAWW = 0x57574152u;
const uint32_t COMPRESSED_MAGIC_COMP = 0x504D4F43u;

const uint8_t COMPRESSED_VERSION_JDLZ = 2;
const uint8_t COMPRESSED_VERSION_OTHER = 1;

// The header as it lies in the file (little-endian).
struct CompressedBlockHeader
{
    uint32_t Magic;
    uint8_t Version;          // 2 for JDLZ, 1 for the others
    uint8_t Unused;
    uint16_t StoredFlag;      // COMP only: 1 = the data is stored, not coded
    uint32_t UncompressedSize;
    uint32_t TotalSize;       // whole block including this header (JDLZ and COMP read it)
};
static_assert(sizeof(CompressedBlockHeader) == 16, "CompressedBlockHeader is 16 bytes");
static_assert(__builtin_offsetof(CompressedBlockHeader, Version) == 4, "version at 4");
static_assert(__builtin_offsetof(CompressedBlockHeader, StoredFlag) == 6, "stored flag at 6");
static_assert(__builtin_offsetof(CompressedBlockHeader, UncompressedSize) == 8, "size at 8");
static_assert(__builtin_offsetof(CompressedBlockHeader, TotalSize) == 12, "total size at 12");

// Copies the header out of a block at any alignment; false when the block is
// null or shorter than a header.
bool ReadCompressedBlockHeader(const void *block, int blockSize, CompressedBlockHeader *header);

// 1 when the block starts with one of the four magics and the version that goes
// with it, else 0. Loaders call it before trusting the uncompressed size.
int IsCompressedHeader(const void *block, int blockSize);

// Decodes any of the four codings by its magic (the version is left to the
// decoder). Returns what the matching decoder returns, or 0 for an unknown magic.
int Decompress(const void *block, int blockSize, void *destination, int destinationSize);

// Stored block: copies the header's uncompressed size from offset 16.
int DecompressRAWW(const void *block, int blockSize, void *destination, int destinationSize);
