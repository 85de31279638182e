// The channel interface: the frame of a time, groups with a frame rate, and the
// wrapper channels code assembles (time wrap, switch, list).
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/WrapperChannels.h"

#include <cmath>

using namespace ZJGL;

namespace
{

using AnimChannelTest = AnimTest;

// Covers both signs, since truncation and the tolerance have to work symmetrically around zero.
// The huge times expect a limit of 1000000000 either way, which still fits a 32-bit integer, and
// NaN expects frame 0.
TEST(AnimFrameOf, TruncatesTowardZeroButCountsATimeJustBelowAWholeNumberAsThatNumber)
{
    const struct
    {
        float Time;
        int32_t Frame;
    } cases[] = {{0.0f, 0},        {0.5f, 0},         {2.9999995f, 3},   {2.999f, 2},  {3.0f, 3},
                 {-1.5f, -1},      {-2.9999995f, -3}, {-0.4f, 0},        {1.0e20f, 1000000000},
                 {-1.0e20f, -1000000000}, {NAN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(AnimFrameOf(c.Time), c.Frame) << c.Time;
}

// A raw channel whose bone-0 translation x is the frame number, over frames 0 .. count-1.
int FrameRamp(AnimImageWriter *w, int count, float scale = 1.0f)
{
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < count; f++)
        frames.push_back({f * scale, 0.0f, 0.0f});
    // The single step takes three floats per frame, the x, y and z of one translation.
    return w->AddRawChannel({{RAW_STEP_TRANSLATION}}, frames);
}

// The same clip is asked for the same time before and after the flag is set, so the different
// answers can come only from the flag.
TEST_F(AnimChannelTest, AGroupWithARatePlaysInSecondsOnlyWhileItsRateFlagIsSet)
{
    AnimImageWriter w;
    // Frames 0 to 60 give a length of 60 frames, which at a rate of 30 is 2 seconds.
    w.AddBank("Test", {{"clip", w.AddGroup({FrameRamp(&w, 61)}, 60, 30)}});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    float length = 0;
    TestPose pose(1);

    ASSERT_TRUE(clip->GetLength(&length));
    EXPECT_EQ(length, 60.0f);
    ASSERT_TRUE(clip->Evaluate(1.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 1.0f);

    clip->SetRateEnabled(true);
    ASSERT_TRUE(clip->GetLength(&length));
    EXPECT_EQ(length, 2.0f);
    // One second at 30 frames per second is frame 30; the same call gave frame 1 above.
    ASSERT_TRUE(clip->Evaluate(1.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 30.0f);
    // The pose takes the end of the range: 0.5 seconds is frame 15.
    clip->EvaluateRange(0.0f, 0.5f, &pose.Pose);
    EXPECT_EQ(pose.Translation(0)[0], 15.0f);

    uint32_t rate = 0;
    ASSERT_TRUE(FindAnimAttribute(clip->GetAttributes(), ANIM_ATTRIBUTE_RATE, &rate));
    EXPECT_EQ(rate, 30u);
    DestroyAnimChannel(clip);
}

// The flag has nothing to convert with here, so the length stays 10 and a time of 4 still means
// frame 4.
TEST_F(AnimChannelTest, AGroupWithoutARateKeepsFramesWhenAskedForSeconds)
{
    AnimImageWriter w;
    w.AddBank("Test", {{"clip", w.AddGroup({FrameRamp(&w, 11)}, 10)}});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    clip->SetRateEnabled(true);
    float length = 0;
    ASSERT_TRUE(clip->GetLength(&length));
    EXPECT_EQ(length, 10.0f);
    TestPose pose(1);
    ASSERT_TRUE(clip->Evaluate(4.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 4.0f);
    DestroyAnimChannel(clip);
}

TEST_F(AnimChannelTest, AttachingOtherDataReleasesTheChildrenMadeBefore)
{
    AnimImageWriter w;
    // Both groups have two children of the same kind, so replacing one set with the other should
    // need the same amount of pool memory.
    const int a = w.AddGroup({FrameRamp(&w, 2), FrameRamp(&w, 2)}, 1);
    const int b = w.AddGroup({FrameRamp(&w, 3), FrameRamp(&w, 3)}, 2);
    w.AddBank("Test", {{"a", a}, {"b", b}});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    AnimChannel *first = ChildOf(clip, 0);
    ASSERT_NE(first, nullptr);
    // Taken only after a child of the first clip is known to exist, so the count includes what
    // must be released.
    const uint32_t used = Pool()->UsedBytes();
    clip->AttachData(AnimationBank::GetClipData(image.Bank(), 1));
    TestPose pose(1);
    // Frame 2 exists only in the second group, so this value proves that the new data is playing.
    ASSERT_TRUE(clip->Evaluate(2.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 2.0f);
    EXPECT_EQ(Pool()->UsedBytes(), used); // the freed objects and array were reused
    DestroyAnimChannel(clip);
}

TEST_F(AnimChannelTest, AWrapChannelFoldsTimesIntoItsRange)
{
    WrapChannel *wrap = (WrapChannel *)Pool()->NewChannel(ANIM_WRAP);
    ASSERT_NE(wrap, nullptr);
    wrap->Start = 10.0f;
    wrap->End = 20.0f;
    wrap->Length = 10.0f;
    // The cases cover both limits, one fold from each side and times more than a period away. For
    // -5, the distance below Start is 15, one period of 10 is dropped and 20 - 5 gives 15.
    const float cases[][2] = {{25, 15}, {20, 20}, {35, 15}, {7, 17}, {10, 10}, {-5, 15}};
    for (const auto &c : cases)
        EXPECT_EQ(wrap->Wrap(c[0]), c[1]) << c[0];

    AnimImageWriter w;
    w.AddBank("Test", {{"clip", w.AddGroup({FrameRamp(&w, 30)}, 30)}});
    LoadedImage image(w.Build());
    wrap->Child = AnimationBank::GetClipChannel(image.Bank(), 0);
    TestPose pose(1);
    // Checks that the folded time is what reaches the child: 25 shows frame 15.
    ASSERT_TRUE(wrap->Evaluate(25.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 15.0f);
    // The ends fold to 20 and 17, and the pose shows the second, although it is the earlier frame.
    wrap->EvaluateRange(0.0f, 7.0f, &pose.Pose);
    EXPECT_EQ(pose.Translation(0)[0], 17.0f);
    // The wrapper does not own its child, so the test destroys both, the child first because its
    // pointer is read from the wrapper.
    DestroyAnimChannel(wrap->Child);
    DestroyAnimChannel(wrap);
}

TEST_F(AnimChannelTest, ASwitchPlaysEachChildFromItsOwnStartAndBothInsideAMode2Window)
{
    // A writes pose float 0, B float 1, each the time it is asked for; C writes float 0 as well.
    AnimImageWriter w;
    // Each frame holds its own number, so an output float tells directly which time its child was
    // given.
    std::vector<std::vector<float>> ramp;
    for (int f = 0; f < 40; f++)
        ramp.push_back({(float)f});
    const int a = w.AddGroup({w.AddSampledChannel({0}, ramp)}, 40);
    const int b = w.AddGroup({w.AddSampledChannel({1}, ramp)}, 40);
    w.AddBank("Test", {{"a", a}, {"b", b}});
    LoadedImage image(w.Build());
    SwitchChannel *s = (SwitchChannel *)Pool()->NewChannel(ANIM_SWITCH);
    ASSERT_NE(s, nullptr);
    s->A = AnimationBank::GetClipChannel(image.Bank(), 0);
    s->B = AnimationBank::GetClipChannel(image.Bank(), 1);
    // The starts differ so that mixed-up children or offsets show in the numbers: at time 15, A
    // sees 13 and B sees 10.
    s->StartA = 2.0f;
    s->StartB = 5.0f;
    s->WindowStart = 10.0f;
    s->WindowEnd = 20.0f;
    const struct
    {
        int32_t Mode;
        float Time;
        // -1 marks a float its channel must not have written. Times 10 and 20 are the window's
        // limits, where one child plays alone even in mode 2.
        float A, B;
    } cases[] = {{2, 15, 13, 10}, {2, 10, 8, -1}, {2, 20, -1, 15}, {0, 15, 13, -1}, {1, 15, -1, 10}};
    for (const auto &c : cases)
    {
        // Refilled for each case, because a value left from the case before would look like a
        // write.
        float out[2] = {-1, -1};
        AnimPose pose = MakeFloats(out, 2);
        s->Mode = c.Mode;
        // The range starts one frame earlier, so at time 10 it runs from 9 to 10.
        s->EvaluateRange(c.Time - 1.0f, c.Time, &pose);
        EXPECT_EQ(out[0], c.A) << c.Mode << " " << c.Time;
        EXPECT_EQ(out[1], c.B) << c.Mode << " " << c.Time;
    }
    DestroyAnimChannel(s->A);
    DestroyAnimChannel(s->B);
    DestroyAnimChannel(s);
}

TEST_F(AnimChannelTest, AListEvaluatesItsChildrenInArrayOrder)
{
    AnimImageWriter w;
    const int low = w.AddGroup({w.AddSampledChannel({0}, {{1.0f}})}, 1);
    const int high = w.AddGroup({w.AddSampledChannel({0}, {{2.0f}})}, 1);
    // The bank lists "high" first while the array below puts "low" first, so the test can tell
    // array order from bank order.
    w.AddBank("Test", {{"high", high}, {"low", low}});
    LoadedImage image(w.Build());
    AnimChannel *children[2] = {AnimationBank::GetClipChannel(image.Bank(), 1),
                                AnimationBank::GetClipChannel(image.Bank(), 0)};
    ChannelList *list = (ChannelList *)Pool()->NewChannel(ANIM_LIST);
    ASSERT_NE(list, nullptr);
    // The list only points at this local array and does not own the channels in it, so the test
    // destroys them itself.
    list->Children = children;
    list->Count = 2;
    float out = 0;
    AnimPose pose = MakeFloats(&out, 1);
    list->EvaluateRange(0, 0, &pose);
    EXPECT_EQ(out, 2.0f); // "high" came last
    EXPECT_EQ(list->GetKind(), 0u);
    float length;
    // The list's class supplies neither a length nor a masked evaluation, and both calls are
    // expected to report false.
    EXPECT_FALSE(list->GetLength(&length));
    EXPECT_FALSE(list->Evaluate(0, &pose, nullptr));
    for (AnimChannel *c : children)
        DestroyAnimChannel(c);
    DestroyAnimChannel(list);
}

} // namespace
