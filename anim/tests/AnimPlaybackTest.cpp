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
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoAnimBank.h"
#include "tools/DemoSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
