// Fuzz target: any bytes as the payload of a solid's platform container
// (0x80134100), without a device. A tree the chunk checks refuse is not
// offered. Every mesh the reader keeps must lie inside the index data and
// name only vertices the solid has; the rest keep no indices.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/packs/PlatformSolid.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // Refused records are reported on the console: quiet while fuzzing.
    static const bool quiet = (SysEnablePrintDevice(PRINT_DEV_CONSOLE, false), true);
    (void)quiet;
    uint8_t *block = (uint8_t *)aligned_alloc(128, (size + 8 + 127) & ~(size_t)127);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_SOLID_PLATFORM);
    chunk->SetSize((uint32_t)size);
    memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        ePlatformSolid *s = eLoadSolidPlatformData(nullptr, chunk);
        if (s != nullptr)
        {
            const uint16_t *indices = (const uint16_t *)s->IndexData;
            for (int i = 0; i < s->NumMeshes; i++)
            {
                const eSolidMeshRecord &m = s->Meshes[i];
                if (m.IndexCount == 0) continue;
                if ((uint64_t)m.IndexOffset + (uint64_t)m.IndexCount * 2 > s->IndexBytes) abort();
                for (uint32_t k = 0; k < m.IndexCount; k++)
                    if (indices[m.IndexOffset / 2 + k] >= s->VertexCount) abort();
            }
            if (s->Vertices != nullptr || s->Indices != nullptr) abort();
            eReleaseSolidPlatformData(s);
        }
        if (eCountPlatformSolids() != 0) abort();
    }
    free(block);
    return 0;
}
