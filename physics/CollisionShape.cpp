#include "physics/CollisionShape.h"

// The shapes themselves are read by the collision code; until it is in place the
// container is taken and released without reading it.
bool CollisionShape::Load(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_COLLISION_SHAPES;
}

bool CollisionShape::Unload(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_COLLISION_SHAPES;
}
