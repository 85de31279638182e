#include "render/lighting/Lighting.h"

#include "base/files/bChunk.h"

// STAND-IN: the records are taken as they are; the lighting selection replaces it.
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
