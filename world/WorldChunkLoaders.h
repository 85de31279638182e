#pragma once
// The track world's chunk handlers that have no slot in the fixed loader table,
// as {id, loader, unloader} rows. Start-up registers them with the chunk-loader
// registry before the first bundle loads.

#include "base/files/ChunkLoader.h"

#include <cstdint>

struct WorldChunkHandler
{
    uint32_t Id;
    ChunkLoaderFunction Load;
    ChunkLoaderFunction Unload;
};

extern const WorldChunkHandler WorldChunkHandlers[];
extern const int WorldChunkHandlerCount;

// Registers every row once; later calls do nothing.
void RegisterWorldChunkLoaders();
