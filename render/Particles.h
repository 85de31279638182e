#pragma once
// Particle pools and the Acid particle data of the bundles.
#include <cstdint>

struct bChunk;

// Acid particle chunks: the containers 0x80035000 and 0x80035010 and the record chunks of
// placed emitters (0x35020) and emitter definitions (0x35021).
const uint32_t BCHUNK_ACID_PARTICLES = 0x80035000;
const uint32_t BCHUNK_ACID_PARTICLE_GROUP = 0x80035010;
const uint32_t BCHUNK_ACID_EMITTERS = 0x35020;
const uint32_t BCHUNK_ACID_EMITTER_DATA = 0x35021;

// "AcidActiveGroupSlotPool" (44 bytes x 400) and "AcidEmitterSlotPool" (208 bytes x 250).
void InitParticlePools();
// "AcidParticleSlotPool" of 32-byte slots: 1000, or 300 when the query below
// says so (outside the front end in a race of game mode 4). A pool left from an
// earlier call is replaced; the release frees it.
void InitAcidParticlePool();
void ReleaseAcidParticlePool();
// Installed by the game: true when the small particle pool is wanted. Null
// asks for the large one.
extern bool (*AcidParticleSmallPoolQuery)();

// The chunk handlers of the Acid particle data: 0 for a chunk of another id, 1 when taken.
int LoadAcidEmitterChunk(bChunk *chunk);
int UnloadAcidEmitterChunk(bChunk *chunk);
