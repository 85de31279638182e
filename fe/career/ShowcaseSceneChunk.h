// The showcase photo scene chunk (0x30231): the set, lighting and camera of the
// front-end scene that shoots the showcase photos. The payload is used in place.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_SHOWCASE_SCENE = 0x30231u;

struct ShowcaseSceneChunk
{
    // Chunk-table handlers: keep or clear the payload pointer; 0 for any other id.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);

    // The payload of the loaded chunk, or null.
    static const uint8_t *Payload;
};
