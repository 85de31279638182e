// Fuzz target: any bytes as the payload of a solid pack (chunk 0x80134000),
// in a block of exactly its size. A tree the chunk checks refuse is not
// offered (the loaders never see one). The pack's handler takes it and
// registers its solids' bounding spheres, which must come out as positive
// radii or none; unloading the pack forgets every one of them again.
#include "base/files/bChunk.h"
#include "render/packs/ModelPool.h"
#include "render/packs/PackChunks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

static const ChunkLoaderRow *SolidPackRow()
{
    for (int i = 0; i < RENDER_PACK_CHUNK_LOADER_ROWS; i++)
        if (RenderPackChunkLoaderRows[i].ID == BCHUNK_SOLID_PACK) return &RenderPackChunkLoaderRows[i];
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20)) return 0;
    uint8_t *block = (uint8_t *)malloc(size + 8);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_SOLID_PACK);
    chunk->SetSize((uint32_t)size);
    memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        const ChunkLoaderRow *row = SolidPackRow();
        if (row->Load(chunk) != 1) abort();
        const int registered = ModelPool::CountBounds();
        if (registered < 0 || registered > 16) abort();
        static const uint32_t kProbes[] = {0u, 0x01020304u, 0xFFFFFFFFu};
        for (uint32_t probe : kProbes)
        {
            const float r = ModelPool::FindBounds(probe);
            if (!(r >= 0.0f) || std::isinf(r)) abort();
        }
        if (row->Unload(chunk) != 1) abort();
        if (ModelPool::CountBounds() != 0) abort();
    }
    free(block);
    return 0;
}
