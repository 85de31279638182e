#pragma once
// World animations as the track bundles carry them: entity records (chunk 0x37080), instance
// records (0x37090), entity trees (0x37110), event-track names (0x37140) and instance entries
// (0x37150). Each handler returns 0 for a chunk of another id and 1 when it took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_WORLD_ANIM_ENTITY = 0x37080;
const uint32_t BCHUNK_WORLD_ANIM_INSTANCE = 0x37090;
const uint32_t BCHUNK_WORLD_ANIM_TREE = 0x37110;
const uint32_t BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME = 0x37140;
const uint32_t BCHUNK_WORLD_ANIM_ENTRY = 0x37150;

int LoadWorldAnimEntityChunk(bChunk *chunk);
int UnloadWorldAnimEntityChunk(bChunk *chunk);
int LoadWorldAnimInstanceChunk(bChunk *chunk);
int UnloadWorldAnimInstanceChunk(bChunk *chunk);
int LoadWorldAnimTreeChunk(bChunk *chunk);
int UnloadWorldAnimTreeChunk(bChunk *chunk);
int LoadWorldAnimEventTrackNameChunk(bChunk *chunk);
int UnloadWorldAnimEventTrackNameChunk(bChunk *chunk);
int LoadWorldAnimEntryChunk(bChunk *chunk);
int UnloadWorldAnimEntryChunk(bChunk *chunk);
