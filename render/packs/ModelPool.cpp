#include "render/packs/ModelPool.h"

#include <cmath>

static const int kMaxBounds = 16;
static struct
{
    uint32_t NameHash;
    float Radius;
} sBounds[kMaxBounds];

void ModelInstance::Bind(uint32_t nameHash)
{
    NameHash = nameHash;
    BoundingRadius = 0.0f;
}

float ModelInstance::GetBoundingRadius() const
{
    return ModelPool::FindBounds(NameHash);
}

float ModelPool::FindBounds(uint32_t nameHash)
{
    for (const auto &b : sBounds)
        if (b.NameHash == nameHash && b.Radius > 0.0f) return b.Radius;
    return 0.0f;
}

int ModelPool::CountBounds()
{
    int n = 0;
    for (const auto &b : sBounds)
        n += b.Radius > 0.0f ? 1 : 0;
    return n;
}

ModelInstance *ModelPool::Take()
{
    return new ModelInstance{0, 0.0f};
}

void ModelPool::Release(ModelInstance *instance)
{
    delete instance;
}

void ModelPool::SetBounds(uint32_t nameHash, float radius)
{
    if (!(radius > 0.0f) || !std::isfinite(radius)) radius = 0.0f;
    for (auto &b : sBounds)
        if (b.NameHash == nameHash)
        {
            b.Radius = radius;
            return;
        }
    for (auto &b : sBounds)
        if (b.Radius <= 0.0f)
        {
            b.NameHash = nameHash;
            b.Radius = radius;
            return;
        }
}
