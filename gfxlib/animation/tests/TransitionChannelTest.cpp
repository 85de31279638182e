// Cross-fades between two channels and mirrored playback.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/TransitionChannel.h"

using namespace ZJGL;

namespace
{

const float kHalfRoot2 = 0.70710678f;

// Two-bone clips: "a" holds both bones still at the identity, "b" turns both a
// quarter about z and moves them to x = 4.
class TransitionTest : public AnimTest
{
protected:
    // Both clips have a single frame, so each gives the same pose at every time. What the tests
    // see therefore depends on the transition's window and not on the time handed to a child.
    void SetUp() override
    {
        AnimTest::SetUp();
        AnimImageWriter w;
        w.AddSkeleton("Figure", {RestBone(-1, 0, 0, 0, 0), RestBone(0, 0, 1, 0, 1)}, false);
        const std::vector<std::vector<uint32_t>> steps = {{RAW_STEP_QUATERNION, RAW_STEP_TRANSLATION},
                                                          {RAW_STEP_QUATERNION, RAW_STEP_TRANSLATION}};
        const int a = w.AddRawChannel(steps, {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
        const int b = w.AddRawChannel(
            steps, {{0, 0, kHalfRoot2, kHalfRoot2, 4, 0, 0, 0, 0, kHalfRoot2, kHalfRoot2, 4, 0, 0}});
        w.AddBank("Test", {{"a", w.AddGroup({a}, 1)}, {"b", w.AddGroup({b}, 1)}});
        mImage.reset(new LoadedImage(w.Build()));
        A = AnimationBank::GetClipChannel(mImage->Bank(), 0);
        B = AnimationBank::GetClipChannel(mImage->Bank(), 1);
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
    }
    // The channels come from the image's bank, so they are destroyed before the image, and the
    // base class is taken down last.
    void TearDown() override
    {
        DestroyAnimChannel(A);
        DestroyAnimChannel(B);
        mImage.reset();
        AnimTest::TearDown();
    }
    // Makes a transition whose window runs from 10 to 20, so time 15 is an even blend. The two
    // pose buffers belong to the fixture and are only lent. The test destroys the transition
    // itself, while A and B are left for TearDown.
    TransitionChannel *MakeTransition()
    {
        TransitionChannel *t = (TransitionChannel *)Pool()->NewChannel(ANIM_TRANSITION);
        t->SkeletonRecord = mImage->Skeleton();
        t->PoseA = mBufferA.Pose;
        t->PoseB = mBufferB.Pose;
        t->A = A;
        t->B = B;
        t->OffsetA = 0;
        t->OffsetB = 10;
        t->Start = 10;
        t->Duration = 10;
        t->End = 20;
        return t;
    }

    AnimChannel *A = nullptr;
    AnimChannel *B = nullptr;
    TestPose mBufferA{2}, mBufferB{2};
    std::unique_ptr<LoadedImage> mImage;
};

TEST_F(TransitionTest, TheWindowsEndsPlayOneChannelAloneAndTheMiddleBlends)
{
    TransitionChannel *t = MakeTransition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AlignBone, -1);
    EXPECT_EQ(t->GetKind(), 0u);
    // The first pass uses Evaluate and the second EvaluateRange with the same end times. Both have
    // to give the same poses.
    for (int call = 0; call < 2; call++)
    {
        TestPose atStart(2), atEnd(2), middle(2);
        if (call == 0)
        {
            ASSERT_TRUE(t->Evaluate(10, &atStart.Pose, nullptr));
            ASSERT_TRUE(t->Evaluate(20, &atEnd.Pose, nullptr));
            ASSERT_TRUE(t->Evaluate(15, &middle.Pose, nullptr));
        }
        else
        {
            t->EvaluateRange(9, 10, &atStart.Pose);
            t->EvaluateRange(19, 20, &atEnd.Pose);
            t->EvaluateRange(14, 15, &middle.Pose);
        }
        // The tolerance is zero because at either end of the window one channel plays unblended.
        EXPECT_QUAT_NEAR(atStart.Rotation(1), 0, 0, 0, 1, 0);
        EXPECT_QUAT_NEAR(atEnd.Rotation(1), 0, 0, kHalfRoot2, kHalfRoot2, 0);
        EXPECT_EQ(atEnd.Translation(1)[0], 4.0f);
        EXPECT_QUAT_NEAR(middle.Rotation(1), 0, 0, 0.38268343f, 0.92387953f, 1e-6f);
        // Half way between 0 and 4 is 2.
        EXPECT_EQ(middle.Translation(0)[0], 2.0f);   // bone 0's translation blends
        EXPECT_EQ(middle.Translation(1)[0], -99.0f); // the others are not written
    }
    DestroyAnimChannel(t);
}

TEST_F(TransitionTest, AnAlignBoneIsRebasedThroughTheAlignmentMatrix)
{
    TransitionChannel *t = MakeTransition();
    // Naming an align bone changes two things: channel B's pose of that bone passes through the
    // matrix, and its translation is blended in place of bone 0's.
    t->AlignBone = 1;
    t->Alignment(3, 1) = 5.0f; // moves by 5 along y
    t->ResetB = 1;              // buffer B starts from the bind pose: unit scales for the re-base
    TestPose atEnd(2), middle(2);
    // Time 25 plays B straight into this pose, which therefore needs unit scales of its own. The
    // clips write rotation and translation only.
    Skeleton::GetBindPose(mImage->Skeleton(), &atEnd.Pose, nullptr);
    // Past the window B plays alone. Its translation (4, 0, 0) moved by 5 along y is (4, 5, 0),
    // and the rotation stays, as the matrix only moves.
    ASSERT_TRUE(t->Evaluate(25, &atEnd.Pose, nullptr));
    EXPECT_NEAR(atEnd.Translation(1)[0], 4.0f, 1e-6f);
    EXPECT_NEAR(atEnd.Translation(1)[1], 5.0f, 1e-6f);
    EXPECT_QUAT_NEAR(atEnd.Rotation(1), 0, 0, kHalfRoot2, kHalfRoot2, 1e-6f);
    // Here A's (0, 0, 0) and the re-based (4, 5, 0) meet half way, at (2, 2.5, 0).
    ASSERT_TRUE(t->Evaluate(15, &middle.Pose, nullptr));
    EXPECT_NEAR(middle.Translation(1)[0], 2.0f, 1e-6f); // the align bone's translation blends, re-based
    EXPECT_NEAR(middle.Translation(1)[1], 2.5f, 1e-6f);
    EXPECT_EQ(middle.Translation(0)[0], -99.0f);
    DestroyAnimChannel(t);
}

TEST_F(TransitionTest, AMaskLimitsTheBlendAndAFailingChildFailsTheTransition)
{
    TransitionChannel *t = MakeTransition();
    BoneMask mask = {};
    // Only bone 1 is selected. Bone 0's translation, which would blend without a mask, must now
    // stay untouched.
    mask.Set(1);
    TestPose middle(2);
    ASSERT_TRUE(t->Evaluate(15, &middle.Pose, &mask));
    EXPECT_EQ(middle.Rotation(0)[3], -99.0f);
    EXPECT_EQ(middle.Translation(0)[0], -99.0f);
    EXPECT_NEAR(middle.Rotation(1)[3], 0.92387953f, 1e-6f);

    // A sampled channel cannot Evaluate.
    AnimImageWriter w;
    w.AddBank("Sampled", {{"s", w.AddGroup({w.AddSampledChannel({0}, {{1.0f}})}, 1)}});
    LoadedImage image(w.Build());
    AnimChannel *sampled = AnimationBank::GetClipChannel(image.Bank(), 0);
    // Time 15 needs both children and 25 needs B, so both calls fail. Time 5 lies before the
    // window and uses A alone, so it still succeeds.
    t->B = sampled;
    EXPECT_FALSE(t->Evaluate(15, &middle.Pose, nullptr));
    EXPECT_FALSE(t->Evaluate(25, &middle.Pose, nullptr));
    EXPECT_TRUE(t->Evaluate(5, &middle.Pose, nullptr));
    // The fixture does not know this channel, so the test destroys it while its image still
    // exists.
    DestroyAnimChannel(sampled);
    DestroyAnimChannel(t);
}

TEST_F(TransitionTest, AMirrorChannelPlaysItsChildThroughTheMirror)
{
    MirrorChannel *m = (MirrorChannel *)Pool()->NewChannel(ANIM_MIRROR);
    ASSERT_NE(m, nullptr);
    // A new mirror channel mirrors by default and turns the root.
    EXPECT_EQ(m->Mirror, 1);
    EXPECT_EQ(m->KeepRoot, 0);
    TestPose scratch(2);
    m->Child = B;
    m->SkeletonRecord = mImage->Skeleton();
    m->Scratch = scratch.Pose;
    m->KeepRoot = 1;
    TestPose pose(2);
    ASSERT_TRUE(m->Evaluate(0, &pose.Pose, nullptr));
    // B's rotation has no x or y and its translation no z, so with the root kept the mirror leaves
    // bone 1 with B's own values.
    EXPECT_QUAT_NEAR(pose.Rotation(1), 0, 0, kHalfRoot2, kHalfRoot2, 0); // (-x, -y, z, w)
    EXPECT_EQ(pose.Translation(1)[0], 4.0f);
    // With Mirror off the child's pose passes unchanged. The pose still holds B's quarter turn, so
    // the identity below proves that A was written over it.
    m->Mirror = 0;
    m->Child = A;
    m->EvaluateRange(0, 0, &pose.Pose);
    EXPECT_QUAT_NEAR(pose.Rotation(1), 0, 0, 0, 1, 0);
    DestroyAnimChannel(m);
}

} // namespace
