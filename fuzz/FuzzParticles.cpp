// Fuzz target: any bytes as the payload of a particle chunk (0x80035000,
// with emitter definitions 0x35021 and placed emitters 0x35020). A tree the
// chunk checks refuse is not offered. Whatever loaded is stepped for a second
// and burst; the particles stay within the pool, and unloading takes every
// emitter the chunk brought out of the world group.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "base/files/bChunk.h"
#include "render/engine/RenderOptions.h"
#include "render/particles/Particles.h"
#include "render/views/eView.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const bool ready = [] {
        SysEnablePrintDevice(PRINT_DEV_CONSOLE, false);
        bInitMainPool();
        InitParticlePools();
        InitAcidParticlePool();
        bMatrix4 identity;
        bIdentity(&identity);
        eGetView(1)->SetCamera(identity, 0x3000);
        eGetView(1)->Active = 1;
        TheRenderOptions.ParticleSystemEnable = 1;
        return true;
    }();
    (void)ready;
    uint8_t *block = (uint8_t *)bMalloc((int)size + 8, ALLOC_ALIGN(128));
    bChunk *chunk = (bChunk *)block;
    chunk->SetID(BCHUNK_ACID_PARTICLES);
    chunk->SetSize((uint32_t)size);
    if (size > 0) memcpy(chunk->GetData(), data, size);
    if (bCheckChunkTree(chunk, (int)size + 8) == BCHUNK_TREE_OK)
    {
        AcidEmitterGroup *world = AcidGetWorldGroup();
        const uint32_t before = world->NumEmitters;
        if (LoadAcidEmitterChunk(chunk) != 1) abort();
        for (int frame = 0; frame < 60; frame++) world->Update(1.0f / 60.0f);
        for (AcidEmitter *e = world->Active.First; e != nullptr; e = e->Next.Get())
            world->UpdateEmitter(e, -0.25f, nullptr);
        if (world->CountParticles() > 1000) abort();
        world->Update(1.0f / 60.0f);
        if (UnloadAcidEmitterChunk(chunk) != 1) abort();
        if (world->NumEmitters != before || world->FirstGroup != nullptr) abort();
    }
    AcidResetGroups();
    bFree(block);
    return 0;
}
