#include "world/RoadNetwork.h"

#include "base/files/bChunk.h"

static bool IsRoadChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_ROADS || id == BCHUNK_ROAD_LINKS || id == BCHUNK_ROAD_TABLE_3 || id == BCHUNK_ROAD_TABLE_4;
}

// The chunks are taken as they are; the roads are not added to a network until it is in.
int LoadRoadChunk(bChunk *chunk)
{
    return IsRoadChunk(chunk) ? 1 : 0;
}

int UnloadRoadChunk(bChunk *chunk)
{
    return IsRoadChunk(chunk) ? 1 : 0;
}
