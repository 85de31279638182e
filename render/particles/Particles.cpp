#include "render/particles/Particles.h"

#include "base/SlotPool.h"
#include "base/files/bChunk.h"
#include "render/lighting/Lighting.h"
#include "render/packs/PackChunks.h"

// The render packs' chunk handlers are registered before main from here: every program that
// loads chunks links the fixed loader table, which names this file's handler.
static ChunkLoaderRowRegistration sPackChunkLoaders(RenderPackChunkLoaderRows, RENDER_PACK_CHUNK_LOADER_ROWS);
static ChunkLoaderRowRegistration sLightChunkLoaders(RenderLightChunkLoaderRows, RENDER_LIGHT_CHUNK_LOADER_ROWS);

bool (*AcidParticleSmallPoolQuery)() = nullptr;

static SlotPool *sActiveGroupPool;
static SlotPool *sEmitterPool;
static SlotPool *sParticlePool;

void InitParticlePools()
{
    if (sActiveGroupPool == nullptr) sActiveGroupPool = bNewSlotPool(44, 400, "AcidActiveGroupSlotPool", 0);
    if (sEmitterPool == nullptr) sEmitterPool = bNewSlotPool(208, 250, "AcidEmitterSlotPool", 0);
}

void InitAcidParticlePool()
{
    // A pool left from an earlier load is replaced: its size may differ.
    ReleaseAcidParticlePool();
    const bool small = AcidParticleSmallPoolQuery != nullptr && AcidParticleSmallPoolQuery();
    sParticlePool = bNewSlotPool(32, small ? 300 : 1000, "AcidParticleSlotPool", 0);
}

void ReleaseAcidParticlePool()
{
    if (sParticlePool == nullptr) return;
    bDeleteSlotPool(sParticlePool);
    sParticlePool = nullptr;
}

static bool IsAcidChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_ACID_PARTICLES || id == BCHUNK_ACID_PARTICLE_GROUP || id == BCHUNK_ACID_EMITTERS ||
           id == BCHUNK_ACID_EMITTER_DATA;
}

// The chunks are taken as they are; emitters are not added to a group until the particle
// system is in.
int LoadAcidEmitterChunk(bChunk *chunk)
{
    return IsAcidChunk(chunk) ? 1 : 0;
}

int UnloadAcidEmitterChunk(bChunk *chunk)
{
    return IsAcidChunk(chunk) ? 1 : 0;
}

void AcidActiveGroupList::Update(float) {}
void AcidActiveGroupList::ReleaseAll() {}

int AcidCountGroupEmitters(uint32_t)
{
    return 0;
}

int AcidCloneEmitters(uint32_t, const bMatrix4 &, bPList *)
{
    return 0;
}

void AcidDeleteEmitterList(bPList *) {}

// STAND-IN: no emitter is registered until the particle emitters load; they look their textures
// up again here then.
void eRebindEmitterTextures(TexturePack *, bool) {}
