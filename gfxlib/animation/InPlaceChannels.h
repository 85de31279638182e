// The channel formats that live inside their own data: the tools leave room
// for the channel object just before the type id, and preparation builds it
// there; such objects are never allocated or freed, and their state (last key,
// rate) is kept in that room in the layout below, with no native pointer.
// ZJGL::InPlaceVectorChannel (type 22): bone rotations as ZJGL::Float16 values,
// with a nested type-23 part for the translations; ZJGL::InPlaceShortChannel
// (type 23): three-float outputs as 16-bit integers times a scale per axis;
// ZJGL::KeyedPoseChannel (type 25): keys that pick whole poses from a pose
// table, blended with a smooth step.
#pragma once

#include "gfxlib/animation/AnimChannel.h"

#include <cstddef>
#include <cstdint>

class DynamicLoader;

namespace ZJGL
{

// The room before the data of types 22 and 23, and of type 25.
const uint32_t IN_PLACE_OBJECT_BYTES = 24;
const uint32_t KEYED_POSE_OBJECT_BYTES = 16;

// A 16-bit truncated float: bit 15 the sign, bits 14-0 the float's bits 29-15
// (bits 30 and 14-0 zero): magnitudes below 2 with 8 bits of mantissa.
float Float16ToFloat(uint16_t value);
// The nearest such value (tools only; magnitudes of 2 and more saturate).
uint16_t FloatToFloat16(float value);

struct InPlaceShortData
{
    uint16_t Type; // 23
    uint16_t Kind;
    uint32_t Attributes; // bRef32 attribute table, or 0
    uint32_t KeyFrames;  // bRef32: KeyCount - 1 frames of keys 1 .., or 0
    uint32_t Outputs;    // bRef32: OutputCount + ConstantCount 16-bit pose float indices
    uint16_t KeyCount;
    uint8_t OutputCount;
    uint8_t ConstantCount;
    uint32_t Unused;
    // OutputCount InPlaceShortOutputs, KeyCount keys of 3 x OutputCount signed
    // 16-bit values, then from the next 4-byte boundary ConstantCount x 3 floats
};
static_assert(sizeof(InPlaceShortData) == 24, "in-place short head");

struct InPlaceShortOutput
{
    uint8_t Unused[16];
    float Scale[3];
    uint32_t Unused2;
};
static_assert(sizeof(InPlaceShortOutput) == 32, "in-place short output");

struct InPlaceVectorData
{
    uint16_t Type; // 22
    uint16_t Kind;
    uint32_t Attributes; // bRef32 attribute table, or 0
    uint32_t KeyFrames;  // bRef32: KeyCount - 1 frames of keys 1 .., or 0
    uint32_t Bones;      // bRef32: BoneCount + ConstantCount bone indices (bytes)
    uint32_t Nested;     // bRef32: the data of a type-23 part, or 0
    uint16_t KeyCount;
    uint8_t BoneCount;
    uint8_t ConstantCount;
    // KeyCount keys of BoneCount rotations of four Float16 (x, y, z, w), then
    // ConstantCount constant rotations
};
static_assert(sizeof(InPlaceVectorData) == 24, "in-place vector head");

struct KeyedPoseData
{
    uint16_t Type; // 25
    uint16_t Kind;
    uint16_t KeyCount;
    uint16_t PoseSet;   // the entry of the pose table
    uint32_t PoseNumbers; // bRef32: KeyCount bytes, the pose of each key
    uint32_t KeyFrames;   // bRef32: KeyCount 16-bit frames, key 0 included
};
static_assert(sizeof(KeyedPoseData) == 16, "keyed pose head");

// The pose table a caller passes to EvaluateKeyedPose (a record of a loaded
// image): the number of sets, one unused word, then the sets' references.
struct PoseTable
{
    uint32_t SetCount;
    uint32_t Unused;
    // SetCount bRef32 references to PoseSets
};
static_assert(sizeof(PoseTable) == 8, "pose table head");

// A set of poses: PoseCount poses of RotationCount + VectorCount groups of four
// floats (rotations first, vectors using three), and the pose float index of
// each group's output.
struct PoseSet
{
    uint32_t Floats;  // bRef32
    uint32_t Outputs; // bRef32: 16-bit pose float indices
    uint8_t PoseCount;
    uint8_t RotationCount;
    uint8_t VectorCount;
    uint8_t Unused;
};
static_assert(sizeof(PoseSet) == 12, "pose set");

// True when the table, its sets and their poses lie inside the loader's image.
bool CheckPoseTable(const PoseTable *table, const DynamicLoader *loader);

// The objects, inside the room before their data.
struct InPlaceChannel : AnimChannel
{
    uint16_t LastKey;
    uint8_t RateFlag;
    uint8_t Rate; // 0 until known
    uint32_t Unused;
};
static_assert(sizeof(InPlaceChannel) <= IN_PLACE_OBJECT_BYTES, "fits before the data");

struct KeyedPoseChannel : AnimChannel
{
    uint16_t LastKey;
    uint16_t Unused;
};
static_assert(sizeof(KeyedPoseChannel) == KEYED_POSE_OBJECT_BYTES, "fits before the data");

// The smooth step s = b^2 (3 - 2b) of the keyed-pose blend.
float KeyedPoseSmoothStep(float b);

} // namespace ZJGL

namespace ZJGL
{

// The symbol type under which the tools write pose tables.
const char POSE_TABLE_SYMBOL_TYPE[] = "PoseTable";

// Puts the bytes of a pose table of the image into a bank's check as a fixed
// structure, so that no preparation writes over them.
void CheckPoseTableBytes(AnimDataCheck *check, uint32_t ref);

} // namespace ZJGL
