#include "render/packs/PackChunks.h"

#include "base/files/bChunk.h"

// STAND-IN: the light materials, light flares and light packs replace these handlers; until then
// their chunks are taken and counted.
static int sLightPackChunks;

static bool IsLightPackChunk(const bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    return id == BCHUNK_LIGHT_MATERIALS || id == BCHUNK_FLARE_PACK || id == BCHUNK_LIGHT_PACK;
}

static int LoadLightPackChunk(bChunk *chunk)
{
    if (!IsLightPackChunk(chunk))
        return 0;
    sLightPackChunks++;
    return 1;
}

static int UnloadLightPackChunk(bChunk *chunk)
{
    if (!IsLightPackChunk(chunk))
        return 0;
    sLightPackChunks--;
    return 1;
}

const ChunkLoaderRow RenderPackChunkLoaderRows[] = {
    {BCHUNK_SOLID_PACK, LoadSolidPackChunk, UnloadSolidPackChunk},
    {BCHUNK_TEXTURE_PACK, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_TEXTURE_PIXELS, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_ANIMATED_TEXTURES, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_LIGHT_MATERIALS, LoadLightPackChunk, UnloadLightPackChunk},
    {BCHUNK_FLARE_PACK, LoadLightPackChunk, UnloadLightPackChunk},
    {BCHUNK_LIGHT_PACK, LoadLightPackChunk, UnloadLightPackChunk},
};

const int RENDER_PACK_CHUNK_LOADER_ROWS = (int)(sizeof(RenderPackChunkLoaderRows) / sizeof(RenderPackChunkLoaderRows[0]));

int CountLoadedLightPackChunks()
{
    return sLightPackChunks;
}
