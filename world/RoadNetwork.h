#pragma once
// The road network's chunks: roads (0x34121), the link table (0x34122) and two further tables
// (0x34123, 0x34124). Both handlers return 0 for a chunk of another id and 1 when they took it.
#include <cstdint>

struct bChunk;

const uint32_t BCHUNK_ROADS = 0x34121;
const uint32_t BCHUNK_ROAD_LINKS = 0x34122;
const uint32_t BCHUNK_ROAD_TABLE_3 = 0x34123;
const uint32_t BCHUNK_ROAD_TABLE_4 = 0x34124;

int LoadRoadChunk(bChunk *chunk);
int UnloadRoadChunk(bChunk *chunk);
