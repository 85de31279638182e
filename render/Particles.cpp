#include "render/Particles.h"

#include "base/files/bChunk.h"

// pending: the slot pools once the particle system is in
void InitParticlePools() {}
void InitAcidParticlePool() {}
void ReleaseAcidParticlePool() {}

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
