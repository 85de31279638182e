#pragma once
// Chunk trees for the pack tests, loaded in pool memory on a 128-byte
// boundary (so that the alignments the writers give hold), as bundles are.
#include "base/MemoryPool.h"
#include "base/files/bChunk.h"
#include "tools/ChunkWriter.h"

#include <cstring>
#include <vector>

struct PoolTree
{
    uint8_t *Data = nullptr;
    int Size = 0;

    PoolTree() = default;
    explicit PoolTree(const std::vector<uint8_t> &bytes) { Set(bytes); }
    PoolTree(const PoolTree &) = delete;
    PoolTree &operator=(const PoolTree &) = delete;
    ~PoolTree() { Free(); }

    void Set(const std::vector<uint8_t> &bytes)
    {
        Free();
        Size = (int)bytes.size();
        Data = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        std::memcpy(Data, bytes.data(), bytes.size());
    }
    void Free()
    {
        if (Data != nullptr)
            bFree(Data);
        Data = nullptr;
        Size = 0;
    }
    // The top-level chunks of the tree in order.
    std::vector<bChunk *> Chunks() const
    {
        std::vector<bChunk *> out;
        for (int at = 0; at + 8 <= Size; at += 8 + (int)((bChunk *)(Data + at))->GetSize())
            out.push_back((bChunk *)(Data + at));
        return out;
    }
};
