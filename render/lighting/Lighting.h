#pragma once
// Lighting data of the bundles: the track lighting records (chunk 0x34202, one per lighting
// key) and the light rigs (0x3B700). Each handler returns 0 for a chunk of another id and 1
// when it took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_LIGHTING = 0x34202;
const uint32_t BCHUNK_LIGHT_RIGS = 0x3B700;

int LoadTrackLightingChunk(bChunk *chunk);
int UnloadTrackLightingChunk(bChunk *chunk);
int LoadLightRigChunk(bChunk *chunk);
int UnloadLightRigChunk(bChunk *chunk);

enum
{
    DEFAULT_LIGHT_SIZE = 160,
};

// The default light record (160 zero bytes in pool memory), bound to a
// solid's light bindings that name no loaded light; made at engine start-up
// (and on first use).
void eInitDefaultLight();
void *eGetDefaultLight();
// STAND-IN: the named lights of the light packs replace this; until they load no light is found.
// The loaded light with the name hash, null when none.
void *eFindLight(uint32_t nameHash);
