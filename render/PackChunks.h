#pragma once
// The render subsystem's packs that bundles carry: solid packs (0x80134000), texture packs
// (0x135200, 0x80135100, 0x80135000) and streaming pack headers (0xB3300000, 0xB3320000,
// 0xB0300100). Their handlers are registered with the chunk-loader registry before main, from
// Particles.cpp, whose handler the program's fixed table names.
#include "base/files/ChunkLoader.h"

#include <cstdint>

const uint32_t BCHUNK_SOLID_PACK = 0x80134000u;
const uint32_t BCHUNK_TEXTURE_PACK_TABLE = 0x135200u;
const uint32_t BCHUNK_TEXTURE_PACK_INFO = 0x80135100u;
const uint32_t BCHUNK_TEXTURE_PACK = 0x80135000u;
const uint32_t BCHUNK_STREAMING_TEXTURE_PACK = 0xB3300000u;
const uint32_t BCHUNK_STREAMING_TEXTURE_PIXELS = 0xB3320000u;
const uint32_t BCHUNK_STREAMING_PACK_HEADER = 0xB0300100u;

extern const ChunkLoaderRow RenderPackChunkLoaderRows[];
extern const int RENDER_PACK_CHUNK_LOADER_ROWS;

// The packs of each kind loaded and not yet released (for tests and statistics).
int CountLoadedSolidPacks();
int CountLoadedTexturePacks();
int CountLoadedStreamingPackChunks();
