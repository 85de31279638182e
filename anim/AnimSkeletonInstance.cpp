/*
 * Turns a skeleton record and its clips into bone matrices. Bind takes the buffers and fills in
 * the bind pose, Acquire puts a clip's channel in a slot, and Update evaluates the slots into the
 * pose and builds the matrices from it. Without buffers Update builds nothing. The instance owns
 * its pose and matrices; the skeleton record is only pointed to and must outlive its use here.
 */
#include "anim/AnimSkeletonInstance.h"

#include "anim/AnimChunkLoaders.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/Skeleton.h"

#include <cstring>
#include <new>

AnimSkeletonInstance::AnimSkeletonInstance()
    : SkeletonRecord(nullptr), BoneCount(0), Pose(nullptr), Matrices(nullptr), Channels{}, Flags(0), PlaybackTime(0),
      ClipLength(0), Playing(false), Updated(false), LastFrame(0)
{
}

AnimSkeletonInstance::~AnimSkeletonInstance()
{
    // Channels are not destroyed here; ReleaseAll does that.
    ReleaseBuffers();
}

void AnimSkeletonInstance::ReleaseBuffers()
{
    delete[] Pose;
    Pose = nullptr;
    // The size passed here comes from BoneCount, so Bind must release the old buffers before it
    // changes the count.
    ZJGL::Free(Matrices, (uint32_t)BoneCount * (uint32_t)sizeof(bMatrix4));
    Matrices = nullptr;
}

bool AnimSkeletonInstance::Bind(const ZJGL::Skeleton *skeleton)
{
    ReleaseBuffers();
    SkeletonRecord = skeleton;
    BoneCount = 0;
    if (skeleton == nullptr || skeleton->BoneCount <= 0)
        return false;
    BoneCount = skeleton->BoneCount;
    Pose = new (std::nothrow) ZJGL::PoseEntry[(size_t)BoneCount]();
    Matrices = (bMatrix4 *)ZJGL::Alloc((uint32_t)BoneCount * (uint32_t)sizeof(bMatrix4), nullptr);
    if (Pose == nullptr || Matrices == nullptr)
    {
        ReleaseBuffers();
        return false;
    }
    ZJGL::AnimPose pose = ZJGL::MakePose(Pose, BoneCount);
    ZJGL::Skeleton::GetBindPose(skeleton, &pose, nullptr);
    return true;
}

void AnimSkeletonInstance::Update(uint32_t frame, bool force)
{
    if (Updated && frame == LastFrame && !force)
        return;
    Updated = true;
    LastFrame = frame;
    if (Pose == nullptr || Matrices == nullptr)
        return;
    ZJGL::AnimPose pose = ZJGL::MakePose(Pose, BoneCount);
    // Slots are evaluated in order into one pose. Evaluate is given frames: a playback time of 0.5
    // seconds is frame 15.
    for (int slot = 0; slot < ANIM_INSTANCE_EVALUATED; slot++)
    {
        if (Channels[slot] != nullptr)
            Channels[slot]->Evaluate(PlaybackTime * ANIM_FRAMES_PER_SECOND, &pose, nullptr);
    }
    ZJGL::Skeleton::BuildMatrices(SkeletonRecord, &pose, Matrices, nullptr);
    if ((Flags & ANIM_INSTANCE_SKINNED) == 0)
        return;
    for (int32_t i = 0; i < BoneCount; i++)
    {
        bMatrix4 inverseBind;
        std::memcpy(&inverseBind, SkeletonRecord->Bones()[i].InverseBind, sizeof(inverseBind));
        bMatrix4Multiply(&Matrices[i], inverseBind, Matrices[i]);
    }
}

bool AnimClipHandle::Acquire(uint32_t nameHash, int slot)
{
    const ZJGL::AnimationBank *bank = nullptr;
    int32_t index = -1;
    if (slot < 0 || slot >= ANIM_INSTANCE_CHANNELS || !AnimFindClip(nameHash, &bank, &index))
        return false;
    ZJGL::AnimChannel *channel = ZJGL::AnimationBank::GetClipChannel(bank, index);
    if (channel == nullptr)
        return false;
    // The old channel goes only once the new one exists, so a failed Acquire leaves the slot, the
    // clip length and the playing flag as they were.
    ZJGL::DestroyAnimChannel(Channels[slot]);
    Channels[slot] = channel;
    ClipLength = 0;
    channel->GetLength(&ClipLength);
    Playing = true;
    return true;
}

void AnimClipHandle::ReleaseAll()
{
    ReleaseBuffers();
    for (ZJGL::AnimChannel *&channel : Channels)
    {
        ZJGL::DestroyAnimChannel(channel);
        channel = nullptr;
    }
}
