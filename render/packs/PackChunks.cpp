#include "render/packs/PackChunks.h"

#include "base/files/bChunk.h"
#include "render/particles/LightFlares.h"

const ChunkLoaderRow RenderPackChunkLoaderRows[] = {
    {BCHUNK_SOLID_PACK, LoadSolidPackChunk, UnloadSolidPackChunk},
    {BCHUNK_TEXTURE_PACK, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_TEXTURE_PIXELS, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_ANIMATED_TEXTURES, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_FLARE_PACK, LoadLightFlarePackChunk, UnloadLightFlarePackChunk},
};

const int RENDER_PACK_CHUNK_LOADER_ROWS = (int)(sizeof(RenderPackChunkLoaderRows) / sizeof(RenderPackChunkLoaderRows[0]));

