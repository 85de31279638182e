#pragma once
// The instant replay's chunks (0x39100, 0x39101, 0x39102) that its bundles carry. Their handlers
// are registered with the chunk-loader registry before main, from AttributeInstance.cpp, whose handler
// the program's fixed table names.
#include "base/files/ChunkLoader.h"

#include <cstdint>

const uint32_t BCHUNK_INSTANT_REPLAY_FIRST = 0x39100u;
const uint32_t BCHUNK_INSTANT_REPLAY_LAST = 0x39102u;

extern const ChunkLoaderRow InstantReplayChunkLoaderRows[];
extern const int INSTANT_REPLAY_CHUNK_LOADER_ROWS;

// The replay chunks loaded and not yet released (for tests and statistics).
int CountLoadedInstantReplayChunks();
