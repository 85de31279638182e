#include "physics/CollisionShape.h"

static bool IsCollisionShapeChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_COLLISION_SHAPES || id == BCHUNK_COLLISION_SHAPE_LIST || id == BCHUNK_COLLISION_SHAPE_EXTRA;
}

// The shapes themselves are read by the collision code; until it is in place the
// chunks are taken and released without reading them.
bool CollisionShape::Load(bChunk *chunk)
{
    return IsCollisionShapeChunk(chunk);
}

bool CollisionShape::Unload(bChunk *chunk)
{
    return IsCollisionShapeChunk(chunk);
}
