// Animation controllers: the clip clock in every play mode (forward, looping, ping-pong, ranges,
// start and cycle delays, the world controllers' backward and once modes), and the evaluation of
// the demo clips into bone matrices on the demo skeleton.
#include "anim/AnimPools.h"
#include "base/SlotPool.h"
#include "anim/banks/AnimBanks.h"
#include "anim/banks/AnimGraphics.h"
#include "anim/controllers/AnimCtrl.h"
#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bSystemMemory.h"
#include "base/files/bChunk.h"
#include "gfxlib/ZJGLMemory.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/loader/DynamicRecord.h"
#include "gfxlib/loader/SymbolTypeRegistry.h"
#include "tools/AnimImageWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoAnimBank.h"
#include "tools/DemoSkeleton.h"
#include "tools/ElfImageWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A controller of a 30-frame clip without channels, for the clock alone.
struct ClockCase
{
    // Passed to SCOPED_TRACE, so a failing expectation names its case.
    const char *Name;
    uint32_t Flags;
    // At rate 1 a second of Dt moves the clip 30 frames; rate 2 doubles both the step and the
    // range limits.
    float Rate;
    float Time;
    int RangeStart, RangeEnd; // no range when both are 0
    // Seconds for one tick, whereas Time and WantTime are in frames.
    float Dt;
    int Ticks;
    float WantTime;
    int WantReturn; // of the last tick
    // 1 while ping-pong runs back towards the range start, 0 otherwise.
    int WantDirection;
};

// Each case sets up a fresh controller, ticks it and compares time, last result and direction.
// Looping takes 29.5 to 30.5 and subtracts 30, leaving 0.5. Ping-pong takes 19.5 to 20.5 and
// reflects it at 20, giving 19.5 again with direction 1. After ten ticks it stands at 10.5; the
// eleventh would reach 9.5, so it is held at 10, direction 0, without reporting an end. With rate
// 2 the range 10 to 20 ends at 40: 35, 37, 39, then 41 is cut to 40 and the result is 1.
TEST(AnimCtrlClockTest, EachPlayModeMovesTheClipTimeAsItShould)
{
    const float frame = 1.0f / 30.0f; // one frame of step at rate 1
    const ClockCase cases[] = {
        {"forward stops at the end and says so", ANIMCTRL_FORWARD, 1, 29.5f, 0, 0, frame, 1, 30, 1, 0},
        {"and says so again", ANIMCTRL_FORWARD, 1, 29.5f, 0, 0, frame, 2, 30, 1, 0},
        {"loop wraps by the length", ANIMCTRL_FORWARD | ANIMCTRL_LOOP, 1, 29.5f, 0, 0, frame, 1, 0.5f, 0, 0},
        {"no mode plays forward", 0, 1, 5, 0, 0, frame, 2, 7, 0, 0},
        {"forward and ping-pong plays forward", ANIMCTRL_FORWARD | ANIMCTRL_PINGPONG, 1, 5, 0, 0, frame, 1, 6, 0, 0},
        {"ping-pong reflects at the range end", ANIMCTRL_PINGPONG, 1, 19.5f, 10, 20, frame, 1, 19.5f, 0, 1},
        {"ping-pong turns and comes back", ANIMCTRL_PINGPONG, 1, 19.5f, 10, 20, frame, 3, 17.5f, 0, 1},
        {"ping-pong stops exactly at the range start", ANIMCTRL_PINGPONG, 1, 19.5f, 10, 20, frame, 11, 10, 0, 0},
        {"rate 2 steps two frames", ANIMCTRL_FORWARD, 2, 0, 0, 0, frame, 3, 6, 0, 0},
        {"a range scales with the rate", ANIMCTRL_FORWARD, 2, 35, 10, 20, frame, 3, 40, 1, 0},
    };
    for (const ClockCase &c : cases)
    {
        SCOPED_TRACE(c.Name);
        AnimCtrl ctrl;
        // Zeroed first so that no field depends on what the stack held; Reset then supplies the
        // working defaults, such as a Rate of 1.
        std::memset((void *)&ctrl, 0, sizeof(ctrl));
        ctrl.Reset();
        // The case's values go in after Reset, which would put Rate back to 1.
        ctrl.Flags = c.Flags;
        ctrl.Rate = c.Rate;
        ctrl.ClipLength = 30;
        ctrl.ClipTime = c.Time;
        // Without a range the clip's own 30 frames are the limits.
        if (c.RangeStart != 0 || c.RangeEnd != 0)
            ctrl.SetRange(c.RangeStart, c.RangeEnd);
        // No case expects -1, so a case that never ticked would fail instead of matching by
        // chance.
        int result = -1;
        for (int i = 0; i < c.Ticks; i++)
            result = ctrl.Advance(c.Dt);
        // One thirtieth has no exact float value, so the sums are compared with a tolerance.
        EXPECT_NEAR(ctrl.ClipTime, c.WantTime, 1e-4f);
        EXPECT_EQ(result, c.WantReturn);
        EXPECT_EQ(ctrl.PingPongDirection, c.WantDirection);
    }
}

