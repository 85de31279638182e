#include "render/lighting/Lighting.h"

#include "base/MemoryPool.h"
#include "base/files/bChunk.h"

#include <cstring>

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

static void *sDefaultLight;

void eInitDefaultLight()
{
    if (sDefaultLight == nullptr)
        sDefaultLight = bMalloc(DEFAULT_LIGHT_SIZE, 0);
    if (sDefaultLight != nullptr)
        std::memset(sDefaultLight, 0, DEFAULT_LIGHT_SIZE);
}

void *eGetDefaultLight()
{
    if (sDefaultLight == nullptr)
        eInitDefaultLight();
    return sDefaultLight;
}

// STAND-IN: see the header.
void *eFindLight(uint32_t)
{
    return nullptr;
}
