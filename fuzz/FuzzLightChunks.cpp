// Fuzz target: any bytes as the payload of a lighting chunk: the first byte
// picks light rigs (0x3B700), a light material (0x135200), a light pack
// (0x80135000) or the track lighting (0x34202). A tree the chunk checks
// refuse is not offered (the loaders never see one). Whatever was loaded,
// gathering lights at a few points lists at most 24 with weights of at most
// 1, a light context fills, and unloading leaves nothing registered.
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/lighting/Lighting.h"
#include "render/lighting/eLightContext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    // Refused records are reported on the console: quiet while fuzzing.
    static const bool quiet = (SysEnablePrintDevice(PRINT_DEV_CONSOLE, false), true);
    (void)quiet;
    static const uint32_t kIds[4] = {BCHUNK_LIGHT_RIGS, BCHUNK_LIGHT_MATERIAL, BCHUNK_LIGHT_PACK, BCHUNK_TRACK_LIGHTING};
    const uint32_t id = kIds[data[0] & 3];
    const size_t payload = size - 1;
    uint8_t *block = (uint8_t *)aligned_alloc(16, (payload + 8 + 15) & ~(size_t)15);
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(id);
    chunk->SetSize((uint32_t)payload);
    memcpy(chunk->GetData(), data + 1, payload);
    if (bCheckChunkTree(chunk, (int)payload + 8) == BCHUNK_TREE_OK)
    {
        int (*load)(bChunk *) = id == BCHUNK_LIGHT_RIGS         ? LoadLightRigChunk
                                : id == BCHUNK_LIGHT_MATERIAL ? LoadLightMaterialChunk
                                : id == BCHUNK_LIGHT_PACK     ? LoadLightPackChunk
                                                              : LoadTrackLightingChunk;
        int (*unload)(bChunk *) = id == BCHUNK_LIGHT_RIGS         ? UnloadLightRigChunk
                                  : id == BCHUNK_LIGHT_MATERIAL ? UnloadLightMaterialChunk
                                  : id == BCHUNK_LIGHT_PACK     ? UnloadLightPackChunk
                                                                : UnloadTrackLightingChunk;
        if (load(chunk) != 1) abort();
        static const bVector3 kPoints[] = {{0, 0, 0}, {275, 250, 1}, {-1e30f, 5, 5}, {500, 300, 8}};
        for (const bVector3 &p : kPoints)
        {
            eLightList list;
            const int n = eGatherLights(&list, p);
            if (n < 0 || n > MAX_GATHERED_LIGHTS || n != list.Count) abort();
            for (int i = 0; i < n; i++)
                if (list.Weights[i] < 0.0f || list.Weights[i] > 1.0f || list.Lights[i] == nullptr) abort();
            bMatrix4 model;
            bIdentity(&model);
            model.v3 = bVector4(p.x, p.y, p.z, 1.0f);
            eLightContext context;
            if (eLightContext::Init(&context, eFindLightRig(0x1201), &model, nullptr, bVector3(0, 0, 0), nullptr) != 1)
                abort();
        }
        uint32_t key = 0;
        memcpy(&key, data + (size > 4 ? 1 : 0), size > 4 ? 4 : 0);
        eSelectTrackLighting(key);
        eSelectTrackLighting(0x1201);
        eFindLightMaterial(key);
        if (unload(chunk) != 1) abort();
        eClearTrackLighting();
        if (eCountLightMaterials() != 0 || eCountLightPacks() != 0) abort();
    }
    free(block);
    return 0;
}