// Advance settles the conflict in the controller itself: after one tick the ping-pong bit is gone
// from Flags, so later ticks see plain forward play.
TEST(AnimCtrlClockTest, ForwardAndPingPongKeepOnlyForward)
{
    AnimCtrl ctrl;
    std::memset((void *)&ctrl, 0, sizeof(ctrl));
    ctrl.Reset();
    ctrl.ClipLength = 30;
    ctrl.Flags = ANIMCTRL_FORWARD | ANIMCTRL_PINGPONG;
    ctrl.Advance(0.1f);
    EXPECT_EQ(ctrl.Flags, (uint32_t)ANIMCTRL_FORWARD);
}

// The wrap happens first and the hold follows, so the pose that stands still is the one just after
// the wrap (0.5), not the clip's last frame.
TEST(AnimCtrlClockTest, ALoopHoldsAtItsWrappedTimeForTheCycleDelayAfterEachWrap)
{
    AnimCtrl ctrl;
    std::memset((void *)&ctrl, 0, sizeof(ctrl));
    ctrl.Reset();
    ctrl.Flags = ANIMCTRL_FORWARD | ANIMCTRL_LOOP | ANIMCTRL_CYCLE_DELAY;
    ctrl.ClipLength = 30;
    ctrl.CycleDelay = 0.5f;         // 15 frames
    // Equal to CycleDelay, so the first tick moves the clip instead of being held.
    ctrl.ElapsedCycleDelay = 0.5f;  // the first delay is spent
    ctrl.ClipTime = 29.5f;
    // The second pass shows that a wrap starts the delay count afresh; a count left at its end
    // would let the clip run on without a hold.
    for (int wrap = 0; wrap < 2; wrap++)
    {
        SCOPED_TRACE(wrap);
        ctrl.Advance(1.0f / 30.0f);
        EXPECT_NEAR(ctrl.ClipTime, 0.5f, 1e-4f);
        // Fifteen ticks of 1/30 s make up the 0.5 s delay; the clip stays at 0.5 and no end is
        // reported.
        for (int i = 0; i < 15; i++)
        {
            EXPECT_EQ(ctrl.Advance(1.0f / 30.0f), 0);
            EXPECT_NEAR(ctrl.ClipTime, 0.5f, 1e-4f) << i;
        }
        // The sixteenth tick is the first past the delay and moves one whole frame, 0.5 to 1.5.
        ctrl.Advance(1.0f / 30.0f);
        EXPECT_NEAR(ctrl.ClipTime, 1.5f, 1e-4f);
        // Half a frame before the end again, so the next pass wraps at once.
        ctrl.ClipTime = 29.5f;
    }
}

