#pragma once
// The render subsystem's packs that bundles carry: solid packs (0x80134000), the packs of
// 0x80135100 and streaming pack headers (0xB3300000, 0xB3320000,
// 0xB0300100). Their handlers are registered with the chunk-loader registry before main, from
// Particles.cpp, whose handler the program's fixed table names.
#include "base/files/ChunkLoader.h"

#include <cstdint>

const uint32_t BCHUNK_SOLID_PACK = 0x80134000u;
// A solid's record (0x134011 inside a solid 0x80134010, used from its
// payload's first 16-byte boundary).
const uint32_t BCHUNK_SOLID_RECORD = 0x134011u;
// Offsets in a solid's record: its name hash, its bounding box (minimum and
// maximum corners) and bounding sphere (centre and radius).
enum
{
    SOLID_RECORD_NAME_HASH = 16,
    SOLID_RECORD_BOX_MIN = 32,
    SOLID_RECORD_BOX_MAX = 48,
    SOLID_RECORD_SPHERE = 112,
    SOLID_RECORD_SPHERE_END = 128,
    SOLID_RECORD_SIZE = 148,
};
const uint32_t BCHUNK_TEXTURE_PACK_INFO = 0x80135100u;
const uint32_t BCHUNK_STREAMING_TEXTURE_PACK = 0xB3300000u;
const uint32_t BCHUNK_STREAMING_TEXTURE_PIXELS = 0xB3320000u;
const uint32_t BCHUNK_STREAMING_PACK_HEADER = 0xB0300100u;

extern const ChunkLoaderRow RenderPackChunkLoaderRows[];
extern const int RENDER_PACK_CHUNK_LOADER_ROWS;

// The packs of each kind loaded and not yet released (for tests and statistics).
int CountLoadedSolidPacks();
int CountLoadedTexturePacks();
int CountLoadedStreamingPackChunks();
