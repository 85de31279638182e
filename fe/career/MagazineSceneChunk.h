// The magazine cover scene chunk (0x30230): the set, lighting and camera of the
// front-end scene that shoots the magazine covers. The payload is used in place.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_MAGAZINE_SCENE = 0x30230u;

struct MagazineSceneChunk
{
    // Chunk-table handlers: keep or clear the payload pointer; false for any other id.
    static bool Load(bChunk *chunk);
    static bool Unload(bChunk *chunk);

    // The payload of the loaded chunk, or null.
    static const uint8_t *Payload;
};
