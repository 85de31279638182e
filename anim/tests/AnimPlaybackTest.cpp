// The animation subsystem's use of the graphics library: start-up installs the
// library's memory functions and creates the animation pool; the demo skeleton
// and bank load through their chunk loaders; a skeleton instance plays a clip
// found by name hash for 60 frames and builds its bone matrices.
#include "anim/AnimChunkLoaders.h"
#include "anim/AnimGraphics.h"
#include "anim/AnimSkeletonInstance.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoAnimBank.h"
#include "tools/DemoSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

class AnimPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimGraphicsStartup();
        std::vector<uint8_t> tree;
        AppendDemoSkeletonChunks(&tree);
        AppendDemoAnimBankChunks(&tree);
        mSize = tree.size();
        mBuffer = (uint8_t *)bMalloc((int)mSize, ALLOC_ALIGN(16));
        std::memcpy(mBuffer, tree.data(), mSize);
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            LoadSkeletonChunk(c);
            LoadAnimationBankChunk(c);
        }
    }
    void TearDown() override
    {
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            UnloadAnimationBankChunk(c);
            UnloadSkeletonChunk(c);
        }
        EXPECT_EQ(ZJGL::gLoadedObjects, nullptr);
        bFree(mBuffer);
        ZJGL::DestroyAnimMemoryPools();
        // The registration was made with the pools' memory functions; it goes with them.
        ZJGL::gSymbolTypes.Destroy();
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }
    bChunk *First() const { return (bChunk *)mBuffer; }
    bChunk *End() const { return (bChunk *)(mBuffer + mSize); }

    uint8_t *mBuffer = nullptr;
    size_t mSize = 0;
};

TEST_F(AnimPlaybackTest, StartUpInstallsThePoolMemoryAndTheAnimationPool)
{
    EXPECT_EQ(ZJGL::GetAllocFunction(), AnimAllocCallback);
    EXPECT_EQ(ZJGL::GetFreeFunction(), AnimFreeCallback);
    ZJGL::AnimMemoryPool *pool = ZJGL::GetCurrentAnimMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->RegionSize(), ANIM_MEMORY_POOL_SIZE);
    EXPECT_TRUE(bSystemArenaContains(pool->Region())); // the region comes from the memory pools
}

TEST_F(AnimPlaybackTest, TheDemoClipPlaysSixtyFramesIntoBoneMatrices)
{
    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    ASSERT_NE(skeleton, nullptr);
    ASSERT_TRUE(skeleton->Valid);
    ASSERT_EQ(GetLoadedAnimationBankCount(), 1);

    AnimClipHandle instance;
    ASSERT_TRUE(instance.Bind((const ZJGL::Skeleton *)skeleton->Skeleton));
    EXPECT_EQ(instance.BoneCount, DEMO_SKELETON_BONES);
    EXPECT_FALSE(instance.Acquire(bStringHash("NoSuchClip"), 0));
    ASSERT_TRUE(instance.Acquire(bStringHash("Nod"), 0));
    EXPECT_TRUE(instance.Playing);
    EXPECT_EQ(instance.ClipLength, 30.0f);

    float headHeights[60];
    for (uint32_t frame = 0; frame < 60; frame++)
    {
        instance.PlaybackTime = frame / ANIM_FRAMES_PER_SECOND;
        instance.Update(frame, false);
        for (int bone = 0; bone < instance.BoneCount; bone++)
        {
            for (int k = 0; k < 16; k++)
                ASSERT_TRUE(std::isfinite((&instance.Matrices[bone].v0.x)[k])) << frame;
        }
        headHeights[frame] = instance.Matrices[2].v3.y;
    }
    // At rest the head stands 1.6 above the root; the bob lifts and the sway lowers it in between,
    // and after the clip's end the last frame holds.
    EXPECT_NEAR(headHeights[0], 1.6f, 1e-6f);
    EXPECT_NE(headHeights[10], headHeights[0]);
    EXPECT_NEAR(headHeights[15], 1.6f + 0.05f, 1e-6f);
    EXPECT_EQ(headHeights[59], headHeights[30]);

    // A second update in the same frame does nothing unless forced.
    instance.PlaybackTime = 15 / ANIM_FRAMES_PER_SECOND;
    instance.Update(59, false);
    EXPECT_EQ(instance.Matrices[2].v3.y, headHeights[59]);
    instance.Update(59, true);
    EXPECT_NEAR(instance.Matrices[2].v3.y, headHeights[15], 1e-6f);

    // Skinned at rest, every bone's matrix is its inverse bind times its bind matrix: the identity.
    instance.Flags = ANIM_INSTANCE_SKINNED;
    instance.PlaybackTime = 0;
    instance.Update(60, false);
    for (int bone = 0; bone < instance.BoneCount; bone++)
    {
        EXPECT_NEAR(instance.Matrices[bone].v3.x, 0.0f, 1e-6f);
        EXPECT_NEAR(instance.Matrices[bone].v3.y, 0.0f, 1e-6f);
        EXPECT_NEAR(instance.Matrices[bone].v3.z, 0.0f, 1e-6f);
    }
    const uint32_t used = ZJGL::GetCurrentAnimMemoryPool()->UsedBytes();
    instance.ReleaseAll();
    EXPECT_EQ(instance.Channels[0], nullptr);
    EXPECT_EQ(instance.Pose, nullptr);
    // The clip's objects went back to the pool: acquiring it again takes no new memory.
    ASSERT_TRUE(instance.Acquire(bStringHash("Nod"), 1));
    ASSERT_TRUE(instance.Bind((const ZJGL::Skeleton *)skeleton->Skeleton));
    instance.Update(61, false);
    EXPECT_EQ(ZJGL::GetCurrentAnimMemoryPool()->UsedBytes(), used);
    instance.ReleaseAll();
}

