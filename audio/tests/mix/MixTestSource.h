// A stand-alone world for the mixer's tests: sound objects and controllers of
// the test's own, found by handle, and the live instances of each kind.
#pragma once

#include "audio/mix/DynMixer.h"
#include "audio/states/SndBase.h"

#include <cstdint>
#include <map>

namespace mixtest
{

struct TestObject : SFXObj
{
    const SndClassRecord *GetClassRecord() const override { return nullptr; }
};
struct TestController : SFXCTL
{
    const SndClassRecord *GetClassRecord() const override { return nullptr; }
};

struct World
{
    int Instances[MIX_MAP_TYPES] = {};
    // Keyed by handle without the low nibble (state bits 11..15 included).
    std::map<uint32_t, SndBase *> Objects;
    std::map<uint32_t, SndBase *> Controllers;

    static uint32_t Key(uint32_t handle) { return handle & 0xFFFFFFF0u; }
    static uint32_t Handle(uint32_t base, int type, int instance, int classIndex)
    {
        return base | ((uint32_t)type << 16) | ((uint32_t)instance << 11) | ((uint32_t)classIndex << 4);
    }
    void AddObject(int type, int instance, int classIndex, SndBase *o) { Objects[Handle(0x40000000u, type, instance, classIndex)] = o; }
    void AddController(int type, int instance, int classIndex, SndBase *c)
    {
        Controllers[Handle(0x60000000u, type, instance, classIndex)] = c;
    }
};

inline World *&CurrentWorld()
{
    static World *world = nullptr;
    return world;
}

inline SndBase *Find(std::map<uint32_t, SndBase *> &in, uint32_t handle)
{
    auto it = in.find(World::Key(handle));
    return it != in.end() ? it->second : nullptr;
}

// The mixer's source over the current world.
inline MixObjectSource Source(World *world)
{
    CurrentWorld() = world;
    return {[](int type) { return type >= 0 && type < MIX_MAP_TYPES ? CurrentWorld()->Instances[type] : 0; },
            [](uint32_t h) { return Find(CurrentWorld()->Objects, h); },
            [](uint32_t h) { return Find(CurrentWorld()->Controllers, h); }};
}

} // namespace mixtest
