// bChunk: the unit of every data file. A chunk is a 32-bit id, a 32-bit payload
// size and the payload; chunks lie back to back. Bit 31 of the id marks a
// container whose payload is itself a sequence of chunks; id 0 is padding
// ("BCHUNK_NULL"), which every walk passes over.
//
// Chunk trees come from files, so nothing here trusts a size: bCheckChunks
// proves that every chunk of a tree lies inside its parent and the buffer and
// that no container sits deeper than BCHUNK_MAX_DEPTH levels, and the tree
// operations refuse a buffer that fails it. Owners that receive a container
// from the loaders may walk its children with GetFirstChunk / GetNext /
// GetLastChunk without further checks: the loaders checked the whole tree.
#pragma once

#include <cstdint>
#include <cstring>

const uint32_t BCHUNK_CONTAINER = 0x80000000u;
const uint32_t BCHUNK_NULL = 0;
const int BCHUNK_HEADER_SIZE = 8;

// Trees may hold chunks on levels 0 (the top) to 9; a container on level 9
// would open a tenth level below the top and is refused.
const int BCHUNK_MAX_DEPTH = 10;

// Filler byte of the padding chunks written by AlignChunks.
const uint8_t BCHUNK_PADDING_FILL = 0x11;

// One chunk header as it lies in the data: little-endian fields at any byte
// alignment, the payload right behind it.
struct bChunk
{
    uint8_t IdBytes[4];
    uint8_t SizeBytes[4];

    uint32_t GetID() const
    {
        uint32_t v;
        std::memcpy(&v, IdBytes, 4);
        return v;
    }
    uint32_t GetSize() const
    {
        uint32_t v;
        std::memcpy(&v, SizeBytes, 4);
        return v;
    }
    void SetID(uint32_t id) { std::memcpy(IdBytes, &id, 4); }
    void SetSize(uint32_t size) { std::memcpy(SizeBytes, &size, 4); }
    bool IsContainer() const { return (GetID() & BCHUNK_CONTAINER) != 0; }

    uint8_t *GetData() { return (uint8_t *)this + BCHUNK_HEADER_SIZE; }
    const uint8_t *GetData() const { return (const uint8_t *)this + BCHUNK_HEADER_SIZE; }
    // The chunk after this one.
    bChunk *GetNext() { return (bChunk *)(GetData() + GetSize()); }
    const bChunk *GetNext() const { return (const bChunk *)(GetData() + GetSize()); }
    // A container's children run from GetFirstChunk up to (not including) GetLastChunk.
    bChunk *GetFirstChunk() { return (bChunk *)GetData(); }
    bChunk *GetLastChunk() { return GetNext(); }
    const bChunk *GetFirstChunk() const { return (const bChunk *)GetData(); }
    const bChunk *GetLastChunk() const { return GetNext(); }
    // The payload from its first 16-byte boundary on (many records are laid so).
    uint8_t *GetAlignedData16() { return (uint8_t *)(((uintptr_t)GetData() + 15) & ~(uintptr_t)15); }

    // Diagnostic name, see bGetChunkName.
    const char *GetName() const;
};
static_assert(sizeof(bChunk) == 8, "bChunk header is 8 bytes");
static_assert(alignof(bChunk) == 1, "bChunk may lie at any byte");

// "BCHUNK_NULL" for id 0, else "BCHUNK_0x%08X". The text lives in one of four
// rotating buffers, so it stays valid until four more names are made.
const char *bGetChunkName(uint32_t id);

// What bCheckChunkTree finds.
enum bChunkTreeCheck
{
    BCHUNK_TREE_OK = 0,
    BCHUNK_TREE_MALFORMED = 1,  // a size runs past its parent or the buffer
    BCHUNK_TREE_TOO_DEEP = 2,   // well-formed as far as read, but nests too deep
};

// Checks [chunks, chunks + size) as a chunk tree; see bCheckChunks.
bChunkTreeCheck bCheckChunkTree(const void *chunks, int size, int depth = 0);

// True when [chunks, chunks + size) is a well-formed tree: every header and
// payload lies inside its parent (the buffer at the top), containers' payloads
// are again chunk sequences, and nothing nests deeper than BCHUNK_MAX_DEPTH
// levels counting from depth (the level of the buffer's top chunks).
bool bCheckChunks(const void *chunks, int size, int depth = 0);

// The number of top-level chunks in a checked buffer.
int bCountChunks(const void *chunks, int size);

// Re-lays a chunk tree so that every chunk lands at an offset congruent to its
// source address modulo 128, with padding chunks (at least 9 bytes, filled
// 0x11) in between; containers that end up empty are dropped. Mode 0 copies
// (or only measures with a null destination), mode 1 checks and produces
// nothing. Returns the end offset, or -1 when the tree is malformed, nests too
// deep (also reported on the alert channel) or the copy would pass destinationSize.
int AlignChunks(int mode, const bChunk *chunks, int size, uint8_t *destination, int destinationSize,
                int startOffset, int depth);

// Turns a chunk tree into padding in place: containers' children first, then
// each chunk's id (and a container's size) set to 0. False, changing nothing,
// for a malformed tree.
bool ClearChunks(bChunk *chunks, int size);
