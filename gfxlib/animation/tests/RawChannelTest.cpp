// Raw and sampled channels: frame choice, the three step routines, masks, and
// the refusal of signatures preparation does not know.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/RawChannel.h"

using namespace ZJGL;

namespace
{

// The values -99 checked below are what a TestPose holds where nothing wrote to it, so each such
// check proves that an output was left alone.
class RawChannelTest : public ClipTest
{
protected:
    AnimChannel *Clip(AnimImageWriter *w, const std::vector<int> &channels) { return LoadClip(w, channels); }
};

TEST_F(RawChannelTest, TimesPickAFrameOrBlendTheTwoAroundThem)
{
    AnimImageWriter w;
    // One bone with one translation step and three frames, x going 0, 10, 20.
    AnimChannel *clip =
        Clip(&w, {w.AddRawChannel({{RAW_STEP_TRANSLATION}}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}})});
    // Times outside the frames hold the nearest end: -0.5 gives 0 and 7 gives 20. Between frames
    // the fraction blends, so 1.25 gives 10 + 0.25 * 10 = 12.5. 2.9999995 lies past the last
    // frame, number 2, and has to hold 20 instead of blending with a frame 3 that does not exist.
    const float cases[][2] = {{-0.5f, 0}, {0, 0}, {1.5f, 15}, {1.25f, 12.5f}, {2, 20}, {7, 20}, {2.9999995f, 20}};
    for (const auto &c : cases)
    {
        TestPose pose(1);
        ASSERT_TRUE(clip->Evaluate(c[0], &pose.Pose, nullptr));
        EXPECT_EQ(pose.Translation(0)[0], c[1]) << c[0];
    }
    // The length is the number of frames, 3, although the pose stops changing at time 2.
    float length = 0;
    ASSERT_TRUE(ChildOf(clip, 0)->GetLength(&length));
    EXPECT_EQ(length, 3.0f);
}

TEST_F(RawChannelTest, AnglesInDegreesBecomeAQuaternionAndBlendAsOne)
{
    AnimImageWriter w;
    // Each frame row lists three angles and then three translation values, in the order of the
    // steps. 90 degrees about z is (0, 0, sin 45, cos 45).
    AnimChannel *clip = Clip(&w, {w.AddRawChannel({{RAW_STEP_EULER_DEGREES, RAW_STEP_TRANSLATION}},
                                                  {{0, 0, 90, 1, 2, 3}, {0, 0, 0, 1, 2, 3}})});
    TestPose pose(1);
    ASSERT_TRUE(clip->Evaluate(0, &pose.Pose, nullptr));
    EXPECT_QUAT_NEAR(pose.Rotation(0), 0, 0, 0.7071068f, 0.7071068f, 1e-6f);
    EXPECT_EQ(pose.Translation(0)[2], 3.0f);
    // Half way between 90 and 0 degrees is a turn of 45, so z is sin 22.5 = 0.38268 and w is cos
    // 22.5 = 0.92388.
    ASSERT_TRUE(clip->Evaluate(0.5f, &pose.Pose, nullptr));
    EXPECT_QUAT_NEAR(pose.Rotation(0), 0, 0, 0.38268343f, 0.92387953f, 1e-6f);
}

TEST_F(RawChannelTest, AMaskedOutBoneIsSkippedByItsStepSizes)
{
    // Bone 0: quaternion (16 bytes) and translation (12); bone 1 starts 28 bytes into the frame.
    AnimImageWriter w;
    AnimChannel *clip = Clip(&w, {w.AddRawChannel({{RAW_STEP_QUATERNION, RAW_STEP_TRANSLATION}, {RAW_STEP_TRANSLATION}},
                                                  {{0, 0, 0, 1, 5, 5, 5, 7, 8, 9}})});
    // With bone 0 left out, its seven floats still have to be stepped over. If they were not, bone
    // 1 would read the quaternion's 0 where 7 is expected.
    BoneMask mask = {};
    mask.Set(1);
    TestPose pose(2);
    ASSERT_TRUE(clip->Evaluate(0, &pose.Pose, &mask));
    EXPECT_EQ(pose.Translation(1)[0], 7.0f);
    EXPECT_EQ(pose.Translation(1)[2], 9.0f);
    EXPECT_EQ(pose.Translation(0)[0], -99.0f);
    EXPECT_EQ(pose.Rotation(0)[3], -99.0f);

    // A pose of one bone: bone 1's output lies outside it and is not written.
    TestPose small(1);
    ASSERT_TRUE(clip->Evaluate(0, &small.Pose, nullptr));
    EXPECT_EQ(small.Translation(0)[0], 5.0f);
}

