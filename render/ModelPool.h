#pragma once
// STAND-IN: model instances bound by name hash; the render library's model pool replaces them.
// No model data is loaded yet: an instance binds to its name but finds no
// geometry, so it is never drawn.
#include <cstdint>

struct ModelInstance
{
    uint32_t NameHash;

    void Bind(uint32_t nameHash) { NameHash = nameHash; }
    bool HasGeometry() const { return false; }
};

struct ModelPool
{
    // An unbound instance; null when the pool is empty.
    static ModelInstance *Take();
    static void Release(ModelInstance *instance);
};
