// Locomotion and cycle blenders: the pair and weight a parameter picks, the
// phase kept in step, turns aligned per cycle, facing velocities, scratch poses.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/Blenders.h"
#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/RawChannel.h"

#include <cmath>

using namespace ZJGL;

namespace
{

// Sine and cosine of 45 degrees, the half angle of a quarter turn, so a quarter turn about y is
// the quaternion (0, kHalfRoot2, 0, kHalfRoot2) in x, y, z, w order.
const float kHalfRoot2 = 0.70710678f;

// The range is half open: its end, 30, folds back to 0 and already counts as one crossing. Time 65
// is two whole ranges of 30 plus 5, so it gives 5 and count 2. A time just below the start still
// folds upwards, -1 to 29, but its count is 0, not -1.
TEST(BlendWrap, FoldsTimesIntoTheRangeAndCountsTheRangesCrossed)
{
    const struct
    {
        float Time;
        float Wrapped;
        int32_t Count;
    } cases[] = {{31, 1, 1}, {30, 0, 1}, {-1, 29, 0}, {15, 15, 0}, {65, 5, 2}, {0, 0, 0}};
    for (const auto &c : cases)
    {
        EXPECT_FLOAT_EQ(WrapTime(c.Time, 0, 30), c.Wrapped) << c.Time;
        EXPECT_EQ(WrapCount(c.Time, 0, 30), c.Count) << c.Time;
    }
}

TEST(FacingTurnStep, TurnsAboutYFromOneFacingToTheOther)
{
    // Facings are (x, z) pairs on the ground plane, so {0, 1} looks along +z and {1, 0} along +x.
    const float z[2] = {0, 1}, x[2] = {1, 0};
    float step[4];
    FacingTurnStep(z, x, false, step);
    EXPECT_QUAT_NEAR(step, 0, kHalfRoot2, 0, kHalfRoot2, 1e-6f);
    FacingTurnStep(x, z, false, step);
    EXPECT_QUAT_NEAR(step, 0, -kHalfRoot2, 0, kHalfRoot2, 1e-6f);
    // With the flag set the step is inverted: x to z now gives the same positive quarter turn that
    // z to x gave without it.
    FacingTurnStep(x, z, true, step);
    EXPECT_QUAT_NEAR(step, 0, kHalfRoot2, 0, kHalfRoot2, 1e-6f);
    FacingTurnStep(x, x, false, step);
    EXPECT_QUAT_NEAR(step, 0, 0, 0, 1, 1e-6f);
}

// Clips of an 11-frame cycle for a two-bone figure: bone 1's translation x is
// the frame number times a clip factor; the root turns from a quarter about x
// (facing +z) at frame 0 to that then a quarter about y (facing +x) at frame 10.
class BlenderTest : public AnimTest
{
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        AnimImageWriter w;
        w.AddSkeleton("Figure", {RestBone(-1), RestBone(0, 0, 1, 0)}, false);
        float start[4], end[4];
        const float quarterX[4] = {kHalfRoot2, 0, 0, kHalfRoot2}, quarterY[4] = {0, kHalfRoot2, 0, kHalfRoot2};
        std::memcpy(start, quarterX, 16);
        // The quarter about x is applied first and the one about y second, so the factor order
        // matters.
        QuatMultiply(quarterY, quarterX, end);
        std::vector<AnimClipDesc> clips;
        for (int clip = 0; clip < 3; clip++)
        {
            std::vector<std::vector<float>> frames;
            for (int f = 0; f < 11; f++)
            {
                float q[4];
                // The root's rotation is the same in all three pose clips, so blend weights change
                // only bone 1's translation and never the heading change per cycle.
                QuatNlerp(f / 10.0f, start, end, q);
                // One frame holds the root's four quaternion floats, then bone 1's three
                // translation floats, in the order of the steps passed to AddRawChannel. At frame
                // 3, for example, pose0 has x = 3 and pose1 has x = 6.
                frames.push_back({q[0], q[1], q[2], q[3], (clip + 1.0f) * f, 0, 0});
            }
            const int raw = w.AddRawChannel({{RAW_STEP_QUATERNION}, {RAW_STEP_TRANSLATION}}, frames);
            DeltaStreamDesc facing;
            facing.Outputs = {0, 1};
            // Both keys are equal, so each facing is constant over time: facing0 is (1, 0),
            // facing1 and facing2 are (0, 1).
            facing.Keys = {{clip == 0 ? 1.0f : 0.0f, clip == 0 ? 0.0f : 1.0f},
                           {clip == 0 ? 1.0f : 0.0f, clip == 0 ? 0.0f : 1.0f}};
            clips.push_back({"pose" + std::to_string(clip), w.AddGroup({raw}, 10)});
            clips.push_back({"facing" + std::to_string(clip), w.AddGroup({w.AddDeltaStreamChannel(facing)}, 1)});
        }
        // A clip with no raw pose channel, used where a test needs a pose channel whose Evaluate
        // fails.
        clips.push_back({"still", w.AddGroup({w.AddSampledChannel({0}, {{1}, {1}})}, 1)});
        w.AddBank("Moves", clips);
        mImage.reset(new LoadedImage(w.Build()));
    }
    void TearDown() override
    {
        // The data pointers handed out by Clip lie inside the image, so each test destroys its
        // blenders before this frees the bytes.
        mImage.reset();
        AnimTest::TearDown();
    }
    const void *Clip(const char *name) const
    {
        // Looked up by name because the bank orders its clips by name, not in the order they were
        // added.
        return AnimationBank::GetClipData(mImage->Bank(), AnimationBank::FindClip(mImage->Bank(), name));
    }
    // Describes one cycle over the 11 frames. The steps set its duration: two steps of 10 give a
    // frequency of 0.1 cycles per time unit, two of 20 give 0.05. A null facing name leaves the
    // clip without facing data.
    LocomotionClip Cycle(const char *pose, const char *facing, uint8_t first, uint8_t second) const
    {
        LocomotionClip c = {};
        c.PoseData = Clip(pose);
        c.FacingData = facing != nullptr ? Clip(facing) : nullptr;
        c.Cycle.FrameCount = 11;
        c.Cycle.Flags = LOCOMOTION_START_AT_START_FRAME;
        c.Cycle.FirstStep = first;
        c.Cycle.SecondStep = second;
        return c;
    }
    std::unique_ptr<LoadedImage> mImage;
};

