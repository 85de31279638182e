#pragma once
// The render packs that bundles carry, handed to the chunk loaders at run
// time: solid packs (0x80134000), texture packs (0xB3300000 with their pixel
// containers 0xB3320000 and animated textures 0xB0300100) and flare packs
// (0x80135100); the light materials and light packs are the lighting's rows
// (render/lighting/Lighting.h). The rows are registered before main from Particles.cpp, whose handler the
// program's fixed table names.
#include "base/files/ChunkLoader.h"
#include "render/packs/Solids.h"
#include "render/packs/TexturePack.h"

#include <cstdint>

// Offsets in a solid's record (render/packs/Solids.h): its name hash, its
// bounding box (minimum and maximum corners) and bounding sphere.
enum
{
    SOLID_RECORD_NAME_HASH = 16,
    SOLID_RECORD_BOX_MIN = 32,
    SOLID_RECORD_BOX_MAX = 48,
    SOLID_RECORD_SPHERE = 112,
    SOLID_RECORD_SPHERE_END = 128,
    SOLID_RECORD_SIZE = 148,
};
const uint32_t BCHUNK_FLARE_PACK = 0x80135100u;

extern const ChunkLoaderRow RenderPackChunkLoaderRows[];
extern const int RENDER_PACK_CHUNK_LOADER_ROWS;

// The flare packs loaded and not yet released.
int CountLoadedFlarePacks();
