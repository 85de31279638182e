#include "physics/CarPhysicsDataChunk.h"

#include "base/files/ChunkLoader.h"

// The sub-chunks are read by the performance model; until it is in place the
// chunks are taken and released without reading them.
int LoadCarPhysicsDataChunk(bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_CAR_PHYSICS_DATA || id == BCHUNK_CAR_PHYSICS_PART_SETS || id == BCHUNK_CAR_PHYSICS_CURVES
               ? 1
               : 0;
}

int UnloadCarPhysicsDataChunk(bChunk *chunk)
{
    return LoadCarPhysicsDataChunk(chunk);
}

// The two chunks the physics registers before any data is loaded; taken and
// released without reading them until the physics reads them.
static int TakePhysicsChunk(bChunk *)
{
    return 1;
}

static ChunkLoader gPhysicsChunkLoader34026(BCHUNK_CAR_PHYSICS_34026, TakePhysicsChunk, TakePhysicsChunk);
static ChunkLoader gPhysicsChunkLoader34027(BCHUNK_CAR_PHYSICS_34027, TakePhysicsChunk, TakePhysicsChunk);
