// Writes mix map images (".mxb"): a header, the template table and one
// template per kind of sound-state manager with its mix controls, 3D
// controls, sub and master channels, master connection list and event
// controls. The id helpers below make the words the mixer resolves.
#pragma once

#include "audio/mix/MixMapFile.h"

#include <cstdint>
#include <vector>

// An input id that names nothing: the input reads unity.
const uint32_t MIX_NO_INPUT = 0xFFFFFFFFu;

// Selector of a channel or control reference (bits 20..23): the set itself.
const uint32_t MIXREF_OWN_SET = 1;
// The topmost set of the parent chain (the kind's first state).
const uint32_t MIXREF_TOP_SET = 0;

inline uint32_t MixRef(uint32_t kind, int type, uint32_t key, uint32_t selector)
{
    return (kind << 28) | ((selector & 0xF) << 20) | (((uint32_t)type & 0xF) << 16) | (key & 0xFFFF);
}
inline uint32_t MixCtlRef(int type, int index, uint32_t selector = MIXREF_OWN_SET) { return MixRef(0x0, type, (uint32_t)index, selector); }
inline uint32_t MixMasterRef(int type, int key, uint32_t selector = MIXREF_OWN_SET) { return MixRef(0x2, type, (uint32_t)key, selector); }
inline uint32_t MixSubRef(int type, int key, uint32_t selector = MIXREF_OWN_SET) { return MixRef(0x3, type, (uint32_t)key, selector); }
inline uint32_t MixEvtRef(int type, int index, uint32_t selector = MIXREF_OWN_SET) { return MixRef(0xB, type, (uint32_t)index, selector); }
inline uint32_t Mix3DRef(int index) { return 0x90000000u | ((uint32_t)index & 0xFF); }
// Output value word of a sound object or controller of a state kind by class index.
inline uint32_t MixObjectOutput(int type, int classIndex, int word)
{
    return 0x40000000u | (((uint32_t)type & 0xFF) << 16) | (((uint32_t)classIndex & 0x7F) << 4) | ((uint32_t)word & 0xF);
}
inline uint32_t MixControllerOutput(int type, int classIndex, int word)
{
    return 0x60000000u | (((uint32_t)type & 0xFF) << 16) | (((uint32_t)classIndex & 0x7F) << 4) | ((uint32_t)word & 0xF);
}
// Level word of a mix control: a negative depth (full at -10000), or a positive offset.
inline uint32_t MixCtlDepth(int mb) { return 0x8000u | ((uint32_t)(uint16_t)(int16_t)mb); }
inline uint32_t MixCtlOffset(int mb) { return (uint32_t)mb & 0x7FFF; }
inline uint32_t MixCorner(int nearDistance, int farDistance)
{
    return ((uint32_t)farDistance & 0x7FFF) << 16 | ((uint32_t)nearDistance & 0x7FFF);
}
// Shapes of the four quadrants.
inline uint32_t MixQuadrantShapes(int q0, int q1, int q2, int q3)
{
    return ((uint32_t)q0 & 0xF) << 28 | ((uint32_t)q1 & 0xF) << 16 | ((uint32_t)q2 & 0xF) << 24 | ((uint32_t)q3 & 0xF) << 20;
}
// Flags of a quadrant record: listener mode, distance source (0 camera, 1 car), angle source (0 camera, 1 car).
inline uint32_t MixQuadrantFlags(int mode, int distanceSource, int angleSource)
{
    return ((uint32_t)mode & 0xF) << 24 | ((uint32_t)distanceSource & 0xF) << 12 | ((uint32_t)angleSource & 0xF) << 8;
}
// An entry of a master's output map.
inline uint32_t MixOutputEntry(int levelOffset, int objectInput, int connection3D, int slot)
{
    return ((uint32_t)slot & 0xF) << 24 | ((uint32_t)connection3D & 0xF) << 20 | ((uint32_t)objectInput & 0xF) << 16 |
           (uint32_t)(uint16_t)(int16_t)levelOffset;
}
// A time word of an event control: milliseconds (in sixtieths of a second) and a curve shape.
inline uint32_t MixTime(int ms, int shape)
{
    int sixtieths = (ms * 60 + 500) / 1000;
    if (sixtieths > 0xFFF) sixtieths = 0xFFF;
    return ((uint32_t)shape & 0xF) << 12 | (uint32_t)sixtieths;
}

struct MixMapWriter
{
    struct Ctl
    {
        int Shape;
        uint32_t LevelWord;
        uint32_t InputId;
    };
    struct Quadrant
    {
        uint32_t Flags;
        uint32_t Shapes;
        uint32_t Corners[4];
    };
    struct Control3D
    {
        int LookupType;      // the state kind of the positional controller
        int ControllerClass; // its class index
        std::vector<Quadrant> Records;
    };
    struct Sub
    {
        int Key;
        int Upper;           // mB
        int Lower;           // mB (negative)
        std::vector<uint32_t> Inputs;
    };
    struct Master
    {
        int Key;
        int Range;           // u: base -u, limits -u - 10000 .. u
        uint32_t OutputId;
        std::vector<uint32_t> Inputs;
        std::vector<uint32_t> OutputMap; // MixOutputEntry words (at most 15)
    };
    struct Event
    {
        int Type;            // 0 attack-release, 1 attack-hold-release, 2 triggered
        int Depth;           // mB
        uint32_t InputId;
        uint32_t TriggerId;
        uint32_t Attack, Hold, Release;
    };
    struct Template
    {
        bool Present = false;
        std::vector<Ctl> Ctls;
        int Shared = 0;      // leading controls that take the parent chain's processor
        std::vector<Control3D> Controls3D;
        std::vector<Sub> Subs;
        std::vector<Master> Masters;
        int OutputBlocks = 0;
        std::vector<Event> Events;
    };

    int32_t MapId = 0;
    std::vector<Template> Templates;

    // The template of a type, made present (the table grows to hold it).
    Template &At(int type);
    // The id word of control index of a type (its processor's config word).
    static uint32_t CtlId(int type, int index, int shape);
    std::vector<uint8_t> Build() const;
};
