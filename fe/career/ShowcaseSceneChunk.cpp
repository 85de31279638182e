#include "fe/career/ShowcaseSceneChunk.h"

const uint8_t *ShowcaseSceneChunk::Payload = nullptr;

int ShowcaseSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return 0;
    Payload = chunk->GetData();
    return 1;
}

int ShowcaseSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return 0;
    Payload = nullptr;
    return 1;
}