// Counts the events fired.
class EventCounter : public ZJGL::AnimEventHandler
{
public:
    void Handle(float, const void *, const void *) override { Count++; }
    int Count = 0;
};

TEST_F(AnimPlaybackTest, TheSamplerHoldsEveryDataFormatAndPlaysWithTheWave)
{
    const ZJGL::AnimationBank *bank = (const ZJGL::AnimationBank *)GetLoadedAnimationBank(0);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(ZJGL::AnimationBank::GetClipCount(bank), 3);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_TRUE(ZJGL::AnimationBank::IsClipAccepted(bank, i)) << ZJGL::AnimationBank::GetClipName(bank, i);

    ZJGL::AnimChannel *sampler = ZJGL::AnimationBank::GetClipChannel(bank, ZJGL::AnimationBank::FindClip(bank, "Sampler"));
    ASSERT_NE(sampler, nullptr);
    // The types of the channels below the clip, nested groups included.
    uint32_t types = 0;
    std::vector<ZJGL::ChannelGroup *> groups = {(ZJGL::ChannelGroup *)sampler};
    while (!groups.empty())
    {
        ZJGL::ChannelGroup *group = groups.back();
        groups.pop_back();
        ASSERT_TRUE(group->MakeChildren());
        for (uint32_t i = 0; i < group->ChildCount; i++)
        {
            ASSERT_NE(group->Children[i], nullptr);
            types |= 1u << group->Children[i]->Type;
            if (group->Children[i]->Type == ZJGL::ANIM_GROUP)
                groups.push_back((ZJGL::ChannelGroup *)group->Children[i]);
        }
    }
    EXPECT_EQ(types, ZJGL::ANIM_DATA_TYPES);
    ZJGL::DestroyAnimChannel(sampler);

    CAnimSkeleton *skeleton = FindSkeletonByHash(bStringHash("ROOT"));
    ASSERT_NE(skeleton, nullptr);
    AnimClipHandle instance;
    ASSERT_TRUE(instance.Bind((const ZJGL::Skeleton *)skeleton->Skeleton));
    ASSERT_TRUE(instance.Acquire(bStringHash("Sampler"), 0));
    ASSERT_TRUE(instance.Acquire(bStringHash("Wave"), 1));
    instance.Channels[0]->SetRateEnabled(true);
    instance.Channels[1]->SetRateEnabled(true);
    EventCounter counter;
    ZJGL::AnimEventHandler *table[1] = {&counter};
    const ZJGL::AnimEventHandlers handlers = {table, 1};
    for (uint32_t frame = 0; frame < 60; frame++)
    {
        instance.PlaybackTime = frame / ANIM_FRAMES_PER_SECOND / 2.0f; // played at half speed
        instance.Update(frame, false);
        for (int k = 0; k < 16; k++)
            ASSERT_TRUE(std::isfinite((&instance.Matrices[2].v0.x)[k])) << frame;
        instance.Channels[0]->FireEvents((frame - 1) / ANIM_FRAMES_PER_SECOND / 2.0f, instance.PlaybackTime, &handlers,
                                         nullptr);
    }
    EXPECT_EQ(counter.Count, 2 * 3); // both event channels, three events each
    instance.ReleaseAll();
}

TEST_F(AnimPlaybackTest, AClipIsFoundByHashAndItsDataByName)
{
    const ZJGL::AnimationBank *bank = nullptr;
    int32_t index = -1;
    ASSERT_TRUE(AnimFindClip(bStringHash("Nod"), &bank, &index));
    EXPECT_EQ(bank, GetLoadedAnimationBank(0));
    EXPECT_STREQ(ZJGL::AnimationBank::GetClipName(bank, index), "Nod");
    EXPECT_FALSE(AnimFindClip(bStringHash("nod"), &bank, &index));
    AnimBankImage image = {nullptr, nullptr, bank};
    EXPECT_EQ(image.FindClipData("Nod"), ZJGL::AnimationBank::GetClipData(bank, index));
    EXPECT_EQ(image.FindClipData("Nap"), nullptr);
}

} // namespace
