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
