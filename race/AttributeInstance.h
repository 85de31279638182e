#pragma once
// Attribute tables of the bundles (container chunk 0x8003B600, one 0x8003B601 per table) that
// attribute instances bind to by name. Both handlers return 0 for a chunk of another id and 1
// when they took the chunk.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_ATTRIBUTE_TABLES = 0x8003B600;
const uint32_t BCHUNK_ATTRIBUTE_TABLE = 0x8003B601;

int LoadAttributeTableChunk(bChunk *chunk);
int UnloadAttributeTableChunk(bChunk *chunk);
