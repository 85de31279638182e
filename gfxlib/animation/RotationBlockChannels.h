// The block-compressed formats for bone rotations (pose entries 4 to 7 of a
// list of bones): ZJGL::Quat3Channel (type 17) keeps x, y and z of a unit
// quaternion and rebuilds w; ZJGL::Quat4Channel (type 18) keeps all four in 12
// bits; ZJGL::AxisAngleChannel (type 19) keeps one free angle per bone as a
// two-component quaternion between two fixed rotations. They share the block
// scheme, the key choice and the fraction of BlockKeys.h.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct RotationBlockData
{
    uint16_t Type; // 17, 18 or 19
    uint16_t Kind;
    uint16_t KeyCount;
    uint8_t BoneCount;
    uint8_t CountOrShift; // types 17 and 18: constant count; type 19: block shift
    uint32_t KeyFrames;   // bRef32: KeyCount - 1 frames of keys 1 .., or 0
    uint32_t Bones;       // bRef32: BoneCount bone indices (bytes)
    // types 17 and 18: block shift (byte), one unused byte, then the records;
    // type 19: the records.
};
static_assert(sizeof(RotationBlockData) == 16, "rotation block head");

// Minima q 2 / 65535 - 1 and ranges q 2 / 65535 of a bone's differences.
struct Quat3Record
{
    uint16_t Min[3];
    uint16_t Range[3];
};
static_assert(sizeof(Quat3Record) == 12, "three-component record");

struct Quat4Record
{
    uint16_t Min[4];
    uint16_t Range[4];
};
static_assert(sizeof(Quat4Record) == 16, "four-component record");

// Fixed angles q 2 pi / 65535 - pi; minima and ranges as above; the free axis 0, 1, 2 (x, y, z).
struct AxisAngleRecord
{
    uint16_t Angle[2];
    uint16_t Min[2];
    uint16_t Range[2];
    uint16_t Axis;
};
static_assert(sizeof(AxisAngleRecord) == 14, "axis-angle record");

// Raw x, y, z and the w sign bit of every bone's current key; w is rebuilt on output.
struct Quat3Channel : AnimChannel
{
    int32_t CurrentKey;
    uint32_t BufferBones;
    float *Current; // 4 floats per bone
};

// The current key and the other (the partner of the last blend), with the
// bones' decoded minima and ranges.
struct Quat4Channel : AnimChannel
{
    int32_t CurrentKey;
    int32_t OtherKey;
    uint32_t BufferBones;
    float *Current; // 4 per bone
    float *Other;   // 4 per bone
    float *Min;     // 4 per bone
    float *Range;   // 4 per bone
    const BoneMask *CacheMask;
};

// The free axis's component and w of every bone's current key, and the fixed
// rotations before and after it.
struct AxisAngleChannel : AnimChannel
{
    int32_t CurrentKey;
    uint32_t BufferBones;
    float *Current; // 2 per bone
    float *Before;  // 4 per bone
    float *After;   // 4 per bone
};

// The quaternion of x, y, z and a w sign: w = sqrt(1 - m) (negative with the
// sign bit) for m = x^2 + y^2 + z^2 up to 1; beyond, x, y, z shrink to unit
// length and w is 0.
void RebuildQuaternion(float x, float y, float z, bool negativeW, float *out);

// The rotation of a type 17 full key of three 16-bit words (w rebuilt).
void DecodeQuat3Key(uint16_t a, uint16_t b, uint16_t c, float *out);
// The rotation of a type 18 full key of three 16-bit words.
void DecodeQuat4Key(uint16_t a, uint16_t b, uint16_t c, float *out);

} // namespace ZJGL
