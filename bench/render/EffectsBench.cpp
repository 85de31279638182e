// The render effects' per-frame work: 1,000 particles spawned by a burst and
// moved for a frame by the world group, and 200 frame flares built for a view
// that sees them all and drawn as street-lamp glows (their quads, without a device).
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "render/engine/RenderOptions.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/EffectDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

void LookFromOrigin()
{
    bMatrix4 identity;
    bIdentity(&identity);
    eGetView(1)->SetCamera(identity, 0x3000);
    eGetView(1)->Active = 1;
    for (int i = 0; i < 6; i++) eGetView(1)->PlatformView->Planes[i] = bVector4(0, 0, 0, 1e9f);
}

void BM_Spawn1000ParticlesAndMove(benchmark::State &state)
{
    bInitMainPool();
    InitParticlePools();
    InitAcidParticlePool();
    AcidResetGroups();
    LookFromOrigin();
    TheRenderOptions.ParticleSystemEnable = 1;
    AcidParticleDataDesc d;
    AcidEmitterDataDesc smoke;
    smoke.Name = "BENCH_SMOKE";
    smoke.Rate = 1000.0f;
    smoke.Life = 5.0f;
    smoke.Speed = 2.0f;
    smoke.SpeedVariance = 0.5f;
    smoke.Spread = 60.0f;
    smoke.Drag = 0.1f;
    smoke.Gravity = -0.5f;
    smoke.RotationRange = 360.0f;
    smoke.RandomSpin = 1;
    smoke.BoxSize[0] = smoke.BoxSize[1] = 2.0f;
    d.Definitions = {smoke};
    AcidEmitterDesc e;
    e.Name = "BENCH_EMITTER";
    e.DataKey = bStringHash("BENCH_SMOKE");
    e.State = 0;
    d.Emitters = {e};
    ChunkWriter w;
    WriteAcidParticleChunk(w, d);
    bChunk *chunk = (bChunk *)bMalloc((int)w.Bytes().Size(), ALLOC_ALIGN(128));
    std::memcpy(chunk, w.Bytes().Data(), w.Bytes().Size());
    LoadAcidEmitterChunk(chunk);
    AcidEmitterGroup *world = AcidGetWorldGroup();
    AcidEmitter *emitter = world->Active.First;
    world->Update(0.0f); // the cameras
    for (auto _ : state)
    {
        // Just under a second at 1,000 a second: the burst's 1,000 particles, then one frame of motion.
        world->UpdateEmitter(emitter, -0.9995f, nullptr);
        world->Update(1.0f / 60.0f);
        state.PauseTiming();
        if (world->CountParticles() != 1000) state.SkipWithError("not 1,000 particles");
        AcidActiveGroupList::ReleaseAll();
        state.ResumeTiming();
    }
    UnloadAcidEmitterChunk(chunk);
    bFree(chunk);
    ReleaseAcidParticlePool();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Spawn1000ParticlesAndMove)->Unit(benchmark::kMicrosecond);

void BM_Draw200Flares(benchmark::State &state)
{
    eInitLightFlares();
    LookFromOrigin();
    bMatrix4 identity;
    bIdentity(&identity);
    int drawn = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 200; i++)
        {
            eLightFlare *f = eAllocFrameLightFlare(i < 150 ? 0 : 1, 1);
            f->PositionX = 20.0f + (float)i;
            f->PositionY = (float)(i % 7) - 3.0f;
            f->PositionZ = 6.0f;
            f->Type = (uint8_t)(i % 15);
            f->Flags = (uint8_t)(f->Flags | LIGHT_FLARE_TWO_SIDED);
            // As the section flares are drawn: screen-rotated street-lamp glows, fading and facing.
            drawn += eDrawLightFlare(eGetView(1), f, &identity, 1.0f, 0, 0, 0.0f, 0);
        }
        eResetFrameLightFlares(1.0f / 60.0f);
    }
    if (drawn != 200 * (int)state.iterations()) state.SkipWithError("not every flare was drawn");
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Draw200Flares)->Unit(benchmark::kMicrosecond);

} // namespace
