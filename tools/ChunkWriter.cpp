#include "tools/ChunkWriter.h"

#include "base/files/bChunk.h"

#include <cassert>

void ChunkWriter::BeginChunk(uint32_t id)
{
    mOpen.push_back(mOut.Size());
    mOut.WriteU32(id);
    mOut.WriteU32(0);
}

void ChunkWriter::EndChunk()
{
    assert(!mOpen.empty());
    size_t start = mOpen.back();
    mOpen.pop_back();
    mOut.PatchU32(start + 4, (uint32_t)(mOut.Size() - start - 8));
}

void ChunkWriter::AddChunk(uint32_t id, const void *payload, size_t size)
{
    mOut.WriteU32(id);
    mOut.WriteU32((uint32_t)size);
    mOut.WriteBytes(payload, size);
}

void ChunkWriter::AddPadding(size_t totalBytes)
{
    assert(totalBytes >= 8);
    mOut.WriteU32(0);
    mOut.WriteU32((uint32_t)(totalBytes - 8));
    mOut.WriteFill(BCHUNK_PADDING_FILL, totalBytes - 8);
}

// Pads so that the given position (counted as if the padding were not there)
// moves onto an alignment boundary: a padding chunk needs its 8-byte header and,
// like the game's own padding, at least one payload byte.
void ChunkWriter::PadTo(size_t position, size_t alignment)
{
    if (alignment <= 1)
        return;
    size_t pad = (alignment - position % alignment) % alignment;
    if (pad == 0)
        return;
    while (pad < 9)
        pad += alignment;
    AddPadding(pad);
}

void ChunkWriter::AlignNextChunk(size_t alignment)
{
    PadTo(mOut.Size(), alignment);
}

void ChunkWriter::AlignNextPayload(size_t alignment)
{
    PadTo(mOut.Size() + 8, alignment);
}
