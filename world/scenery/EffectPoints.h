#pragma once
// The track's typed effect points (chunk 0x34250, handled through
// TrackSectionChunks.h): one list per type 0..7; type 6 are the world lights.

#include "world/RecordList.h"

#include <cstdint>

const int EFFECT_POINT_TYPES = 8;
const uint32_t EFFECT_POINT_VERSION = 2;
const int EFFECT_POINT_LIGHT = 6;

// 100 bytes; beyond the type and the value at +48 it belongs to its users.
struct EffectPoint
{
    bRef32<EffectPoint> Next;
    bRef32<EffectPoint> Prev;
    int32_t Type;             // +8: 0..7
    float Position[3];        // +12
    float LightColour[3];     // +24: a world light's red, green, blue (0..255)
    float LightOuter;         // +36: a world light is fully seen beyond this distance
    float LightInner;         // +40: ... and not at all within this one
    uint8_t Unused44[4];
    float Value;              // +48: a type-0 point whose value is 0 becomes type 5
    uint8_t Unused52[48];
};

static_assert(sizeof(EffectPoint) == 100, "EffectPoint record layout");
static_assert(__builtin_offsetof(EffectPoint, Value) == 48, "EffectPoint record layout");

extern RecordList<EffectPoint> EffectPointLists[EFFECT_POINT_TYPES];
