#include "fe/career/ShowcaseSceneChunk.h"

const uint8_t *ShowcaseSceneChunk::Payload = nullptr;

bool ShowcaseSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return false;
    Payload = chunk->GetData();
    return true;
}

bool ShowcaseSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SHOWCASE_SCENE)
        return false;
    Payload = nullptr;
    return true;
}
