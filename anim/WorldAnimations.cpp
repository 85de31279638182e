#include "anim/WorldAnimations.h"

#include "base/files/bChunk.h"

// STAND-IN: the records are taken as they are; world animation instancing replaces it.
int LoadWorldAnimEntityChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTITY ? 1 : 0;
}

int UnloadWorldAnimEntityChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTITY ? 1 : 0;
}

int LoadWorldAnimInstanceChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_INSTANCE ? 1 : 0;
}

int UnloadWorldAnimInstanceChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_INSTANCE ? 1 : 0;
}

int LoadWorldAnimTreeChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_TREE ? 1 : 0;
}

int UnloadWorldAnimTreeChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_TREE ? 1 : 0;
}

int LoadWorldAnimEventTrackNameChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME ? 1 : 0;
}

int UnloadWorldAnimEventTrackNameChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_EVENT_TRACK_NAME ? 1 : 0;
}

int LoadWorldAnimEntryChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTRY ? 1 : 0;
}

int UnloadWorldAnimEntryChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTRY ? 1 : 0;
}
