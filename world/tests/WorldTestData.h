#pragma once
// Track data for the world tests: chunk trees written with the track data writer,
// copied into pool memory (where loaded bundles live) and loaded and unloaded
// through the chunk-loader dispatch with the program's fixed table installed,
// with a break handler that counts instead of stopping.

#include "base/MemoryPool.h"
#include "base/bBreak.h"
#include "base/files/ChunkLoader.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/ChunkWriter.h"
#include "world/WorldChunkLoaders.h"
#include "world/WorldLinks.h"

#include <cstring>
#include <memory>
#include <vector>

inline int &WorldTestBreaks()
{
    static int sBreaks;
    return sBreaks;
}

inline void CountWorldTestBreak(const char *)
{
    WorldTestBreaks()++;
}

// The offset of the payload of the first chunk with an id in a chunk tree
// (containers are searched too); 0 when there is none.
inline size_t FindChunkPayload(const std::vector<uint8_t> &tree, uint32_t id, size_t start = 0, size_t end = 0)
{
    if (end == 0)
        end = tree.size();
    for (size_t at = start; at + 8 <= end;)
    {
        const bChunk *c = (const bChunk *)(tree.data() + at);
        const size_t next = at + 8 + c->GetSize();
        if (c->GetID() == id)
            return at + 8;
        if (c->IsContainer() && next <= end)
        {
            const size_t inside = FindChunkPayload(tree, id, at + 8, next);
            if (inside != 0)
                return inside;
        }
        at = next;
    }
    return 0;
}

// A chunk tree held in pool memory on a 128-byte boundary, loaded while it lives.
class LoadedTree
{
  public:
    LoadedTree() = default;
    explicit LoadedTree(const std::vector<uint8_t> &tree) { Load(tree); }
    LoadedTree(const LoadedTree &) = delete;
    LoadedTree &operator=(const LoadedTree &) = delete;
    ~LoadedTree() { Unload(); }

    // Loads the tree; false when the walk refused it or a chunk found no owner.
    bool Load(const std::vector<uint8_t> &tree)
    {
        Unload();
        InstallChunkLoaderTable();
        RegisterWorldChunkLoaders();
        mSize = (int)tree.size();
        mBuffer = (uint8_t *)bMalloc(mSize > 0 ? mSize : 1, ALLOC_ALIGN(128));
        std::memcpy(mBuffer, tree.data(), tree.size());
        bBreakHandler old = bSetBreakHandler(CountWorldTestBreak);
        const int breaks = WorldTestBreaks();
        mLoaded = LoadChunks((bChunk *)mBuffer, mSize, "world test");
        bSetBreakHandler(old);
        return mLoaded && breaks == WorldTestBreaks();
    }
    bool Load(const ChunkWriter &w) { return Load(w.Bytes().Bytes()); }

    bool Unload()
    {
        bool ok = true;
        if (mBuffer != nullptr)
        {
            bBreakHandler old = bSetBreakHandler(CountWorldTestBreak);
            const int breaks = WorldTestBreaks();
            if (mLoaded)
                ok = UnloadChunks((bChunk *)mBuffer, mSize, "world test") && breaks == WorldTestBreaks();
            bSetBreakHandler(old);
            bFree(mBuffer);
        }
        mBuffer = nullptr;
        mLoaded = false;
        return ok;
    }

    uint8_t *Data() const { return mBuffer; }
    int Size() const { return mSize; }

  private:
    uint8_t *mBuffer = nullptr;
    int mSize = 0;
    bool mLoaded = false;
};

// Chunk trees loaded one after another and unloaded newest first.
class LoadedTrees
{
  public:
    ~LoadedTrees() { UnloadAll(); }

    // Loads and keeps a tree; false when the load refused it.
    bool Load(const std::vector<uint8_t> &tree)
    {
        mTrees.emplace_back(new LoadedTree);
        return mTrees.back()->Load(tree);
    }

    // Unloads the index-th tree loaded (of those still held); false when it failed.
    bool Unload(size_t index)
    {
        const bool ok = mTrees[index]->Unload();
        mTrees.erase(mTrees.begin() + (long)index);
        return ok;
    }

    // Unloads every tree, newest first; false when any unload failed.
    bool UnloadAll()
    {
        bool ok = true;
        while (!mTrees.empty())
        {
            ok = mTrees.back()->Unload() && ok;
            mTrees.pop_back();
        }
        return ok;
    }

    size_t Count() const { return mTrees.size(); }

  private:
    std::vector<std::unique_ptr<LoadedTree>> mTrees;
};
