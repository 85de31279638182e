#include "race/AttributeInstance.h"

#include "base/files/bChunk.h"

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
