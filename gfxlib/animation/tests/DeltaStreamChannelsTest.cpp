// Difference streams (types 10 to 13) and the byte-angle channel: replay from
// the decoded key, keyed streams, masks, and heading samples with and without
// looping.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/ByteAngleChannel.h"
#include "gfxlib/animation/DeltaStreamChannels.h"

#include <cmath>

using namespace ZJGL;

namespace
{

class DeltaStreamTest : public ClipTest
{
protected:
    // The rows of the loaded channel's stream.
    uint8_t *Rows() const
    {
        const DeltaCurveData *data = (const DeltaCurveData *)mImage->DataAt(mHandle);
        const DeltaStream *stream = (const DeltaStream *)bRef32Decode(data->Stream);
        // The rows start behind the stream header and its table of one DeltaStreamComponent per
        // component, so both are stepped over. Tests write through this pointer to spoil single
        // rows of the loaded image.
        return (uint8_t *)(stream + 1) + stream->ComponentCount * sizeof(DeltaStreamComponent);
    }
};

// The pose floats are preset to -1, so an output that the channel does not write reads as -1 and
// not as a stale value.
float At(AnimChannel *c, float t, uint32_t index = 0)
{
    float out[16];
    for (float &f : out)
        f = -1;
    AnimPose pose = MakeFloats(out, 16);
    EXPECT_TRUE(c->Evaluate(t, &pose, nullptr));
    return out[index];
}

TEST(DeltaStreamRows, FourBitRowsPackTwoComponentsAByteLowNibbleFirst)
{
    const uint8_t row[2] = {0x21, 0x43};
    // The first byte, 0x21, holds component 0 in its low nibble (1) and component 1 in its high
    // nibble (2). The 16-bit read takes the low byte first, hence 0x4321.
    EXPECT_EQ(DeltaStreamQ(row, 4, 0), 1u);
    EXPECT_EQ(DeltaStreamQ(row, 4, 1), 2u);
    EXPECT_EQ(DeltaStreamQ(row, 4, 2), 3u);
    EXPECT_EQ(DeltaStreamQ(row, 8, 1), 0x43u);
    EXPECT_EQ(DeltaStreamQ(row, 16, 0), 0x4321u);
}

TEST_F(DeltaStreamTest, EveryWidthReplaysTheKeysAndBlendsByTheNextRow)
{
    for (uint8_t width : {4, 8, 16})
    {
        DeltaStreamDesc d;
        d.Type = ANIM_DELTA_CURVE;
        d.Outputs = {0, 5, 9};
        d.Width = width;
        for (int k = 0; k < 8; k++)
            d.Keys.push_back({1.0f * k, 2.0f - 0.5f * k, (float)(k % 2)});
        AnimImageWriter w;
        AnimChannel *c = Load(&w, w.AddDeltaStreamChannel(d));
        ASSERT_NE(c, nullptr);
        // A four-bit difference has just 16 levels, so its rounding error is larger and the
        // tolerance is ten times wider.
        const float eps = width == 4 ? 0.2f : 0.02f;
        // The order matters, since the channel keeps its decoded key between calls: the times step
        // forward, jump back from 7 to 2, and leave the keys on both sides. 9 must hold key 7 and
        // -2 must hold key 0.
        for (float t : {0.0f, 3.0f, 7.0f, 2.0f, 6.5f, 9.0f, -2.0f})
        {
            const float f = t < 0 ? 0 : t > 7 ? 7 : t;
            EXPECT_NEAR(At(c, t, 0), f, eps) << (int)width << " " << t;
            EXPECT_NEAR(At(c, t, 5), 2.0f - 0.5f * f, eps) << (int)width << " " << t;
        }
        // Output 9 alternates between 0 and 1, so halfway from key 2 (0) to key 3 (1) it reads
        // 0.5.
        EXPECT_NEAR(At(c, 2.5f, 9), 0.5f, eps);
        float out[2] = {-1, -1};
        AnimPose two = MakeFloats(out, 2);
        EXPECT_TRUE(c->EvaluateSecondary(3.0f, &two)); // output 5 and 9 lie outside
        EXPECT_NEAR(out[0], 3.0f, eps);
        EXPECT_EQ(out[1], -1.0f);
    }
}

TEST_F(DeltaStreamTest, ASeekBackReplaysFromTheInitialValues)
{
    DeltaStreamDesc d;
    d.Type = ANIM_DELTA_CURVE;
    d.Outputs = {0};
    // Squares make each difference distinct (1, 3, 5, ...), so a row that is skipped or added
    // twice changes the result. Indexing the rows by byte below relies on one 8-bit component per
    // row.
    for (int k = 0; k < 8; k++)
        d.Keys.push_back({(float)(k * k)});
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddDeltaStreamChannel(d));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(At(c, 5), 25.0f, 0.1f);
    // From 5 back to 2 rows 0 and 1 are replayed: spoiling rows 2 to 4 changes nothing.
    for (int row = 2; row <= 4; row++)
        Rows()[row] ^= 0x55;
    EXPECT_NEAR(At(c, 2), 4.0f, 0.1f);
    Rows()[1] ^= 0x55;
    EXPECT_NEAR(At(c, 2), 4.0f, 0.1f); // key 2 is decoded already
    // Going to key 0 moves the decoded state off key 2. The next call then has to add row 0 and
    // the spoilt row 1, which leads from key 1 to key 2.
    At(c, 0);
    EXPECT_GT(std::fabs(At(c, 2) - 4.0f), 0.5f); // now rows 0 and 1 are replayed
}

