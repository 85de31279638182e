#include "world/TrackSectionChunks.h"

#include "base/files/bChunk.h"

// The chunks are taken as they are; sections and effect points are not listed until the
// visible-section manager is in.
int LoadTrackSectionChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_SECTIONS ? 1 : 0;
}

int UnloadTrackSectionChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_SECTIONS ? 1 : 0;
}

int LoadEffectPointChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_EFFECT_POINTS ? 1 : 0;
}

int UnloadEffectPointChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_EFFECT_POINTS ? 1 : 0;
}
