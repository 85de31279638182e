#pragma once
// STAND-IN: model instances bound by name hash; the render library's model pool replaces them.
// No geometry is loaded yet: an instance binds to its name but finds no
// geometry, so it is never drawn. Its bounding radius is that of the bounds
// registered for its name while they are (0 when none are): the solid packs
// register their solids' bounding spheres when they load and forget them when
// they go.
#include <cstdint>

struct ModelInstance
{
    uint32_t NameHash;
    float BoundingRadius;  // unused: the radius is looked up by name

    void Bind(uint32_t nameHash);
    bool HasGeometry() const { return false; }
    float GetBoundingRadius() const;
};

struct ModelPool
{
    // An unbound instance; null when the pool is empty.
    static ModelInstance *Take();
    static void Release(ModelInstance *instance);
    // The bounding radius of the model of a name; a radius of 0 (or one that is
    // not a positive finite number) forgets it.
    static void SetBounds(uint32_t nameHash, float radius);
    // The registered radius of a name, 0 when none is.
    static float FindBounds(uint32_t nameHash);
    // The names with a registered radius.
    static int CountBounds();
};
