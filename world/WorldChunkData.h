#pragma once
// Where the records of a track-world chunk lie. Records are read in place, so a
// run of them must start on a 4-byte boundary (the data tools lay every payload
// so); a payload that does not is treated as holding no records.

#include "base/files/bChunk.h"

#include <cstdint>

struct ChunkSpan
{
    uint8_t *Data;
    uint32_t Size;

    // The number of whole records of a size in the span.
    uint32_t Count(uint32_t recordSize) const { return Size / recordSize; }
    bool IsEmpty() const { return Size == 0; }
};

// The payload right after the chunk header.
inline ChunkSpan GetChunkRecords(bChunk *chunk)
{
    ChunkSpan span = {chunk->GetData(), chunk->GetSize()};
    if (((uintptr_t)span.Data & 3) != 0)
        span.Size = 0;
    return span;
}

// The payload from its first 16-byte boundary on (empty when that lies past the end).
inline ChunkSpan GetChunkRecordsAligned16(bChunk *chunk)
{
    uint8_t *start = chunk->GetData();
    uint8_t *aligned = chunk->GetAlignedData16();
    uint32_t skip = (uint32_t)(aligned - start);
    ChunkSpan span = {aligned, chunk->GetSize() > skip ? chunk->GetSize() - skip : 0};
    return span;
}
