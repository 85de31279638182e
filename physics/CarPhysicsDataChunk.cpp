#include "physics/CarPhysicsDataChunk.h"

// The sub-chunks are read by the performance model; until it is in place the
// container is taken and released without reading it.
int LoadCarPhysicsDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PHYSICS_DATA ? 1 : 0;
}

int UnloadCarPhysicsDataChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PHYSICS_DATA ? 1 : 0;
}
