#include "anim/CarPartAnimations.h"

#include "base/files/bChunk.h"

// STAND-IN: the record is taken as it is; the car-part animation scenes replace it.
int LoadCarPartsChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PART_ANIMATIONS ? 1 : 0;
}

int UnloadCarPartsChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_PART_ANIMATIONS ? 1 : 0;
}
