// Writes chunk trees: leaf chunks, containers (ids with bit 31) opened and closed
// around their children, and padding chunks (id 0, filled 0x11) that put the
// next chunk or its payload on an alignment boundary. Offsets and alignment are
// counted from the start of the writer's buffer, so a tree written here and
// loaded at an aligned address keeps its alignment.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ChunkWriter
{
public:
    // Opens a chunk (a container or a leaf whose payload is written with Bytes()).
    void BeginChunk(uint32_t id);
    // Closes the innermost open chunk and writes its payload size.
    void EndChunk();
    // A whole leaf chunk.
    void AddChunk(uint32_t id, const void *payload, size_t size);
    // A padding chunk of exactly totalBytes bytes (at least the 8-byte header).
    void AddPadding(size_t totalBytes);
    // Pads (at least 9 bytes when anything is needed) so that the next chunk
    // header starts at a multiple of alignment.
    void AlignNextChunk(size_t alignment);
    // The same for the next chunk's payload (its header then sits 8 bytes before).
    void AlignNextPayload(size_t alignment);

    // The buffer; write the open chunk's payload here.
    ByteWriter &Bytes() { return mOut; }
    const ByteWriter &Bytes() const { return mOut; }
    int OpenChunks() const { return (int)mOpen.size(); }

private:
    void PadTo(size_t target, size_t alignment);

    ByteWriter mOut;
    std::vector<size_t> mOpen;
};