TEST_F(BlenderTest, TheParameterPicksThePairAndKeepsThePhaseInStep)
{
    const LocomotionClip clips[] = {Cycle("pose0", nullptr, 10, 10), Cycle("pose1", nullptr, 20, 20),
                                    Cycle("pose2", nullptr, 20, 20)};
    LocomotionBlender *l = CreateLocomotionBlender(clips, 3, mImage->Skeleton());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetKind(), 0u);
    TestPose pose(2);
    ASSERT_TRUE(l->Evaluate(100, &pose.Pose, nullptr)); // the first evaluation sets the parameter to 0
    EXPECT_FLOAT_EQ(l->Frequency, 0.1f);
    EXPECT_EQ(l->Phase, 0.0f);
    l->SetParameter(0.5f);
    EXPECT_FLOAT_EQ(l->Frequency, 0.075f);
    // The phase is a time offset chosen so that the cycle position does not jump. Before the
    // change it was 0.1 * 100 = 10 cycles; at the blended frequency 0.075, ten cycles need time
    // 133.33, so the offset at time 100 becomes 33.33.
    EXPECT_NEAR(l->Phase, 0.1f * 100 / 0.075f - 100, 1e-3f);
    EXPECT_NEAR(l->Phase, 33.333f, 1e-2f);

    // Moving up by one pair keeps the channel of the shared clip.
    AnimChannel *b = l->PoseB;
    // Three clips form two pairs. The whole part of 1.25 picks pair 1 (clips 1 and 2) and the
    // fraction 0.25 is the weight of the second.
    l->SetParameter(1.25f);
    EXPECT_EQ(l->Pair, 1);
    EXPECT_EQ(l->PoseA, b);
    EXPECT_FLOAT_EQ(l->Weight, 0.25f);
    l->SetParameter(7.0f); // beyond the last pair: the last pair, extrapolated
    EXPECT_EQ(l->Pair, 1);
    DestroyAnimChannel(l);
}

