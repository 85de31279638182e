#include "render/packs/PackChunks.h"

#include "base/files/bChunk.h"
#include "render/packs/ModelPool.h"
#include "render/packs/StreamingPack.h"

#include <cstring>

// STAND-IN: the render device's solid and texture packs replace these handlers; until then a pack
// chunk is counted, and of a solid pack only its solids' bounding spheres are taken.
static int sSolidPacks;
static int sTexturePacks;
static int sStreamingPackChunks;

static int Count(bChunk *chunk, uint32_t a, uint32_t b, uint32_t c, int *count, int step)
{
    const uint32_t id = chunk->GetID();
    if (id != a && id != b && id != c)
        return 0;
    *count += step;
    return 1;
}

// Of each solid (0x80134010) of a pack only the bounding sphere of its record
// (0x134011, used from its payload's first 16-byte boundary) is taken: the
// models of its name find their bounding radius while the pack is loaded. A
// record too short to hold the sphere is passed over.
static void RegisterSolidBounds(bChunk *pack, bool loaded)
{
    for (bChunk *c = pack->GetFirstChunk(); c < pack->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != SOLID_CHUNK)
            continue;
        for (bChunk *r = c->GetFirstChunk(); r < c->GetLastChunk(); r = r->GetNext())
        {
            if (r->GetID() != BCHUNK_SOLID_RECORD)
                continue;
            const uint8_t *record = r->GetAlignedData16();
            const uint8_t *end = r->GetData() + r->GetSize();
            if (end < record || (size_t)(end - record) < SOLID_RECORD_SPHERE_END)
                continue;
            uint32_t hash;
            float radius;
            std::memcpy(&hash, record + SOLID_RECORD_NAME_HASH, 4);
            std::memcpy(&radius, record + SOLID_RECORD_SPHERE + 12, 4);
            ModelPool::SetBounds(hash, loaded ? radius : 0.0f);
        }
    }
}

static int LoadSolidPackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOLID_PACK)
        return 0;
    RegisterSolidBounds(chunk, true);
    return Count(chunk, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, &sSolidPacks, 1);
}

static int UnloadSolidPackChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOLID_PACK)
        return 0;
    RegisterSolidBounds(chunk, false);
    return Count(chunk, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, BCHUNK_SOLID_PACK, &sSolidPacks, -1);
}

static int LoadTexturePackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK_INFO, &sTexturePacks, 1);
}

static int UnloadTexturePackChunk(bChunk *chunk)
{
    return Count(chunk, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK_INFO, BCHUNK_TEXTURE_PACK_INFO, &sTexturePacks, -1);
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
    {BCHUNK_TEXTURE_PACK_INFO, LoadTexturePackChunk, UnloadTexturePackChunk},
    {BCHUNK_STREAMING_TEXTURE_PACK, LoadStreamingPackChunk, UnloadStreamingPackChunk},
    {BCHUNK_STREAMING_TEXTURE_PIXELS, LoadStreamingPackChunk, UnloadStreamingPackChunk},
    {BCHUNK_STREAMING_PACK_HEADER, LoadStreamingPackChunk, UnloadStreamingPackChunk},
};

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
