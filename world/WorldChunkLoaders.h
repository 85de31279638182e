#pragma once
// The track world's chunk handlers that have no slot in the fixed loader table,
// as {id, loader, unloader} rows. They are registered with the chunk-loader
// registry by static initialisation, before main.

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