TEST_F(BlenderTest, AWholeParameterEvaluatesOnlyChannelA)
{
    const LocomotionClip clips[] = {Cycle("pose0", nullptr, 10, 10), Cycle("still", nullptr, 10, 10)};
    LocomotionBlender *l = CreateLocomotionBlender(clips, 2, mImage->Skeleton());
    ASSERT_NE(l, nullptr);
    TestPose pose(2);
    EXPECT_TRUE(l->Evaluate(3, &pose.Pose, nullptr)); // "still" cannot Evaluate, and is not asked
    // Time 3 at frequency 0.1 is 0.3 of a cycle, which is frame 3 of the ten frame intervals,
    // where pose0 has x = 3.
    EXPECT_NEAR(pose.Translation(1)[0], 3.0f, 1e-5f);
    l->SetParameter(0.5f);
    // At weight 0.5 channel B is needed too, and its failure fails the whole evaluation.
    EXPECT_FALSE(l->Evaluate(3, &pose.Pose, nullptr));
    DestroyAnimChannel(l);
}

TEST_F(BlenderTest, EachCycleCrossedTurnsTheRootByItsHeadingChange)
{
    const LocomotionClip clips[] = {Cycle("pose0", nullptr, 10, 10), Cycle("pose1", nullptr, 10, 10)};
    LocomotionBlender *l = CreateLocomotionBlender(clips, 2, mImage->Skeleton());
    ASSERT_NE(l, nullptr);
    TestPose first(2), second(2), back(2);
    ASSERT_TRUE(l->Evaluate(0, &first.Pose, nullptr)); // the turn starts as the identity
    EXPECT_QUAT_NEAR(first.Rotation(0), kHalfRoot2, 0, 0, kHalfRoot2, 1e-5f);
    // Time 10 is the start of cycle 1, so the clip is read at frame 0 again. The accumulated turn,
    // from the heading +z at frame 0 to +x at frame 10, is multiplied on the left of the root's
    // rotation and keeps the figure facing +x.
    ASSERT_TRUE(l->Evaluate(10, &second.Pose, nullptr)); // cycle 1: a quarter turn about y
    EXPECT_QUAT_NEAR(l->Turn, 0, kHalfRoot2, 0, kHalfRoot2, 1e-5f);
    float expected[4];
    const float quarterX[4] = {kHalfRoot2, 0, 0, kHalfRoot2};
    QuatMultiply(l->Turn, quarterX, expected);
    EXPECT_QUAT_NEAR(second.Rotation(0), expected[0], expected[1], expected[2], expected[3], 1e-5f);
    ASSERT_TRUE(l->Evaluate(5, &back.Pose, nullptr)); // back to cycle 0: the turn is undone
    EXPECT_QUAT_NEAR(l->Turn, 0, 0, 0, 1, 1e-5f);
    DestroyAnimChannel(l);
}

TEST_F(BlenderTest, FacingVelocitiesBlendAtTheirBlendedLength)
{
    const LocomotionClip clips[] = {Cycle("pose0", "facing0", 10, 10), Cycle("pose1", "facing1", 10, 10)};
    LocomotionBlender *l = CreateLocomotionBlender(clips, 2, mImage->Skeleton());
    ASSERT_NE(l, nullptr);
    l->SetParameter(0.5f);
    float v[2] = {0, 0};
    AnimPose out = MakeFloats(v, 2);
    ASSERT_TRUE(l->EvaluateSecondary(2, &out));
    // Averaging (1, 0) and (0, 1) gives (0.5, 0.5), which is only 0.707 long. The result keeps
    // that direction but has the blend of the two lengths, 1, so each part is 0.707.
    EXPECT_NEAR(v[0], kHalfRoot2, 1e-4f);
    EXPECT_NEAR(v[1], kHalfRoot2, 1e-4f);
    float frame;
    const float query[3] = {0.5f, 1, 0};
    EXPECT_FALSE(l->FindPhaseFrame(query, &frame)); // no pose channel answers QueryAt
    DestroyAnimChannel(l);

    const LocomotionClip plain[] = {Cycle("pose0", nullptr, 10, 10), Cycle("pose1", nullptr, 10, 10)};
    l = CreateLocomotionBlender(plain, 2, mImage->Skeleton());
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->EvaluateSecondary(2, &out));
    DestroyAnimChannel(l);
}

