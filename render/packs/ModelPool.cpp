/*
 * Takes and frees model instances through the engine's eModel calls and looks up solid radii by
 * name hash.
 */
#include "render/packs/ModelPool.h"

// Take downcasts a plain eModel, so ModelInstance must add no fields.
static_assert(sizeof(ModelInstance) == sizeof(eModel), "an instance is a model");

ModelInstance *ModelPool::Take()
{
    return static_cast<ModelInstance *>(eNewModel());
}

void ModelPool::Release(ModelInstance *instance)
{
    eFreeModel(instance);
}

float ModelPool::FindBounds(uint32_t nameHash)
{
    const eSolid *solid = eFindSolid(nameHash);
    return solid != nullptr ? solid->Sphere[3] : 0.0f;
}
