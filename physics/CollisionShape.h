// Collision shapes of the track and global bundles: the container chunk
// 0x80034020 holds the shape records, which the physics walks itself.
#pragma once

#include "base/files/bChunk.h"

#include <cstdint>

const uint32_t BCHUNK_COLLISION_SHAPES = 0x80034020u;

struct CollisionShape
{
    // Chunk-table handlers of the collision-shape container; false for any other id.
    static bool Load(bChunk *chunk);
    static bool Unload(bChunk *chunk);
};
