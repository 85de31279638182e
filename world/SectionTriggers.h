#pragma once
// World-event trigger data of the track sections (container chunk 0x80036000). Both handlers
// return 0 for a chunk of another id and 1 when they took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_SECTION_TRIGGERS = 0x80036000;

int LoadSectionTriggerChunk(bChunk *chunk);
int UnloadSectionTriggerChunk(bChunk *chunk);
