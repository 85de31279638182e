// Poses, the outputs channels write into, and bone masks.
//
// A pose holds one entry of 12 floats per bone of a skeleton. Channels address
// their outputs by float index into the pose (bone x 12 + component); the pose
// carries its size, and an output whose floats do not all lie inside it is not
// written, whatever index the data names.
#pragma once

#include <cstdint>

namespace ZJGL
{

// One bone's local transform as the channels write it.
struct PoseEntry
{
    float Scale[3];
    float XFactor;        // multiplies the x column of the bone's local matrix
    float Rotation[4];    // quaternion x, y, z, w
    float Translation[3];
    float Weight;         // 1.0 in the bind pose; not read by the library
};
static_assert(sizeof(PoseEntry) == 48, "pose entry: 12 floats");

const uint32_t POSE_FLOATS_PER_BONE = 12;
const uint32_t POSE_ROTATION = 4;    // first float of the rotation in an entry
const uint32_t POSE_TRANSLATION = 8; // first float of the translation

// The record a state channel fills (Part of the event and state channels).
const uint32_t ANIM_STATE_RECORD_SIZE = 80;

class AnimEventHandler;

// A table of event handlers indexed by an event's handler index; null entries skip the event.
struct AnimEventHandlers
{
    AnimEventHandler *const *Table;
    uint32_t Count;
};

// Where a channel writes. Pose and vector channels write Floats (a pose of
// FloatCount / 12 bones, or any float array addressed by output index); a range
// evaluation of an event channel fires through Handlers and one of a state
// channel fills StateRecord (ANIM_STATE_RECORD_SIZE bytes). Either may be null.
struct AnimPose
{
    float *Floats;
    uint32_t FloatCount;
    const AnimEventHandlers *Handlers;
    uint8_t *StateRecord;

    PoseEntry *Entries() const { return (PoseEntry *)Floats; }
    int32_t BoneCount() const { return (int32_t)(FloatCount / POSE_FLOATS_PER_BONE); }
    // True when floats [index, index + count) lie inside the output.
    bool Holds(uint32_t index, uint32_t count) const { return index <= FloatCount && count <= FloatCount - index; }
};

// A pose over bone-count entries.
AnimPose MakePose(PoseEntry *entries, int32_t boneCount);
// An output of count loose floats.
AnimPose MakeFloats(float *floats, uint32_t count);

// 256 bones as eight 32-bit words: bone b is bit (b mod 32) of word (b / 32).
// Bones from 256 on cannot be selected.
struct BoneMask
{
    uint32_t Words[8];

    bool Test(uint32_t bone) const { return bone < 256 && ((Words[bone >> 5] >> (bone & 31)) & 1) != 0; }
    void Set(uint32_t bone)
    {
        if (bone < 256)
            Words[bone >> 5] |= 1u << (bone & 31);
    }
    void Clear();
};

// No mask selects every bone.
inline bool BoneSelected(const BoneMask *mask, uint32_t bone)
{
    return mask == nullptr || mask->Test(bone);
}

// The bones a channel writes, as GetAffectedBones gathers them.
struct AffectedBones
{
    BoneMask Mask;
    int32_t Count;
    int32_t Lowest;
    int32_t Highest;

    void Clear();
    // Counts a bone once; the lowest and highest bone follow the bones counted.
    void Add(uint32_t bone);
};

} // namespace ZJGL
