/*
 * Copies the built car chunks into a pool block, runs the chunk loaders over it, and later unloads
 * the chunks before freeing the block.
 */
#include "tools/LoadedDemoCars.h"

#include "base/MemoryPool.h"
#include "base/files/ChunkLoader.h"
#include "base/files/bChunk.h"
#include "tools/DemoData.h"

#include <cstring>
#include <vector>

LoadedDemoCars::~LoadedDemoCars()
{
    Unload();
}

bool LoadedDemoCars::Load()
{
    Unload();
    const std::vector<uint8_t> bytes = BuildDemoCarChunks();
    Buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(128));
    if (Buffer == nullptr)
        return false;
    Size = (int)bytes.size();
    memcpy(Buffer, bytes.data(), bytes.size());
    return LoadChunks((bChunk *)Buffer, Size, "demo cars");
}

bool LoadedDemoCars::Unload()
{
    if (Buffer == nullptr)
        return true;
    // The unloaders are handed the block itself, so it must still be allocated here.
    const bool released = UnloadChunks((bChunk *)Buffer, Size, "demo cars");
    bFree(Buffer);
    Buffer = nullptr;
    Size = 0;
    return released;
}
