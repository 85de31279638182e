// The difference-stream formats: every output starts from an initial value and
// each key step adds a quantised difference of 4, 8 or 16 bits.
// ZJGL::DeltaCurveChannel (type 10, floats) and ZJGL::DeltaQuatChannel (type 11,
// quaternions of four floats) have one key per frame; ZJGL::KeyedDeltaCurveChannel
// (type 12) and ZJGL::KeyedDeltaQuatChannel (type 13) place their keys on the
// frames of a key frame table. The decoder replays the differences forward from
// the last key it decoded and starts again from the initial values when time
// goes backward.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstddef>
#include <cstdint>

namespace ZJGL
{

// The codec record a channel points at: component count, difference width,
// then per component its offset, scale and initial value, then the rows.
struct DeltaStream
{
    uint16_t ComponentCount;
    uint8_t Width; // 4, 8 or 16 bits a difference
    uint8_t Unused;
};
static_assert(sizeof(DeltaStream) == 4, "delta stream head");

// Component value at key k = Initial + the sum over rows 0 .. k-1 of (q Scale + Offset).
struct DeltaStreamComponent
{
    float Offset;
    float Scale;
    float Initial;
};
static_assert(sizeof(DeltaStreamComponent) == 12, "delta stream component");

// Types 10 and 11: one key per frame.
struct DeltaCurveData
{
    uint16_t Type;
    uint16_t Kind;
    uint32_t Stream; // bRef32 DeltaStream
    uint16_t FrameCount;
    uint16_t Outputs[1]; // type 10: one pose float per component; type 11: the first of four per four components
};
static_assert(offsetof(DeltaCurveData, Outputs) == 10, "delta curve outputs");

// Types 12 and 13: keys at the frames of a table.
struct KeyedDeltaCurveData
{
    uint16_t Type;
    uint16_t Kind;
    uint32_t Stream;    // bRef32 DeltaStream
    uint32_t KeyFrames; // bRef32: KeyCount - 1 frames of keys 1 .., or 0 when key k is at frame k
    uint16_t KeyCount;
    uint16_t Outputs[1];
};
static_assert(offsetof(KeyedDeltaCurveData, Outputs) == 14, "keyed delta curve outputs");

// The components one stream may have: its value buffer is one pool block.
const uint32_t DELTA_STREAM_MAX_COMPONENTS = 1023;

struct DeltaStreamChannel : AnimChannel
{
    int32_t DecodedKey; // -1 when none
    uint32_t Capacity;  // floats of Values
    float *Values;      // the decoded key, one float per component
    uint32_t SelectedCount;
    uint16_t *Selected; // output numbers a mask selects
    const BoneMask *SelectionMask;
};

// The difference q of a component in a row of a stream of the given width.
uint32_t DeltaStreamQ(const uint8_t *row, uint32_t width, uint32_t component);

} // namespace ZJGL
