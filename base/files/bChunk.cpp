/*
 * Validates, counts, re-lays and clears trees of chunks held in one flat buffer. bCheckChunkTree
 * is the gate: it proves sizes and nesting first, and AlignChunks and ClearChunks hand the tree to
 * recursive helpers that rely on those sizes only once it has passed. bCountChunks makes no check
 * itself, so its callers need a checked buffer. Chunk names come from a small shared ring of
 * buffers.
 */
#include "base/files/bChunk.h"

#include "base/core/PrintChannels.h"

#include <cstdio>

// The longest name is 17 characters plus the terminator, so 20 bytes hold it.
static char gChunkNames[4][20];
static int gChunkNameIndex;

const char *bGetChunkName(uint32_t id)
{
    char *name = gChunkNames[gChunkNameIndex];
    gChunkNameIndex = (gChunkNameIndex + 1) & 3;
    if (id == BCHUNK_NULL)
        std::snprintf(name, sizeof(gChunkNames[0]), "BCHUNK_NULL");
    else
        std::snprintf(name, sizeof(gChunkNames[0]), "BCHUNK_0x%08X", id);
    return name;
}

const char *bChunk::GetName() const
{
    return bGetChunkName(GetID());
}

bChunkTreeCheck bCheckChunkTree(const void *chunks, int size, int depth)
{
    if (size < 0 || (chunks == nullptr && size != 0))
        return BCHUNK_TREE_MALFORMED;
    // Tested before the loop, so even an empty container on level 9 is refused, although it holds
    // no chunk on level 10.
    if (depth >= BCHUNK_MAX_DEPTH)
        return BCHUNK_TREE_TOO_DEEP;
    const uint8_t *p = (const uint8_t *)chunks;
    const uint8_t *end = p + size;
    while (p < end)
    {
        if (end - p < BCHUNK_HEADER_SIZE)
            return BCHUNK_TREE_MALFORMED;
        const bChunk *chunk = (const bChunk *)p;
        // The size is compared with the bytes left instead of being added to p, so a huge value
        // cannot wrap. With 20 bytes left, a payload of 12 passes and 13 does not; a size that
        // passes also fits an int.
        uint64_t chunkSize = chunk->GetSize();
        if (chunkSize > (uint64_t)(end - p - BCHUNK_HEADER_SIZE))
            return BCHUNK_TREE_MALFORMED;
        if (chunk->IsContainer())
        {
            bChunkTreeCheck inner = bCheckChunkTree(chunk->GetData(), (int)chunkSize, depth + 1);
            if (inner != BCHUNK_TREE_OK)
                return inner;
        }
        p += BCHUNK_HEADER_SIZE + chunkSize;
    }
    return BCHUNK_TREE_OK;
}

bool bCheckChunks(const void *chunks, int size, int depth)
{
    return bCheckChunkTree(chunks, size, depth) == BCHUNK_TREE_OK;
}

int bCountChunks(const void *chunks, int size)
{
    int count = 0;
    const uint8_t *p = (const uint8_t *)chunks;
    const uint8_t *end = p + size;
    for (; p < end; p = (const uint8_t *)((const bChunk *)p)->GetNext())
        count++;
    return count;
}