// The delay is counted in frames already scaled by the rate, which is why rate 2 spends a delay of
// 1 s in 0.5 s. What the last delay tick steps beyond the 30 frames goes into the clip time, so
// the start does not slip to a tick boundary.
TEST(AnimCtrlClockTest, AStartDelayOfOneSecondAtRateTwoEndsAfterHalfASecondWithItsOvershoot)
{
    AnimCtrl ctrl;
    std::memset((void *)&ctrl, 0, sizeof(ctrl));
    ctrl.Reset();
    ctrl.Flags = ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY;
    ctrl.Rate = 2.0f;
    ctrl.StartDelay = 1.0f;
    // Long enough that the last expected time, 7.8, is far from the end.
    ctrl.ClipLength = 100;
    // Ticks of 0.07 s step 4.2 frames: seven ticks (0.49 s) stay in the delay.
    for (int i = 0; i < 7; i++)
    {
        ctrl.Advance(0.07f);
        // An exact comparison: the clip time must not be touched during the delay.
        EXPECT_EQ(ctrl.ClipTime, 0.0f) << i;
    }
    ctrl.Advance(0.07f); // 0.56 s: 33.6 delay frames of 30, 3.6 over
    EXPECT_NEAR(ctrl.ClipTime, 3.6f, 1e-3f);
    // With the delay over, a tick adds its full step: 3.6 + 4.2 = 7.8.
    ctrl.Advance(0.07f);
    EXPECT_NEAR(ctrl.ClipTime, 7.8f, 1e-3f);
}

// One controller is taken through four situations in turn: idle, backward once, ping-pong once and
// a start delay. Each block resets the fields the one before it changed, so the order matters.
TEST(AnimCtrlClockTest, WorldControllersPlayOnlyWhilePlayingBackwardAndOnce)
{
    // No memset or Reset here; the test rests on the values the object is constructed with, among
    // them a PlayState in which Advance does nothing.
    CWorldAnimCtrl ctrl;
    ctrl.ClipLength = 30;
    ctrl.ClipTime = 10;
    ctrl.Flags = ANIMCTRL_FORWARD;
    EXPECT_EQ(ctrl.Advance(1.0f), 0);
    EXPECT_EQ(ctrl.ClipTime, 10.0f); // idle

    ctrl.PlayState = 1;
    // Halves the step: 0.5 s is 15 frames, scaled to 7.5.
    ctrl.RateScale = 0.5f;
    // With all four flags set, backward wins over forward and once wins over loop.
    ctrl.Flags = ANIMCTRL_FORWARD | ANIMCTRL_BACKWARD | ANIMCTRL_LOOP | ANIMCTRL_ONCE;
    EXPECT_EQ(ctrl.Advance(0.5f), 0); // 7.5 frames back from 10
    EXPECT_NEAR(ctrl.ClipTime, 2.5f, 1e-4f);
    // 2.5 - 7.5 would be -5; the time is held at 0 and the end is reported.
    EXPECT_EQ(ctrl.Advance(0.5f), 1); // once: no wrap, held at the start
    EXPECT_EQ(ctrl.ClipTime, 0.0f);

    ctrl.Flags = ANIMCTRL_PINGPONG | ANIMCTRL_ONCE;
    ctrl.ClipTime = 29;
    // 0.2 s at half rate is 3 frames: 29 + 3 = 32, reflected at 30 to 28. Once ends the play at
    // this first reflection, before any way back.
    ctrl.Advance(0.2f); // 3 frames: reflects at 30 and stops playing
    EXPECT_NEAR(ctrl.ClipTime, 28, 1e-4f);
    EXPECT_EQ(ctrl.PlayState, 2);

    // The ping-pong block left PlayState at 2, so it has to be set to playing again.
    ctrl.PlayState = 1;
    ctrl.Flags = ANIMCTRL_FORWARD | ANIMCTRL_START_DELAY;
    ctrl.StartDelay = 1.0f;
    ctrl.ElapsedStartDelay = 0;
    ctrl.ClipTime = 0;
    EXPECT_TRUE(ctrl.IsInStartDelay());
    ctrl.Advance(2.5f); // at rate 0.5, 2.5 s spend 1.25 s of delay
    EXPECT_FALSE(ctrl.IsInStartDelay());
    EXPECT_FALSE(ctrl.IsInCycleDelay());
}

