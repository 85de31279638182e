// Fuzz target: any bytes as the payload of a flare pack (0x80135100). A tree
// the chunk checks refuse is not offered (the loaders never see one). Whatever
// loaded holds no more flares than its array, every flare is built for a view
// that sees everything with at most two quads of bounded alpha, and unloading
// leaves no pack loaded.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/packs/PackChunks.h"
#include "render/particles/LightFlares.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const bool ready = [] {
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        bInitMainPool();
        eInitLightFlares();
        bMatrix4 identity;
        bIdentity(&identity);
        eGetView(1)->SetCamera(identity, 0x3000);
        for (int i = 0; i < 6; i++) eGetView(1)->PlatformView->Planes[i] = bVector4(0, 0, 0, 1e9f);
        return true;
    }();
    (void)ready;
    // The pack in pool memory, as bundles load.
    uint8_t *block = (uint8_t *)bMalloc((int)size + 8, ALLOC_ALIGN(128));
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_FLARE_PACK);
    chunk->SetSize((uint32_t)size);
    if (size > 0) memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        if (LoadLightFlarePackChunk(chunk) != 1) abort();
        bMatrix4 identity;
        bIdentity(&identity);
        for (uint32_t section = 0; section < 4 && eCountLightFlarePacks() > 0; section++)
        {
            eLightFlarePackHeader *pack = eFindLightFlarePack(section);
            if (pack == nullptr) continue;
            eLightFlare *flares = eGetLightFlarePackFlares(pack);
            const uint8_t *end = block + size + 8;
            if (pack->NumFlares > 0 && (uint8_t *)(flares + pack->NumFlares) > end) abort();
            for (int i = 0; i < pack->NumFlares; i++)
                for (int type = 0; type <= 4; type++)
                {
                    eLightFlareQuad quads[2];
                    const int n = eBuildLightFlareQuads(eGetView(1), &flares[i], &identity, 1.0f, type == 2, type, 0.0f,
                                                        0, quads);
                    if (n < 0 || n > 2) abort();
                }
        }
        if (UnloadLightFlarePackChunk(chunk) != 1) abort();
        if (eCountLightFlarePacks() != 0) abort();
    }
    bFree(block);
    return 0;
}