// The body of AlignChunks once the tree has been checked. Each chunk gets the
// padding that puts it at an offset congruent to its source address modulo 128;
// a container is written only when its children produced something.
static int AlignCheckedChunks(int mode, const bChunk *chunks, int size, uint8_t *destination,
                              int destinationSize, int startOffset)
{
    int offset = startOffset;
    const uint8_t *p = (const uint8_t *)chunks;
    const uint8_t *end = p + size;
    while (p < end)
    {
        const bChunk *chunk = (const bChunk *)p;
        const int chunkSize = (int)chunk->GetSize();
        if (mode == 0)
        {
            // A padding chunk needs its 8-byte header and at least one filler byte, so gaps of 1
            // to 8 grow by 128, which keeps the congruence. With a source address at 16 modulo 128
            // and an offset of 12 the gap is 4, so 132 bytes are written: a header and a payload
            // of 124.
            int pad = (int)(((uintptr_t)p - (uintptr_t)offset) & 127);
            if (pad >= 1 && pad <= 8)
                pad += 128;
            if (pad != 0 && destination != nullptr)
            {
                if (pad > destinationSize - offset)
                    return -1;
                bChunk *padding = (bChunk *)(destination + offset);
                padding->SetID(BCHUNK_NULL);
                padding->SetSize((uint32_t)(pad - BCHUNK_HEADER_SIZE));
                std::memset(padding->GetData(), BCHUNK_PADDING_FILL, pad - BCHUNK_HEADER_SIZE);
            }
            offset += pad;
        }
        if (chunk->IsContainer())
        {
            // The children are laid out first, past a gap kept for the header, because the
            // container's new size is known only from where they end.
            int childEnd = AlignCheckedChunks(mode, chunk->GetFirstChunk(), chunkSize, destination,
                                              destinationSize, offset + BCHUNK_HEADER_SIZE);
            if (childEnd < 0)
                return -1;
            // In mode 1 leaves add nothing, so no container passes this test and the start offset
            // comes back unchanged.
            if (childEnd != offset + BCHUNK_HEADER_SIZE)
            {
                if (destination != nullptr)
                {
                    if (BCHUNK_HEADER_SIZE > destinationSize - offset)
                        return -1;
                    bChunk *copy = (bChunk *)(destination + offset);
                    copy->SetID(chunk->GetID());
                    copy->SetSize((uint32_t)(childEnd - offset - BCHUNK_HEADER_SIZE));
                }
                offset = childEnd;
            }
        }
        else if (mode == 0)
        {
            int bytes = BCHUNK_HEADER_SIZE + chunkSize;
            if (destination != nullptr)
            {
                if (bytes > destinationSize - offset)
                    return -1;
                std::memcpy(destination + offset, chunk, bytes);
            }
            offset += bytes;
        }
        p += BCHUNK_HEADER_SIZE + chunkSize;
    }
    return offset;
}

int AlignChunks(int mode, const bChunk *chunks, int size, uint8_t *destination, int destinationSize,
                int startOffset, int depth)
{
    if (startOffset < 0 || (destination != nullptr && destinationSize < 0))
        return -1;
    bChunkTreeCheck check = bCheckChunkTree(chunks, size, depth);
    if (check == BCHUNK_TREE_TOO_DEEP)
    {
        SysPrintAlert("AlignChunks: refused a chunk tree that nests too deep\n");
        return -1;
    }
    if (check != BCHUNK_TREE_OK)
        return -1;
    // The output of a tree never exceeds its size plus 136 bytes of padding per chunk;
    // refuse trees whose offsets could pass an int.
    if ((int64_t)startOffset + (int64_t)size * 18 + 136 > 0x7FFFFFFF)
        return -1;
    // Plain int offsets suffice from here. The bound's factor of 18 comes from the smallest chunk:
    // 8 bytes plus 136 of padding make 144, or 18 times 8.
    return AlignCheckedChunks(mode, chunks, size, destination, destinationSize, startOffset);
}

// Clears a checked tree; sizes are read before the chunk is changed.
static void ClearCheckedChunks(bChunk *chunks, int size)
{
    uint8_t *p = (uint8_t *)chunks;
    uint8_t *end = p + size;
    while (p < end)
    {
        bChunk *chunk = (bChunk *)p;
        uint32_t chunkSize = chunk->GetSize();
        if (chunk->IsContainer())
        {
            ClearCheckedChunks(chunk->GetFirstChunk(), (int)chunkSize);
            // With size 0 the cleared children become siblings behind the empty header, and a walk
            // still covers the same bytes: a container of 24 holding a leaf of 16 turns into
            // padding chunks of 8 and 24 bytes.
            chunk->SetSize(0);
        }
        chunk->SetID(BCHUNK_NULL);
        p += BCHUNK_HEADER_SIZE + chunkSize;
    }
}

bool ClearChunks(bChunk *chunks, int size)
{
    if (!bCheckChunks(chunks, size))
        return false;
    ClearCheckedChunks(chunks, size);
    return true;
}
