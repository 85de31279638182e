#include "race/StyleMoment.h"

#include "base/files/bChunk.h"

// The table is taken as it is; it is not read until style points are in.
int LoadStyleMomentChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_STYLE_MOMENTS ? 1 : 0;
}

int UnloadStyleMomentChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_STYLE_MOMENTS ? 1 : 0;
}