// Loads the demo skeleton, the demo bank and a second bank from one block of chunks before each
// test and unloads them afterwards. The loaded data is reached through chunks in mBuffer, so the
// block is freed only after the unload loop. A test must destroy the controllers it creates, or
// the pool count in TearDown fails.
class AnimCtrlTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Comes before the pool and the loading, so that they find the animation memory functions
        // in place.
        InitAnimationMemoryHooks();
        CreateAnimCtrlPool();
        std::vector<uint8_t> tree;
        AppendDemoSkeletonChunks(&tree);
        AppendDemoAnimBankChunks(&tree);
        // A later bank with a "Nod" of its own.
        AnimImageWriter later;
        later.AddBank("LaterMoves", {{"Nod", later.AddGroup({later.AddSampledChannel({20}, {{0.0f}, {1.0f}})}, 1, 30)}});
        ChunkWriter w;
        // The demo chunks are written first and the later bank after them; this order decides
        // which bank heads the list.
        w.Bytes().WriteBytes(tree.data(), tree.size());
        AddResourceObjectChunk(&w, BCHUNK_ANIMATION_BANK, later.Build());
        mSize = w.Bytes().Size();
        mBuffer = (uint8_t *)bMalloc((int)mSize, ALLOC_ALIGN(16));
        std::memcpy(mBuffer, w.Bytes().Data(), mSize);
        // The block mixes skeleton and bank chunks, so each chunk is offered to both loaders.
        for (bChunk *c = First(); c < End(); c = c->GetNext())
        {
            LoadSkeletonChunk(c);
            LoadAnimationBankChunk(c);
        }
    }
    void TearDown() override
    {
        // Checked before unloading, while a leaked controller could still hold channels of the
        // loaded banks.
        EXPECT_EQ(GetAnimCtrlPool()->CountAllocated(), 0);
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
        // Cleared last, once the pools and the registrations made through these functions are
        // gone.
        ZJGL::SetAllocFunction(nullptr);
        ZJGL::SetFreeFunction(nullptr);
    }
    bChunk *First() const { return (bChunk *)mBuffer; }
    // One past the last byte; GetNext on the last chunk lands here and ends the loops.
    bChunk *End() const { return (bChunk *)(mBuffer + mSize); }

    uint8_t *mBuffer = nullptr;
    size_t mSize = 0;
};

// Looks at what SetUp left behind, so it needs no steps of its own: both hooks in place and a
// current pool whose region has exactly the budgeted size.
TEST_F(AnimCtrlTest, StartUpInstallsThePoolMemoryAndTheChannelBudget)
{
    EXPECT_EQ(ZJGL::GetAllocFunction(), AnimAllocHook);
    EXPECT_EQ(ZJGL::GetFreeFunction(), AnimFreeHook);
    ZJGL::AnimMemoryPool *pool = ZJGL::GetCurrentAnimMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->RegionSize(), ANIM_CHANNEL_MEMORY_BUDGET);
    EXPECT_TRUE(bSystemArenaContains(pool->Region())); // the region comes from the memory pools
}

// Both banks hold a "Nod". The search by hash answers from the list's head, the bank loaded first,
// and the accessor's search by name must agree on the index.
TEST_F(AnimCtrlTest, OfTwoBanksHoldingAClipTheFirstLoadedAnswers)
{
    ASSERT_EQ(CountLoadedAnimationBanks(), 2);
    const ZJGL::AnimationBank *bank = nullptr;
    int32_t index = -1;
    ASSERT_TRUE(FindAnimationByHash(bStringHash("Nod"), &bank, &index));
    EXPECT_EQ(bank, GetAnimBankList()->GetHead()->Bank);
    EXPECT_STREQ(ZJGL::AnimationBank::GetClipName(bank, index), "Nod");
    // The hash tells upper from lower case, so "nod" is another name.
    EXPECT_FALSE(FindAnimationByHash(bStringHash("nod"), &bank, &index));
    const AnimationBankAccessor *accessor = GetAnimBankList()->GetHead()->Accessor;
    EXPECT_EQ(accessor->GetClipCount(), 3);
    EXPECT_EQ(accessor->FindClipIndex("Nod"), index);
    // An unknown name gives index -1, and a null clip below.
    EXPECT_EQ(accessor->FindClipIndex("Nap"), -1);
    EXPECT_EQ(accessor->GetClip("Nod"), accessor->GetClipByIndex(index));
    EXPECT_EQ(accessor->GetClip("Nap"), nullptr);
}

