#include "anim/CarPartAnimations.h"

#include "base/files/bChunk.h"

// The record is taken as it is; no parts scene is built until car-part animations are in.
int LoadCarPartsChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PART_ANIMATIONS ? 1 : 0;
}

int UnloadCarPartsChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PART_ANIMATIONS ? 1 : 0;
}
