/*
 * Builds a one-emitter particle chunk in memory, loads it and lets tests count what the world
 * group holds. Start changes global render state that Stop puts back from the saved fields, so
 * calls come in pairs, Start first.
 */
#pragma once
// A platform's particle effect for the garage's tests: one emitter of the world group, emitting
// at the origin where view 1's camera stands, loaded from a particle chunk written by the tools.
// Stop unloads it and empties the groups again.
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "render/engine/RenderOptions.h"
#include "render/particles/Particles.h"
#include "render/views/eView.h"
#include "tools/ChunkWriter.h"
#include "tools/EffectDataWriter.h"

#include <cstring>

struct PlatformParticles
{
    bChunk *Chunk = nullptr;
    int32_t SavedEnable = 0;
    uint8_t SavedViewActive = 0;

    bool Start()
    {
        InitParticlePools();
        InitAcidParticlePool();
        AcidResetGroups();
        SavedEnable = TheRenderOptions.ParticleSystemEnable;
        TheRenderOptions.ParticleSystemEnable = 1;
        bMatrix4 identity;
        bIdentity(&identity);
        SavedViewActive = eGetView(1)->Active;
        eGetView(1)->SetCamera(identity, 0x3000);
        eGetView(1)->Active = 1;
        AcidParticleDataDesc d;
        AcidEmitterDataDesc data;
        data.Name = "PLATFORM_SPARKLE";
        data.GroupKey = 0x5A4B1E01u;
        data.Rate = 30.0f;
        data.Life = 5.0f;
        data.Speed = 0.0f;
        AcidEmitterDesc emitter;
        emitter.Name = "E_PLATFORM_SPARKLE";
        // The emitter refers to its definition by the hash of the definition's name, so both must
        // come from the same string.
        emitter.DataKey = bStringHash(data.Name.c_str());
        emitter.State = ACID_EMITTING;
        d.Definitions = {data};
        d.Emitters = {emitter};
        ChunkWriter w;
        WriteAcidParticleChunk(w, d);
        // The writer is local to Start, so its bytes are copied into a block this struct owns
        // until Stop.
        Chunk = (bChunk *)bMalloc((int)w.Bytes().Size(), 0x2000);
        std::memcpy(Chunk, w.Bytes().Data(), w.Bytes().Size());
        // On false the block and the changed settings remain, so Stop is still needed.
        return LoadAcidEmitterChunk(Chunk) == 1;
    }

    void Stop()
    {
        if (Chunk != nullptr)
        {
            // Unloading takes the chunk's pointer, so it must precede the free.
            UnloadAcidEmitterChunk(Chunk);
            bFree(Chunk);
            Chunk = nullptr;
        }
        AcidResetGroups();
        ReleaseAcidParticlePool();
        TheRenderOptions.ParticleSystemEnable = SavedEnable;
        eGetView(1)->Active = SavedViewActive;
    }

    static int Count() { return AcidGetWorldGroup()->CountParticles(); }
    static bool AnyGroup() { return AcidGetWorldGroup()->FirstGroup != nullptr; }
};
