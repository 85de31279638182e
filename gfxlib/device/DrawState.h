// The draw-state record of the device layer: the render states of a draw as
// the library names them (shading, culling, blend mode, alpha test ...).
// Flushing one sets on the device only the values that differ from the
// layer's shadow copy. Pass assignments write fields by byte offset, so the
// record keeps one 32-bit word a field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZJGL
{

struct DrawState
{
    int32_t PrimitiveType; // RENDER_PT_* [4, triangle list]
    int32_t Shading;       // 0 flat, 1 Gouraud, 2 Gouraud with specular [1]
    int32_t Culling;       // [0]
    int32_t Winding;       // 0 clockwise, 1 counter-clockwise [1]
    int32_t DepthFunc;     // RENDER_CMP_* [4]
    int32_t BlendMode;     // [0]
    int32_t SourceBlend;   // RENDER_BLEND_* [5]
    int32_t DestBlend;     // [6]
    int32_t BlendOp;       // RENDER_BLENDOP_* [1]
    int32_t AlphaTest;     // [1]
    int32_t AlphaRef;      // [16]
    int32_t AlphaFunc;     // [5]
    int32_t Textures;      // 0 unbinds all eight textures [1]
    int32_t AlphaBlend;    // 0 or 1; other values leave the device's alone [0]
    int32_t FillMode;      // RENDER_FILL_* [3]
    float PatchSegments;   // [1.0]
    int32_t DepthWrite;    // 0, 1, or -1 for the current context's setting [-1]
};

static_assert(sizeof(DrawState) == 68, "one word a field");
static_assert(offsetof(DrawState, BlendMode) == 20 && offsetof(DrawState, AlphaRef) == 40 &&
                  offsetof(DrawState, DepthWrite) == 64,
              "pass assignments write fields by offset");

void DrawStateDefaults(DrawState *state);

// Blend modes 0-5 set the factors and the operation: 0 one/zero, 1 source
// alpha/inverse source alpha, 2 source alpha/one, 3 source alpha/zero (all
// add), 4 destination colour/zero add, 5 one/one reverse subtract. False
// (nothing changed) for any other mode.
bool DrawStateSetBlendMode(DrawState *state, int32_t mode);

// Sets the record's states on the device where they differ from the shadow.
void DrawStateFlush(const DrawState *state);

// The primitive type of the last record flushed.
int32_t FlushedPrimitiveType();

// Forgets the shadow: the next flush sets every state.
void DrawStateForget();

} // namespace ZJGL
