#pragma once
// A skeleton played by the animation subsystem: its pose, its bone matrices and up to four clip
// channels. Each frame the instance evaluates its clips at its playback time (in seconds, played at
// 30 frames a second) into the pose and builds the bone matrices; a skinned instance multiplies
// each matrix by the bone's inverse bind matrix.
#include "base/bMatrix.h"

#include <cstdint>

namespace ZJGL
{
struct AnimChannel;
struct PoseEntry;
struct Skeleton;
}

const int ANIM_INSTANCE_CHANNELS = 4;
const int ANIM_INSTANCE_EVALUATED = 3; // the slots evaluated each frame
const float ANIM_FRAMES_PER_SECOND = 30.0f;
const uint32_t ANIM_INSTANCE_SKINNED = 1; // flag bit 0

// STAND-IN: the animation subsystem's skeleton instance (CAnimSkeleton) replaces this class.
class AnimSkeletonInstance
{
public:
    AnimSkeletonInstance();
    ~AnimSkeletonInstance();
    AnimSkeletonInstance(const AnimSkeletonInstance &) = delete;
    AnimSkeletonInstance &operator=(const AnimSkeletonInstance &) = delete;

    // Drops the previous buffers, takes a pose (bone count x 12 floats, zero, then the bind pose)
    // and a matrix array (bone count x 64 bytes, from the library's allocation function); false,
    // with both released, when either cannot be allocated.
    bool Bind(const ZJGL::Skeleton *skeleton);
    // Evaluates the first three channel slots at the playback time and builds the matrices; a
    // second call in the same frame does nothing unless forced.
    void Update(uint32_t frame, bool force);

    const ZJGL::Skeleton *SkeletonRecord;
    int32_t BoneCount;
    ZJGL::PoseEntry *Pose;
    bMatrix4 *Matrices;
    ZJGL::AnimChannel *Channels[ANIM_INSTANCE_CHANNELS];
    uint32_t Flags;
    float PlaybackTime; // seconds
    float ClipLength;   // frames
    bool Playing;
    bool Updated;
    uint32_t LastFrame;

protected:
    void ReleaseBuffers();
};

// STAND-IN: the animation subsystem's clip handle replaces this class.
// The clips of an instance: found by name hash over the loaded banks and kept in its slots.
class AnimClipHandle : public AnimSkeletonInstance
{
public:
    // AnimFindClip, then the clip's channel in the slot, its length as the clip length, and the
    // instance playing; false when no loaded bank has an accepted clip of that name.
    bool Acquire(uint32_t nameHash, int slot);
    // Releases the pose and the matrices, then destroys the four channel slots.
    void ReleaseAll();
};
