#pragma once
// Chunks of the track bundle that describe the track sections: the section table (container
// chunk 0x80034150) and the effect points (0x34250). Each handler returns 0 for a chunk of
// another id and 1 when it took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_TRACK_SECTIONS = 0x80034150;
const uint32_t BCHUNK_EFFECT_POINTS = 0x34250;

int LoadTrackSectionChunk(bChunk *chunk);
int UnloadTrackSectionChunk(bChunk *chunk);
int LoadEffectPointChunk(bChunk *chunk);
int UnloadEffectPointChunk(bChunk *chunk);
