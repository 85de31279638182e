/*
 * Maps the chunk ids of the render packs to their load and unload handlers; the flare pack
 * handlers defined here only keep a running count.
 */
#include "render/packs/PackChunks.h"

#include "base/files/bChunk.h"

// STAND-IN: the light flares replace these handlers; until then a flare pack is taken and counted.
static int sFlarePacks;

static int LoadFlarePackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FLARE_PACK)
        return 0;
    // Counted only after the id check, so a refused chunk leaves the total alone and each unload
    // undoes one load.
    sFlarePacks++;
    return 1;
}

static int UnloadFlarePackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FLARE_PACK)
        return 0;
    sFlarePacks--;
    return 1;
}

const ChunkLoaderRow RenderPackChunkLoaderRows[] = {
    {BCHUNK_SOLID_PACK, LoadSolidPackChunk, UnloadSolidPackChunk},
    {BCHUNK_TEXTURE_PACK, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_TEXTURE_PIXELS, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_ANIMATED_TEXTURES, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_FLARE_PACK, LoadFlarePackChunk, UnloadFlarePackChunk},
};

// Derived from the table, so a new row needs no second edit.
const int RENDER_PACK_CHUNK_LOADER_ROWS = (int)(sizeof(RenderPackChunkLoaderRows) / sizeof(RenderPackChunkLoaderRows[0]));

int CountLoadedFlarePacks()
{
    return sFlarePacks;
}
