/*
 * Builds output descriptions over caller-owned floats and gathers sets of bones with their count
 * and range.
 */
#include "gfxlib/animation/AnimPose.h"

#include <cstring>

namespace ZJGL
{

AnimPose MakePose(PoseEntry *entries, int32_t boneCount)
{
    // A negative bone count becomes 0 before the unsigned multiplication; 3 bones give 36 floats.
    const uint32_t bones = boneCount > 0 ? (uint32_t)boneCount : 0;
    return AnimPose{(float *)entries, bones * POSE_FLOATS_PER_BONE, nullptr, nullptr};
}

AnimPose MakeFloats(float *floats, uint32_t count)
{
    return AnimPose{floats, count, nullptr, nullptr};
}

void BoneMask::Clear()
{
    std::memset(Words, 0, sizeof(Words));
}

void AffectedBones::Clear()
{
    Mask.Clear();
    Count = 0;
    Lowest = 0;
    Highest = 0;
}

void AffectedBones::Add(uint32_t bone)
{
    if (bone >= 256 || Mask.Test(bone))
        return;
    // Clear leaves both bounds at 0, so the first bone must set them: adding 7, then 3, gives
    // lowest 3 and highest 7.
    if (Count == 0)
    {
        Lowest = (int32_t)bone;
        Highest = (int32_t)bone;
    }
    else
    {
        if ((int32_t)bone < Lowest)
            Lowest = (int32_t)bone;
        if ((int32_t)bone > Highest)
            Highest = (int32_t)bone;
    }
    Count++;
    Mask.Set(bone);
}

} // namespace ZJGL
