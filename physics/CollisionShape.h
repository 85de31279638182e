// Collision shapes of the track and global bundles: the container chunk
// 0x80034020 holds the shape records, which the physics walks itself; the
// family's chunks 0x34021 and 0x39200 go to the same handlers.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_COLLISION_SHAPES = 0x80034020u;
const uint32_t BCHUNK_COLLISION_SHAPE_LIST = 0x34021u;
const uint32_t BCHUNK_COLLISION_SHAPE_EXTRA = 0x39200u;
const uint32_t BCHUNK_PROP_TYPES = 0x34026u;
const uint32_t BCHUNK_SECTION_PROPS = 0x34027u;

struct CollisionShape
{
    // Chunk-table handlers of the collision-shape chunks; 0 for any other id.
    static int Load(bChunk *chunk);
    static int Unload(bChunk *chunk);
};
