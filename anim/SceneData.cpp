#include "anim/SceneData.h"

#include "base/files/bChunk.h"

// The containers are taken as they are; scene headers and tables are not kept until scenes
// are in.
int LoadSceneDescChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SCENE_DESCRIPTIONS ? 1 : 0;
}

int UnloadSceneDescChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SCENE_DESCRIPTIONS ? 1 : 0;
}

int LoadSceneTableChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SCENE_TABLES ? 1 : 0;
}

int UnloadSceneTableChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SCENE_TABLES ? 1 : 0;
}
