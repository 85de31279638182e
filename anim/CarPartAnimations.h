#pragma once
// Car-part animation data (chunk 0x37100): one record per car type with the rest matrices of
// its opening parts. Both handlers return 0 for a chunk of another id and 1 when they took it.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_CAR_PART_ANIMATIONS = 0x37100;

int LoadCarPartsChunk(bChunk *chunk);
int UnloadCarPartsChunk(bChunk *chunk);
