// The two uncompressed channel formats. ZJGL::RawChannel (type 0) stores whole
// frames of bone rotations and translations described by per-bone signatures;
// ZJGL::SampledChannel (type 2) stores whole frames of single floats for a list
// of pose outputs. Both interpolate linearly between neighbouring frames and
// clamp times outside their frames to the first or the last frame.
//
// A raw channel's signature lists give, for bone 0, 1, 2 ... in turn, a step
// count n followed by n step codes (RawStepCode). Preparation replaces each
// code by a tagged routine number once per load; a code it does not know is
// reported ("Bad signature channel type") and left, and a channel holding one
// evaluates nothing (Evaluate answers false).
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

enum RawStepCode : uint32_t
{
    RAW_STEP_QUATERNION = 0, // 4 floats x, y, z, w to pose entries 4 to 7
    RAW_STEP_EULER_DEGREES = 1, // 3 angles in degrees, rotations about x then y then z
    RAW_STEP_TRANSLATION = 2, // 3 floats to pose entries 8 to 10
};

// Prepared signature words: the tag, plus 0x100 in the interpolation list, plus the code.
const uint32_t RAW_ROUTINE_TAG = 0x5A470000u;
const uint32_t RAW_LERP_ROUTINE = 0x100u;

struct RawChannelData
{
    uint16_t Type; // 0
    uint16_t Kind;
    uint32_t SignatureLength; // words of each of the two signature lists
    uint32_t FrameStride;     // words of one frame
    uint32_t FrameCount;
    // the decode list, the interpolation list, then the frames
};
static_assert(sizeof(RawChannelData) == 16, "raw channel head");

struct RawChannel : AnimChannel
{
    uint8_t Interpolate; // 1 at construction
    uint8_t Usable;      // every signature word prepared
};

struct SampledChannelData
{
    uint16_t Type; // 2
    uint16_t Kind;
    uint16_t OutputCount;
    uint16_t FrameCount;
    // OutputCount 16-bit pose float indices, padding to 4 bytes, then the frames
};
static_assert(sizeof(SampledChannelData) == 8, "sampled channel head");

struct SampledChannel : AnimChannel
{
    uint8_t Interpolate; // 1 at construction
};

// Where a time falls in frames 0 .. frameCount - 1: the frame, and the fraction
// towards the next one when Blend is set (times outside clamp without blend).
struct SampleChoice
{
    int32_t Frame;
    float Fraction;
    bool Blend;
};
SampleChoice ChooseSample(float t, int32_t frameCount, bool interpolate);

// Bytes of frame data one step code reads (0 for an unknown code).
uint32_t RawStepBytes(uint32_t code);

} // namespace ZJGL
