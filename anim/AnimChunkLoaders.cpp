#include "anim/AnimChunkLoaders.h"

#include "base/files/bChunk.h"

// The images are taken as they are; banks and skeletons are not linked until the graphics
// library's image loader is in.
int LoadAnimationBankChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ANIMATION_BANK ? 1 : 0;
}

int UnloadAnimationBankChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ANIMATION_BANK ? 1 : 0;
}

int LoadSkeletonChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SKELETON ? 1 : 0;
}

int UnloadSkeletonChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SKELETON ? 1 : 0;
}
