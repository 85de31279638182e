#include "world/RoadNetwork.h"

#include "base/files/bChunk.h"

static bool IsRoadChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_ROADS || id == BCHUNK_ROAD_LINKS || id == BCHUNK_ROAD_TABLE_3 || id == BCHUNK_ROAD_TABLE_4;
}

// STAND-IN: the chunks are taken as they are; the road network builder replaces it.
int LoadRoadChunk(bChunk *chunk)
{
    return IsRoadChunk(chunk) ? 1 : 0;
}

int UnloadRoadChunk(bChunk *chunk)
{
    return IsRoadChunk(chunk) ? 1 : 0;
}
