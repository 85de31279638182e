#include "world/SectionTriggers.h"

#include "base/files/bChunk.h"

// The container is taken as it is; its trigger trees are not linked to the sections yet.
int LoadSectionTriggerChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SECTION_TRIGGERS ? 1 : 0;
}

int UnloadSectionTriggerChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SECTION_TRIGGERS ? 1 : 0;
}
