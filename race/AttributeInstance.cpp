#include "race/AttributeInstance.h"

#include "base/files/bChunk.h"
#include "race/InstantReplayChunks.h"

// The instant replay's chunk handlers are registered before main from here: every program that
// loads chunks links the fixed loader table, which names this file's handler.
static ChunkLoaderRowRegistration sReplayChunkLoaders(InstantReplayChunkLoaderRows, INSTANT_REPLAY_CHUNK_LOADER_ROWS);

// The container is taken as it is; no instance binds to its tables until attribute instances
// are in.
int LoadAttributeTableChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ATTRIBUTE_TABLES ? 1 : 0;
}

int UnloadAttributeTableChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ATTRIBUTE_TABLES ? 1 : 0;
}