TEST_F(DeltaStreamTest, KeyedStreamsBlendBetweenTheKeysAroundATime)
{
    DeltaStreamDesc d;
    d.Type = ANIM_KEYED_DELTA_CURVE;
    d.Outputs = {1};
    // Key 0 is at frame 0 without being listed; these are the frames of keys 1 and 2. At time 7, u
    // = (7 - 4) / (10 - 4) = 0.5, which gives 8 + 0.5 x 12 = 14. The length is the last key's
    // frame plus one, 11.
    d.KeyFrames = {4, 10};
    d.Keys = {{0.0f}, {8.0f}, {20.0f}};
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddDeltaStreamChannel(d));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(At(c, 7, 1), 14.0f, 0.1f); // keys 1 and 2 at u = 0.5
    EXPECT_NEAR(At(c, 12, 1), 20.0f, 0.1f);
    EXPECT_NEAR(At(c, 2, 1), 4.0f, 0.1f);
    EXPECT_NEAR(At(c, 4, 1), 8.0f, 0.1f);
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_EQ(length, 11.0f);
}

TEST_F(DeltaStreamTest, QuaternionStreamsBlendComponentsOrOnTheSphere)
{
    for (uint16_t type : {ANIM_DELTA_QUAT, ANIM_KEYED_DELTA_QUAT})
    {
        DeltaStreamDesc d;
        d.Type = type;
        d.Outputs = {4};
        d.Width = 16;
        d.Keys = {{0, 0, 0, 1}, {0, 0, 0.70710678f, 0.70710678f}};
        if (type == ANIM_KEYED_DELTA_QUAT)
            d.KeyFrames = {2};
        AnimImageWriter w;
        AnimChannel *c = Load(&w, w.AddDeltaStreamChannel(d));
        ASSERT_NE(c, nullptr);
        TestPose pose(1);
        // Both times lie halfway between the two keys: the keyed stream has its second key at
        // frame 2, the plain one at frame 1.
        ASSERT_TRUE(c->Evaluate(type == ANIM_KEYED_DELTA_QUAT ? 1.0f : 0.5f, &pose.Pose, nullptr));
        // The keys are 90 degrees apart. The keyed type blends on the sphere and gives the unit
        // quaternion of 45 degrees, (sin 22.5, cos 22.5). The plain type averages the components
        // without normalising: z = 0.7071 / 2 = 0.35355 and w = (1 + 0.7071) / 2 = 0.85355.
        if (type == ANIM_KEYED_DELTA_QUAT)
            EXPECT_QUAT_NEAR(pose.Rotation(0), 0, 0, 0.38268343f, 0.92387953f, 0.0005f);
        else
            EXPECT_QUAT_NEAR(pose.Rotation(0), 0, 0, 0.35355339f, 0.85355339f, 0.0005f);
    }
}