TEST_F(AnimCtrlTest, TheDemoClipPlaysIntoBoneMatricesOncePerRenderFrame)
{
    AnimCtrl *ctrl = AnimCtrl::Create();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(ctrl->Rate, 1.0f);
    ASSERT_TRUE(ctrl->BindSkeleton(FindSkeletonByHash(bStringHash("ROOT"))));
    EXPECT_EQ(ctrl->Pose.BoneCount, DEMO_SKELETON_BONES);
    // A failed bind returns false and leaves HasClip at 0, so the controller does not pass for one
    // with a clip.
    EXPECT_FALSE(ctrl->SetChannel(bStringHash("NoSuchClip"), ANIM_SLOT_TRANSLATION));
    EXPECT_EQ(ctrl->HasClip, 0);
    ASSERT_TRUE(ctrl->SetChannel(bStringHash("Nod"), ANIM_SLOT_TRANSLATION));
    EXPECT_EQ(ctrl->HasClip, 1);
    EXPECT_EQ(ctrl->ClipLength, 30.0f);

    // At rest the head stands 1.6 above the root; half-way the bob has lifted it 0.05.
    ctrl->ClipTime = 0;
    EXPECT_EQ(ctrl->Evaluate(false), 0);
    EXPECT_NEAR(ctrl->GetBoneMatrix(2)->v3.y, 1.6f, 1e-6f);
    // The time moves but the render frame does not, so Evaluate(false) returns 1 and the matrices
    // keep the pose of time 0. Passing true evaluates regardless: 1.6 + 0.05 = 1.65.
    ctrl->ClipTime = 15;
    EXPECT_EQ(ctrl->Evaluate(false), 1); // the same render frame: skipped
    EXPECT_NEAR(ctrl->GetBoneMatrix(2)->v3.y, 1.6f, 1e-6f);
    EXPECT_EQ(ctrl->Evaluate(true), 0);
    EXPECT_NEAR(ctrl->GetBoneMatrix(2)->v3.y, 1.65f, 1e-6f);
    EXPECT_EQ(ctrl->LastEvaluatedTime, 15.0f);

    // With the reference matrices the rest pose gives each bone the identity.
    ctrl->Flags |= ANIMCTRL_REFERENCE_MATRICES;
    ctrl->ClipTime = 0;
    ctrl->Evaluate(true);
    // Only v3, the translation row, is compared.
    for (int bone = 0; bone < ctrl->Pose.BoneCount; bone++)
    {
        EXPECT_NEAR(ctrl->GetBoneMatrix(bone)->v3.x, 0.0f, 1e-6f);
        EXPECT_NEAR(ctrl->GetBoneMatrix(bone)->v3.y, 0.0f, 1e-6f);
        EXPECT_NEAR(ctrl->GetBoneMatrix(bone)->v3.z, 0.0f, 1e-6f);
    }
    AnimCtrl::Destroy(ctrl);
}

// Each SetChannel makes a new channel in pool memory. If the one it replaces were not released,
// 200 binds would show as growth in UsedBytes.
TEST_F(AnimCtrlTest, BindingIntoAUsedSlotGivesTheOldChannelBack)
{
    AnimCtrl *ctrl = AnimCtrl::Create();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ctrl->SetChannel(bStringHash("Sampler"), ANIM_SLOT_ROTATION));
    // Measured after the first bind, so the baseline already holds one bound channel.
    const uint32_t used = ZJGL::GetCurrentAnimMemoryPool()->UsedBytes();
    for (int i = 0; i < 200; i++)
        ASSERT_TRUE(ctrl->SetChannel(bStringHash("Sampler"), ANIM_SLOT_ROTATION)) << i;
    EXPECT_EQ(ZJGL::GetCurrentAnimMemoryPool()->UsedBytes(), used);
    ctrl->Reset();
    EXPECT_EQ(ctrl->Channels[ANIM_SLOT_ROTATION], nullptr);
    EXPECT_EQ(ctrl->Rate, 1.0f);
    AnimCtrl::Destroy(ctrl);
}

TEST_F(AnimCtrlTest, BindingWithoutAUsableSkeletonFails)
{
    AnimCtrl *ctrl = AnimCtrl::Create();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FALSE(ctrl->BindSkeleton(nullptr));
    EXPECT_EQ(ctrl->Pose.BoneMatrices, nullptr);
    // 0 is also what a completed evaluation returns, so the result alone does not tell whether
    // matrices were written.
    EXPECT_EQ(ctrl->Evaluate(true), 0); // nothing to evaluate, nothing touched
    AnimCtrl::Destroy(ctrl);
}

