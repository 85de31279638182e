#pragma once
// STAND-IN: model instances bound by name hash; the render library's model pool replaces them.
// No model data is loaded yet: an instance binds to its name but finds no
// geometry, so it is never drawn. Its bounding radius comes from the bounds
// registered for its name (0 when none are).
#include <cstdint>

struct ModelInstance
{
    uint32_t NameHash;
    float BoundingRadius;

    void Bind(uint32_t nameHash);
    bool HasGeometry() const { return false; }
    float GetBoundingRadius() const { return BoundingRadius; }
};

struct ModelPool
{
    // An unbound instance; null when the pool is empty.
    static ModelInstance *Take();
    static void Release(ModelInstance *instance);
    // The bounding radius of the model of a name; a radius of 0 forgets it.
    static void SetBounds(uint32_t nameHash, float radius);
};