TEST_F(DeltaStreamTest, AMaskReplaysAndWritesOnlyItsBones)
{
    DeltaStreamDesc d;
    d.Type = ANIM_DELTA_CURVE;
    d.Outputs = {0, 12}; // bones 0 and 1
    for (int k = 0; k < 5; k++)
        d.Keys.push_back({1.0f * k, 10.0f * k});
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddDeltaStreamChannel(d));
    ASSERT_NE(c, nullptr);
    BoneMask mask = {};
    mask.Set(1);
    TestPose pose(2);
    ASSERT_TRUE(c->Evaluate(3, &pose.Pose, &mask));
    EXPECT_EQ(pose.Entries[0].Scale[0], -99.0f);
    EXPECT_NEAR(pose.Entries[1].Scale[0], 30.0f, 0.1f);
    // Merely stepping on from key 3 would give bone 0 row 3 without the rows the masked call left
    // out for it, so it would read about 1 and not 4.
    ASSERT_TRUE(c->Evaluate(4, &pose.Pose, nullptr)); // unmasked again: every output from the start
    EXPECT_NEAR(pose.Entries[0].Scale[0], 4.0f, 0.05f);
    EXPECT_NEAR(pose.Entries[1].Scale[0], 40.0f, 0.1f);
}

TEST(ByteAngle, SamplesSpanAFullTurn)
{
    EXPECT_FLOAT_EQ(ByteAngleDegrees(0), -180.0f);
    EXPECT_NEAR(ByteAngleDegrees(255), 180.0f, 0.0001f);
    // A step is 360 / 255 degrees, so 128 reads as -180 + 128 x 360 / 255, about 0.706, and no
    // byte reads as exactly 0.
    EXPECT_NEAR(ByteAngleDegrees(128), 0.7f, 0.01f);
    // With several step flags set the smaller step wins here, and with none set the step is 1.
    EXPECT_EQ(ByteAngleStep(BYTE_ANGLE_STEP_1 | BYTE_ANGLE_STEP_8), 1u);
    EXPECT_EQ(ByteAngleStep(BYTE_ANGLE_STEP_4), 4u);
    EXPECT_EQ(ByteAngleStep(0), 1u);
}

// A byte-angle channel of F frames whose sample i reads as about 10 i - 150 degrees.
class ByteAngleTest : public DeltaStreamTest
{
protected:
    AnimChannel *Heading(uint16_t frames, uint8_t step, bool loop, uint8_t skip = 2)
    {
        ByteAngleDesc d;
        d.FrameCount = frames;
        d.Step = step;
        d.Loop = loop;
        d.Skip = skip;
        // One sample is made for each step that fits in the frames: 11 frames at step 1 need 11
        // samples, 9 frames at step 2 need 5.
        for (int i = 0; i <= (frames - 1) / step; i++)
            d.Degrees.push_back(10.0f * i - 150.0f);
        AnimImageWriter w;
        return Load(&w, w.AddByteAngleChannel(d));
    }
    float Angle(AnimChannel *c, float t)
    {
        float out = 0;
        AnimPose pose = MakeFloats(&out, 1);
        c->EvaluateRange(0, t, &pose);
        return out;
    }
};

TEST_F(ByteAngleTest, ALoopingChannelWrapsTimesIntoItsFrames)
{
    AnimChannel *c = Heading(11, 1, true);
    ASSERT_NE(c, nullptr);
    // Eleven frames wrap with a period of 10, the distance from the first to the last: 13 becomes
    // 3 and -1 becomes 9.
    EXPECT_EQ(Angle(c, 13), Angle(c, 3));
    EXPECT_EQ(Angle(c, -1), Angle(c, 9));
    EXPECT_NEAR(Angle(c, 2.5f), -125.0f, 1.0f);
    EXPECT_EQ(c->GetHeadingData(), mImage->DataAt(mHandle));
    EXPECT_EQ(mClip->GetHeadingData(), mImage->DataAt(mHandle)); // through the group
}

TEST_F(ByteAngleTest, EndsHoldTheirSampleAndOneFrameLoopsToSampleZero)
{
    AnimChannel *c = Heading(9, 2, false, 5);
    ASSERT_NE(c, nullptr);
    // Samples at frames 0, 2, 4, 6, 8.
    EXPECT_NEAR(Angle(c, 3), -135.0f, 1.0f);
    EXPECT_EQ(Angle(c, 8), Angle(c, 100)); // no sample past the last is read
    EXPECT_EQ(Angle(c, -4), Angle(c, 0));
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_EQ(length, 9.0f);

    // With one frame the loop's period, frames - 1, would be 0, so there is nothing to wrap by and
    // every time must give sample 0.
    AnimChannel *one = Heading(1, 1, true);
    ASSERT_NE(one, nullptr);
    EXPECT_NEAR(Angle(one, 5.5f), -150.0f, 1.0f);
    EXPECT_NEAR(Angle(one, -3.0f), -150.0f, 1.0f);
}

} // namespace
