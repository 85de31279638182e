// Fuzz target: any bytes as the payload of a solid pack (chunk 0x80134000),
// in pool memory of exactly its size. A tree the chunk checks refuse is not
// offered (the loaders never see one). A model made before the load binds to
// a loaded solid of its name or waits; unloading the pack takes every solid
// and list away again and leaves the model waiting.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/packs/Solids.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool quiet = (bInitMainPool(), SysSetPrintChannel(PRINT_CH_ALERT, false), true);
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    uint8_t *block = (uint8_t *)bMalloc((int)size + 8, 0);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_SOLID_PACK);
    chunk->SetSize((uint32_t)size);
    std::memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        const int lists = eCountSolidPacks();
        eModel *model = eNewModel();
        const uint32_t probe = size >= 4 ? (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 |
                                               (uint32_t)data[3] << 24
                                         : 1u;
        model->Init(probe);
        if (LoadSolidPackChunk(chunk) != 1)
            abort();
        if (eCountLoadedSolids() < 0 || (model->Solid != nullptr && model->Solid->NameHash != probe))
            abort();
        bVector3 centre;
        float radius;
        model->GetBoundingSphere(&centre, &radius);
        model->FindPositionMarker(probe);
        for (ePositionMarker *m = model->GetNextPositionMarker(nullptr); m != nullptr; m = model->GetNextPositionMarker(m))
        {
        }
        if (UnloadSolidPackChunk(chunk) != 1)
            abort();
        if (eCountLoadedSolids() != 0 || eCountSolidPacks() != lists || model->Solid != nullptr)
            abort();
        eFreeModel(model);
    }
    bFree(block);
    return 0;
}