// Counts the events fired.
class EventCounter : public ZJGL::AnimEventHandler
{
  public:
    void Handle(float, const void *, const void *) override { Count++; }
    int Count = 0;
};

// First walks the "Sampler" clip's channel tree and gathers its data types, then plays it together
// with "Wave" in two slots of one controller, checking that the matrices stay finite and counting
// the events.
TEST_F(AnimCtrlTest, TheSamplerHoldsEveryDataFormatAndPlaysWithTheWave)
{
    const ZJGL::AnimationBank *bank = GetAnimBankList()->GetHead()->Bank;
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(ZJGL::AnimationBank::GetClipCount(bank), 3);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_TRUE(ZJGL::AnimationBank::IsClipAccepted(bank, i)) << ZJGL::AnimationBank::GetClipName(bank, i);

    ZJGL::AnimChannel *sampler = ZJGL::AnimationBank::GetClipChannel(bank, ZJGL::AnimationBank::FindClip(bank, "Sampler"));
    ASSERT_NE(sampler, nullptr);
    // The types of the channels below the clip, nested groups included.
    uint32_t types = 0;
    // An explicit stack replaces recursion; the cast relies on the clip's top channel being a
    // group.
    std::vector<ZJGL::ChannelGroup *> groups = {(ZJGL::ChannelGroup *)sampler};
    while (!groups.empty())
    {
        ZJGL::ChannelGroup *group = groups.back();
        groups.pop_back();
        // Has to run before Children is read, as it creates the entries.
        ASSERT_TRUE(group->MakeChildren());
        for (uint32_t i = 0; i < group->ChildCount; i++)
        {
            ASSERT_NE(group->Children[i], nullptr);
            // One bit per type number. Comparing the whole mask for equality catches a missing
            // type as well as an unexpected one.
            types |= 1u << group->Children[i]->Type;
            if (group->Children[i]->Type == ZJGL::ANIM_GROUP)
                groups.push_back((ZJGL::ChannelGroup *)group->Children[i]);
        }
    }
    EXPECT_EQ(types, ZJGL::ANIM_DATA_TYPES);
    // GetClipChannel handed this channel to the test, which has to destroy it; the controller
    // below binds its own.
    ZJGL::DestroyAnimChannel(sampler);

    AnimCtrl *ctrl = AnimCtrl::Create();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ctrl->BindSkeleton(FindSkeletonByHash(bStringHash("ROOT"))));
    ASSERT_TRUE(ctrl->SetChannel(bStringHash("Sampler"), ANIM_SLOT_TRANSLATION));
    ASSERT_TRUE(ctrl->SetChannel(bStringHash("Wave"), ANIM_SLOT_ROTATION));
    ctrl->Channels[ANIM_SLOT_TRANSLATION]->SetRateEnabled(true);
    ctrl->Channels[ANIM_SLOT_ROTATION]->SetRateEnabled(true);
    EventCounter counter;
    ZJGL::AnimEventHandler *table[1] = {&counter};
    const ZJGL::AnimEventHandlers handlers = {table, 1};
    for (uint32_t frame = 0; frame < 60; frame++)
    {
        // 60 steps of half a frame cover times 0 to 29.5, so in-between times are evaluated too.
        ctrl->ClipTime = frame / 2.0f; // played at half speed
        ctrl->Evaluate(true);
        // Reads the matrix as 16 floats in a row, starting at v0.x.
        for (int k = 0; k < 16; k++)
            ASSERT_TRUE(std::isfinite((&ctrl->GetBoneMatrix(2)->v0.x)[k])) << frame;
        ctrl->Channels[ANIM_SLOT_TRANSLATION]->FireEvents((frame - 1) / 60.0f, frame / 60.0f, &handlers, nullptr);
    }
    EXPECT_EQ(counter.Count, 2 * 3); // both event channels, three events each
    AnimCtrl::Destroy(ctrl);
}

} // namespace
