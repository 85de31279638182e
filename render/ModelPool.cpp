/*
 * Instances are separate zeroed heap objects; releasing null does nothing.
 */
#include "render/ModelPool.h"

ModelInstance *ModelPool::Take()
{
    return new ModelInstance{0};
}

void ModelPool::Release(ModelInstance *instance)
{
    delete instance;
}
