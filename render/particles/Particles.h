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

struct bPList;
struct bMatrix4;

// STAND-IN: the world's active particle groups and emitter cloning; the particle system replaces them.
// No world emitter group is loaded yet: groups have nothing to update and a
// clone finds no emitters.
struct AcidActiveGroupList
{
    // Steps every active particle group (once a frame from the world update).
    static void Update(float dt);
    // Releases every active group (world end, snapshot restore).
    static void ReleaseAll();
};

// The emitters of the world emitter group whose key matches.
int AcidCountGroupEmitters(uint32_t groupKey);
// Copies every emitter of the world emitter group whose key matches into the
// list, placed at the transform and running in the active groups; returns how
// many were placed.
int AcidCloneEmitters(uint32_t groupKey, const bMatrix4 &transform, bPList *list);
// Detaches and frees every emitter of the list.
void AcidDeleteEmitterList(bPList *list);

struct TexturePack;
// Every registered emitter looks its texture up again by hash when a pack's
// pixel data is bound (bind) or released.
void eRebindEmitterTextures(TexturePack *pack, bool bind);
