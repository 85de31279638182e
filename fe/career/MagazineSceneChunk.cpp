#include "fe/career/MagazineSceneChunk.h"

const uint8_t *MagazineSceneChunk::Payload = nullptr;

int MagazineSceneChunk::Load(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return 0;
    Payload = chunk->GetData();
    return 1;
}

int MagazineSceneChunk::Unload(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MAGAZINE_SCENE)
        return 0;
    Payload = nullptr;
    return 1;
}
