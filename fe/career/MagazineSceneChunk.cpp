#include "fe/career/MagazineSceneChunk.h"

const uint8_t *MagazineSceneChunk::Payload = nullptr;

bool MagazineSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return false;
    Payload = chunk->GetData();
    return true;
}

bool MagazineSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return false;
    Payload = nullptr;
    return true;
}
