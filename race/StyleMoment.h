#pragma once
// Style points: the style moment table of the global data (chunk 0x34A07). Both handlers
// return 0 for a chunk of another id and 1 when they took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_STYLE_MOMENTS = 0x34A07;

int LoadStyleMomentChunk(bChunk *chunk);
int UnloadStyleMomentChunk(bChunk *chunk);