TEST_F(BlenderTest, ACycleBlenderRunsItsChildrenAtOneFrequencyAndSharesTheScratchPose)
{
    const LocomotionClip slow[] = {Cycle("pose0", "facing0", 10, 10), Cycle("pose1", "facing1", 10, 10)};
    const LocomotionClip fast[] = {Cycle("pose1", "facing1", 5, 5), Cycle("pose2", "facing1", 5, 5)};
    LocomotionBlender *children[2] = {CreateLocomotionBlender(slow, 2, mImage->Skeleton()),
                                      CreateLocomotionBlender(fast, 2, mImage->Skeleton())};
    ASSERT_NE(children[0], nullptr);
    ASSERT_NE(children[1], nullptr);
    CycleBlender *c = CreateCycleBlender(children, 2, mImage->Skeleton());
    ASSERT_NE(c, nullptr);
    c->SetParameter(0.5f);
    // Within each child both clips have the same steps, so the children run at 0.1 and 0.2
    // whatever their own parameters are.
    EXPECT_FLOAT_EQ(c->Frequency, 0.5f * 0.1f + 0.5f * 0.2f);
    EXPECT_FLOAT_EQ(c->InverseFrequencyA, 10.0f);
    TestPose pose(2);
    // At frequency 0.15 the last two times are 2.25 cycles apart, so cycle boundaries are crossed
    // and the turn alignment runs.
    for (float t : {0.0f, 5.0f, 20.0f})
        ASSERT_TRUE(c->Evaluate(t, &pose.Pose, nullptr));
    EXPECT_NE(Printed().find("turn align[0] Q:"), std::string::npos);
    EXPECT_NE(Printed().find("Facing: "), std::string::npos);
    float v[2];
    AnimPose out = MakeFloats(v, 2);
    EXPECT_TRUE(c->EvaluateSecondary(3, &out));
    EXPECT_NE(Printed().find("currTime: 3"), std::string::npos);

    EXPECT_GT(GetScratchPose(0).FloatCount, 0u);
    // The cycle blender goes first, while its children still exist; it does not destroy them, so
    // the test does. Scratch pose 0 stays in use until the locomotion blenders are gone as well.
    DestroyAnimChannel(c);
    EXPECT_EQ(GetScratchPose(1).FloatCount, 0u); // its last user gave it up
    for (LocomotionBlender *child : children)
        DestroyAnimChannel(child);
    EXPECT_EQ(GetScratchPose(0).FloatCount, 0u);
}

// Each case breaks one condition and restores the one before, so every refusal has a single cause.
TEST_F(BlenderTest, BlendersNeedTwoClipsWithFramesAndSteps)
{
    LocomotionClip clips[] = {Cycle("pose0", nullptr, 10, 10), Cycle("pose1", nullptr, 10, 10)};
    EXPECT_EQ(CreateLocomotionBlender(clips, 1, mImage->Skeleton()), nullptr);
    clips[1].Cycle.FrameCount = 1;
    EXPECT_EQ(CreateLocomotionBlender(clips, 2, mImage->Skeleton()), nullptr);
    clips[1].Cycle.FrameCount = 11;
    clips[1].Cycle.FirstStep = clips[1].Cycle.SecondStep = 0;
    EXPECT_EQ(CreateLocomotionBlender(clips, 2, mImage->Skeleton()), nullptr);
    clips[1] = Cycle("pose1", "facing1", 10, 10); // facing for some clips only
    EXPECT_EQ(CreateLocomotionBlender(clips, 2, mImage->Skeleton()), nullptr);
    // A refused creation must not keep a hold on the scratch pose.
    EXPECT_EQ(GetScratchPose(0).FloatCount, 0u);
}

} // namespace
