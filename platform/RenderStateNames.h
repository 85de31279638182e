#pragma once
// Names of the device's states and of their values, as the recording log
// prints them and as effect files write them ("ZEnable", "SrcBlend",
// "SRCALPHA"). Names match without regard to case.

#include <cstdint>

// What a state's value means (which value names it takes).
enum RenderValueKind : uint8_t
{
    RENDER_VALUE_INT = 0,
    RENDER_VALUE_BOOL,
    RENDER_VALUE_FLOAT,    // a float's bits
    RENDER_VALUE_CMP,
    RENDER_VALUE_BLEND,
    RENDER_VALUE_BLENDOP,
    RENDER_VALUE_CULL,
    RENDER_VALUE_STENCILOP,
    RENDER_VALUE_FILL,
    RENDER_VALUE_SHADE,
    RENDER_VALUE_ZB,
    RENDER_VALUE_MCS,
    RENDER_VALUE_ADDRESS,
    RENDER_VALUE_FILTER,
    RENDER_VALUE_TOP,
    RENDER_VALUE_TA,
    RENDER_VALUE_TCI,
    RENDER_VALUE_TTFF,
    RENDER_VALUE_COLORWRITE,
};

struct RenderStateName
{
    uint32_t Id;
    const char *Name;
    uint8_t ValueKind;
};

// The tables end with a null name.
extern const RenderStateName kRenderStateNames[];
extern const RenderStateName kRenderSamplerStateNames[];
extern const RenderStateName kRenderStageStateNames[];

// The entry of a state id, or null.
const RenderStateName *RenderFindStateById(const RenderStateName *table, uint32_t id);
// The entry of a state name, or null.
const RenderStateName *RenderFindStateByName(const RenderStateName *table, const char *name, int length);
// The value of a value name for a kind ("LESSEQUAL" for RENDER_VALUE_CMP);
// false when the kind has no such name.
bool RenderFindValueName(uint8_t kind, const char *name, int length, uint32_t *out);
// Names of transforms, primitive types and declaration uses for the log.
const char *RenderTransformName(uint32_t state);
const char *RenderPrimitiveName(uint32_t type);
const char *RenderDeclUsageName(uint32_t usage);
const char *RenderDeclTypeName(uint32_t type);
const char *RenderResultName(int32_t result);
