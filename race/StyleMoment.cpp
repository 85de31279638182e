#include "race/StyleMoment.h"

#include "base/files/bChunk.h"

// STAND-IN: the table is taken as it is; the style-points reader replaces it.
int LoadStyleMomentChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_STYLE_MOMENTS ? 1 : 0;
}

int UnloadStyleMomentChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_STYLE_MOMENTS ? 1 : 0;
}
