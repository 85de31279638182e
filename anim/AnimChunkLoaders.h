#pragma once
// The chunk handlers of the animation images: animation banks (chunk 0xE34010) and skeletons
// (0xE34009). Both return 0 for a chunk of another id and 1 when they took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_ANIMATION_BANK = 0xE34010;
const uint32_t BCHUNK_SKELETON = 0xE34009;

int LoadAnimationBankChunk(bChunk *chunk);
int UnloadAnimationBankChunk(bChunk *chunk);
int LoadSkeletonChunk(bChunk *chunk);
int UnloadSkeletonChunk(bChunk *chunk);
