/*
 * Claims solid, texture and streaming pack chunks and keeps a running count for each group. The
 * row table pairs each chunk id with a load and an unload handler, and every handler passes its
 * ids, its counter and a step of 1 or -1 to Count. Only the chunk id is read, so the counters are
 * the whole state, and they stay right only while each unload matches an earlier load.
 */
#include "render/PackChunks.h"

#include "base/files/bChunk.h"

// STAND-IN: the render device's solid and texture packs replace these handlers; until then a pack
// chunk is taken as it is and counted.
static int sSolidPacks;
static int sTexturePacks;
static int sStreamingPackChunks;

// Returns 1 for a chunk it took, and 0 with the counter untouched for a foreign id. From 0, two
// loads and one unload leave 1.
static int Count(bChunk *chunk, uint32_t a, uint32_t b, uint32_t c, int *count, int step)
{
    const uint32_t id = chunk->GetID();
    if (id != a && id != b && id != c)
        return 0;
    *count += step;
    return 1;
}

static int LoadSolidPackChunk(bChunk *chunk)
{
    // The single solid id is repeated to fill all three id parameters.
    return Count(chunk, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, &sSolidPacks, 1);
}

static int UnloadSolidPackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, &sSolidPacks, -1);
}

static int LoadTexturePackChunk(bChunk *chunk)
{
    // The three ids share one counter, so one chunk of each raises it by 3.
    return Count(chunk, BCHUNK_TEXTURE_PACK_TABLE, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK, &sTexturePacks, 1);
}

static int UnloadTexturePackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_TEXTURE_PACK_TABLE, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK, &sTexturePacks, -1);
}

static int LoadStreamingPackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_STREAMING_TEXTURE_PACK, BCHUNK_STREAMING_TEXTURE_PIXELS, BCHUNK_STREAMING_PACK_HEADER,
                 &sStreamingPackChunks, 1);
}

static int UnloadStreamingPackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_STREAMING_TEXTURE_PACK, BCHUNK_STREAMING_TEXTURE_PIXELS, BCHUNK_STREAMING_PACK_HEADER,
                 &sStreamingPackChunks, -1);
}

const ChunkLoaderRow RenderPackChunkLoaderRows[] = {
    {BCHUNK_SOLID_PACK, LoadSolidPackChunk, UnloadSolidPackChunk},
    {BCHUNK_TEXTURE_PACK_TABLE, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_TEXTURE_PACK_INFO, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_TEXTURE_PACK, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_STREAMING_TEXTURE_PACK, LoadStreamingPackChunk, UnloadStreamingPackChunk},
    {BCHUNK_STREAMING_TEXTURE_PIXELS, LoadStreamingPackChunk, UnloadStreamingPackChunk},
    {BCHUNK_STREAMING_PACK_HEADER, LoadStreamingPackChunk, UnloadStreamingPackChunk},
};

// Derived from the array, so it follows when a row is added.
const int RENDER_PACK_CHUNK_LOADER_ROWS = (int)(sizeof(RenderPackChunkLoaderRows) / sizeof(RenderPackChunkLoaderRows[0]));

int CountLoadedSolidPacks()
{
    return sSolidPacks;
}

int CountLoadedTexturePacks()
{
    return sTexturePacks;
}

int CountLoadedStreamingPackChunks()
{
    return sStreamingPackChunks;
}
