// ZJGL::ByteAngleChannel (type 14): one angle per sample in a byte, read as a
// heading in degrees. Samples lie every 1, 2, 4 or 8 frames; a looping channel
// wraps every time into its frames.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct ByteAngleData
{
    uint16_t Type; // 14
    uint16_t Kind;
    uint16_t FrameCount;
    uint16_t Unused;
    uint8_t Flags; // BYTE_ANGLE_* bits
    uint8_t Skip;  // samples start at 10 + max(Skip, 2)
};
static_assert(sizeof(ByteAngleData) == 10, "byte angle head");

enum : uint8_t
{
    BYTE_ANGLE_LOOP = 1 << 1,
    BYTE_ANGLE_STEP_1 = 1 << 3,
    BYTE_ANGLE_STEP_2 = 1 << 4,
    BYTE_ANGLE_STEP_4 = 1 << 5,
    BYTE_ANGLE_STEP_8 = 1 << 6,
};

struct ByteAngleChannel : AnimChannel
{
    uint8_t Step; // frames between samples
};

// A sample's angle in degrees: byte x 360 / 255 - 180.
float ByteAngleDegrees(uint8_t sample);
// The frames between samples that the flags give.
uint32_t ByteAngleStep(uint8_t flags);
// The angle of a channel's data at a time: between the samples around it, the
// first sample before 0 and the last one at its end and after (unless it loops).
float EvaluateByteAngle(const ByteAngleData *data, float time);

} // namespace ZJGL