TEST_F(RawChannelTest, AnUnknownStepCodeIsReportedAndItsChannelEvaluatesNothing)
{
    AnimImageWriter w;
    // Code 7 is the one preparation does not know. The translation step before it is valid, so the
    // channel is only partly prepared.
    const int bad = w.AddRawChannel({{RAW_STEP_TRANSLATION, 7}}, {{1, 2, 3}});
    // The empty first list gives bone 0 no steps, so this channel writes bone 1 only and cannot
    // hide a write by the bad one.
    const int good = w.AddRawChannel({{}, {RAW_STEP_TRANSLATION}}, {{4, 5, 6}});
    AnimChannel *clip = Clip(&w, {bad, good});
    EXPECT_NE(Printed().find("Bad signature channel type\n"), std::string::npos);
    TestPose pose(2);
    EXPECT_TRUE(clip->Evaluate(0, &pose.Pose, nullptr)); // the good child
    EXPECT_EQ(pose.Translation(1)[0], 4.0f);
    EXPECT_EQ(pose.Translation(0)[0], -99.0f);
    EXPECT_FALSE(ChildOf(clip, 0)->Evaluate(0, &pose.Pose, nullptr));
    // The known code of the bad channel was prepared, the unknown one left.
    const uint32_t *words = (const uint32_t *)(mImage->DataAt(bad) + sizeof(RawChannelData));
    // The words keep the order of the codes given: translation, then 7. Word 4 is the same
    // translation step again, tagged as its blending routine.
    EXPECT_EQ(words[1], RAW_ROUTINE_TAG | RAW_STEP_TRANSLATION);
    EXPECT_EQ(words[2], 7u);
    EXPECT_EQ(words[4], RAW_ROUTINE_TAG | RAW_LERP_ROUTINE | RAW_STEP_TRANSLATION);
}

TEST_F(RawChannelTest, AChannelWithoutFramesEvaluatesNothing)
{
    AnimImageWriter w;
    // With no frame to read, Evaluate has to return false before it touches the pose.
    AnimChannel *clip = Clip(&w, {w.AddRawChannel({{RAW_STEP_TRANSLATION}}, {})});
    TestPose pose(1);
    EXPECT_FALSE(clip->Evaluate(0, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], -99.0f);
}

TEST_F(RawChannelTest, ASampledChannelWritesItsOutputsOnRangeEvaluationOnly)
{
    AnimImageWriter w;
    // Two frames of three values go to floats 4, 9 and 30 of the pose. The pose below has 12
    // floats, so a write to output 30 would land outside the array.
    const int sampled = w.AddSampledChannel({4, 9, 30}, {{1, 2, 3}, {3, 4, 5}});
    AnimChannel *clip = Clip(&w, {sampled});
    const SampledChannelData *data = (const SampledChannelData *)mImage->DataAt(sampled);
    EXPECT_EQ(((const float *)((const uint8_t *)data + 16))[0], 1.0f); // frames 16 bytes after the start

    float out[12];
    for (float &f : out)
        f = -1;
    AnimPose pose = MakeFloats(out, 12);
    EXPECT_FALSE(clip->Evaluate(0.5f, &pose, nullptr));
    EXPECT_EQ(out[4], -1.0f);
    // The value is taken at the end of the range, 0.5: (1 + 3) / 2 = 2 for float 4 and (2 + 4) / 2
    // = 3 for float 9.
    clip->EvaluateRange(0, 0.5f, &pose);
    EXPECT_EQ(out[4], 2.0f);
    EXPECT_EQ(out[9], 3.0f);
    // A range ending past the last frame holds that frame, so float 4 becomes 3.
    clip->EvaluateRange(0, 9, &pose);
    EXPECT_EQ(out[4], 3.0f);
    float length = 0;
    ASSERT_TRUE(ChildOf(clip, 0)->GetLength(&length));
    EXPECT_EQ(length, 2.0f);
}

} // namespace
