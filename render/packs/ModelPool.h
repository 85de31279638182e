#pragma once
// The model instances the race's world objects hold: eModels taken from
// "eModelSlotPool" and bound by name hash to their solid (render/packs/Solids.h).
// An instance binds as soon as a solid of its name is loaded and goes back to
// waiting when the solid goes; its bounding radius is its solid's.
#include "render/packs/Solids.h"

#include <cstdint>

struct ModelInstance : eModel
{
    void Bind(uint32_t nameHash) { Init(nameHash); }
    // Whether the instance's solid is loaded.
    bool HasGeometry() const { return Solid != nullptr; }
    // The radius of its solid's bounding sphere (0 without one).
    float GetBoundingRadius() const { return Solid != nullptr ? Solid->Sphere[3] : 0.0f; }
};

struct ModelPool
{
    // An unbound instance; null when the pool is empty.
    static ModelInstance *Take();
    static void Release(ModelInstance *instance);
    // The bounding radius of the loaded solid of a name, 0 when none is loaded.
    static float FindBounds(uint32_t nameHash);
};
