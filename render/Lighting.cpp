#include "render/Lighting.h"

#include "base/files/bChunk.h"

// The records are taken as they are; nothing is selected until lighting is in.
int LoadTrackLightingChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_LIGHTING ? 1 : 0;
}

int UnloadTrackLightingChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_TRACK_LIGHTING ? 1 : 0;
}

int LoadLightRigChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LIGHT_RIGS ? 1 : 0;
}

int UnloadLightRigChunk(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_LIGHT_RIGS ? 1 : 0;
}
