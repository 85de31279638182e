// ZJGL::TransitionChannel (type 6): a cross-fade from channel A to channel B
// over a time window, and ZJGL::MirrorChannel (type 7): a child played through
// the skeleton's mirror. Both are assembled by code, which provides the
// skeleton, the pose buffers and the children and keeps ownership of them.
#pragma once

#include "base/bMatrix.h"
#include "gfxlib/animation/AnimChannel.h"

#include <cstdint>

namespace ZJGL
{

struct Skeleton;

// Up to Start channel A plays alone, from End on channel B alone; between the
// two the rotations blend by (t - Start) / Duration and so does the
// translation of bone 0 (or of the align bone). An align bone of B is re-based
// through the alignment matrix. Each child sees times from its own offset.
struct TransitionChannel : AnimChannel
{
    const Skeleton *SkeletonRecord;
    AnimPose PoseA; // buffers of the skeleton's bone count
    AnimPose PoseB;
    AnimChannel *A;
    AnimChannel *B;
    float OffsetA;
    float OffsetB;
    int32_t AlignBone; // -1 when none
    bMatrix4 Alignment;
    float Start;
    float Duration;
    float End;
    uint8_t ResetA; // the buffer starts from the bind pose
    uint8_t ResetB;
};

// With the mirror flag set, the child evaluates into the scratch pose, which
// is then mirrored into the output (MirrorPose with the keep-root flag).
struct MirrorChannel : AnimChannel
{
    AnimChannel *Child;
    const Skeleton *SkeletonRecord;
    AnimPose Scratch; // one entry per bone
    uint8_t KeepRoot; // 0 at construction
    uint8_t Mirror;   // 1 at construction
};

} // namespace ZJGL
