#include "physics/CollisionShape.h"

#include "base/files/ChunkLoader.h"

static bool IsCollisionShapeChunk(const bChunk *chunk)
{
    uint32_t id = chunk->GetID();
    return id == BCHUNK_COLLISION_SHAPES || id == BCHUNK_COLLISION_SHAPE_LIST || id == BCHUNK_COLLISION_SHAPE_EXTRA;
}

// STAND-IN: the chunks are taken and released unread; the collision code's shape reader replaces it.
int CollisionShape::Load(bChunk *chunk)
{
    return IsCollisionShapeChunk(chunk) ? 1 : 0;
}

int CollisionShape::Unload(bChunk *chunk)
{
    return IsCollisionShapeChunk(chunk) ? 1 : 0;
}

// STAND-IN: the props' loaders (prop types and the props of a section) replace these; until then
// the two chunks are registered before any data loads and taken without reading them.
static int TakePropChunk(bChunk *)
{
    return 1;
}

static ChunkLoader gPropTypesLoader(BCHUNK_PROP_TYPES, TakePropChunk, TakePropChunk);
static ChunkLoader gSectionPropsLoader(BCHUNK_SECTION_PROPS, TakePropChunk, TakePropChunk);
