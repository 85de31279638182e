// Delta-block channels: dequantisation, the walk through a block's rows forward
// and backward, key frame tables, constants, masks.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/BlockDeltaChannel.h"
#include "gfxlib/animation/BlockKeys.h"

#include <cmath>

using namespace ZJGL;

namespace
{

class BlockDeltaTest : public ClipTest
{
protected:
    // The loaded channel's data and its blocks.
    const BlockDeltaData *Data() const { return (const BlockDeltaData *)mImage->DataAt(mHandle); }
    uint8_t *Blocks(uint32_t recordBytes) const
    {
        return mImage->DataAt(mHandle) + sizeof(BlockDeltaData) + Data()->OutputCount * recordBytes;
    }
    BlockLayout Layout(uint32_t width) const
    {
        const uint32_t c = Data()->OutputCount * width;
        return BlockLayout{Data()->KeyCount, Data()->Shift, 2 * c, c};
    }
};

// One output (pose float 0) whose keys are 0, 10, 20, ... 
BlockDeltaDesc Ramp(int keys, uint8_t shift)
{
    BlockDeltaDesc d;
    d.Outputs = {0};
    d.Shift = shift;
    for (int k = 0; k < keys; k++)
        d.Keys.push_back({10.0f * k});
    return d;
}

float At(AnimChannel *channel, float t, const BoneMask *mask = nullptr)
{
    float out[2] = {-1, -1};
    AnimPose pose = MakeFloats(out, 2);
    EXPECT_TRUE(channel->Evaluate(t, &pose, mask));
    return out[0];
}

TEST_F(BlockDeltaTest, KeysDecodeToTheirValuesAndBlendBetween)
{
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(Ramp(11, 2), false));
    ASSERT_NE(c, nullptr);
    for (int k = 0; k <= 10; k++)
        EXPECT_NEAR(At(c, (float)k), 10.0f * k, 0.2f) << k;
    for (float t : {9.5f, 3.25f, 0.5f, 7.75f, 20.0f, -3.0f})
        EXPECT_NEAR(At(c, t), t < 0 ? 0.0f : t > 10 ? 100.0f : 10.0f * t, 0.3f) << t;
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_EQ(length, 11.0f);
}

TEST(BlockDeltaRecord, DequantisesFullValuesAndDifferencesOverTheRange)
{
    // B = 0, R = 2, a = 0, b = 65535: differences from -2 to +2 in steps of 4 / 255.
    const float range = 2.0f;
    const float offset = range * (2.0f * 0 / 65535.0f) - range;
    const float scale = range * 2.0f * 65535 / 65535.0f / 255.0f;
    EXPECT_FLOAT_EQ(offset, -2.0f);
    EXPECT_FLOAT_EQ(255 * scale + offset, 2.0f);
    EXPECT_FLOAT_EQ(scale, 4.0f / 255.0f);
    EXPECT_FLOAT_EQ(65535 * (range / 65535.0f), 2.0f);
}

TEST_F(BlockDeltaTest, AChannelDecodesItsRecordsAsWritten)
{
    // The record of the edge case written byte for byte: full key 65535 (2.0),
    // then rows of q8 255 (+2) and 0 (-2).
    ByteWriter d;
    d.WriteU16(ANIM_BLOCK_DELTA);
    d.WriteU16(0);
    d.WriteU32(0);
    d.WriteU32(0);
    d.WriteU16(3);
    d.WriteU16(1);
    d.WriteU8(2);
    d.WriteU8(0);
    d.WriteU16(0);
    d.WriteF32(0.0f);
    d.WriteF32(2.0f);
    d.WriteU16(0);
    d.WriteU16(65535);
    d.WriteU16(65535);
    d.WriteU8(255);
    d.WriteU8(0);
    d.WriteU8(0);
    AnimImageWriter w;
    const int at = w.AddBytes(d.Data(), d.Size());
    const uint16_t output = 0;
    w.AddDataPointer(at + 4, w.AddBytes(&output, 2));
    AnimChannel *c = Load(&w, at);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(At(c, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(c, 1), 4.0f);
    EXPECT_FLOAT_EQ(At(c, 2), 2.0f);
}

TEST_F(BlockDeltaTest, TheWalkAddsAndTakesAwayTheRowsBetweenKeysOfABlock)
{
    // s = 2: keys 0-3 in block 0, 4-7 in block 1; steps of 10 to 40.
    BlockDeltaDesc d;
    d.Outputs = {0};
    d.Shift = 2;
    const float values[] = {0, 10, 30, 60, 100, 110, 130, 160};
    for (float v : values)
        d.Keys.push_back({v});
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(d, false));
    ASSERT_NE(c, nullptr);
    const BlockLayout layout = Layout(1);
    uint8_t *blocks = Blocks(sizeof(BlockDeltaRecord));

    EXPECT_NEAR(At(c, 1), 10.0f, 0.5f);
    // From key 1 to 3 only rows 2 and 3 are added: spoiling row 1 changes nothing.
    blocks[layout.RowOffset(1)] ^= 0x40;
    EXPECT_NEAR(At(c, 3), 60.0f, 0.5f);
    // From 3 back to 2, row 3 is taken away: a spoilt row 3 shows.
    blocks[layout.RowOffset(3)] ^= 0x40;
    EXPECT_GT(std::fabs(At(c, 2) - 30.0f), 3.0f);
    // From 3 to 4 the next block's full key is decoded: block 0's rows do not matter.
    At(c, 3);
    EXPECT_NEAR(At(c, 4), 100.0f, 0.5f);
}

TEST_F(BlockDeltaTest, KeyFramesPlaceTheKeysAndSetTheLength)
{
    BlockDeltaDesc d = Ramp(3, 2);
    d.KeyFrames = {10, 30};
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(d, false));
    ASSERT_NE(c, nullptr);
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_EQ(length, 31.0f);
    EXPECT_NEAR(At(c, 20), 15.0f, 0.2f); // keys 1 and 2 at u = 0.5
    EXPECT_NEAR(At(c, 5), 5.0f, 0.2f);   // key 0 toward key 1 at u = 0.5
    EXPECT_NEAR(At(c, 40), 20.0f, 0.2f); // key 2 exactly
    EXPECT_NEAR(At(c, 10), 10.0f, 0.2f);
    EXPECT_NEAR(At(c, 0), 0.0f, 0.2f);
}

TEST_F(BlockDeltaTest, VectorOutputsAndConstantsWriteThreeFloatsEach)
{
    BlockDeltaDesc d;
    d.Outputs = {8, 20}; // translations of bones 0 and 1
    d.Shift = 1;
    for (int k = 0; k < 5; k++)
        d.Keys.push_back({(float)k, 2.0f * k, -1.0f * k, 0.5f, 0.25f * k, 3.0f});
    d.ConstantOutputs = {32};
    d.ConstantValues = {7.0f, 8.0f, 9.0f};
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(d, true));
    ASSERT_NE(c, nullptr);
    TestPose pose(3);
    ASSERT_TRUE(c->Evaluate(2.5f, &pose.Pose, nullptr));
    EXPECT_NEAR(pose.Translation(0)[0], 2.5f, 0.01f);
    EXPECT_NEAR(pose.Translation(0)[1], 5.0f, 0.01f);
    EXPECT_NEAR(pose.Translation(0)[2], -2.5f, 0.01f);
    EXPECT_NEAR(pose.Translation(1)[1], 0.625f, 0.01f);
    EXPECT_NEAR(pose.Translation(1)[2], 3.0f, 0.01f);
    EXPECT_EQ(pose.Translation(2)[0], 7.0f);
    EXPECT_EQ(pose.Translation(2)[2], 9.0f);

    // Masked: only bone 1 (and no constant of bone 2).
    TestPose masked(3);
    BoneMask mask = {};
    mask.Set(1);
    ASSERT_TRUE(c->Evaluate(4.0f, &masked.Pose, &mask));
    EXPECT_EQ(masked.Translation(0)[0], -99.0f);
    EXPECT_EQ(masked.Translation(2)[0], -99.0f);
    EXPECT_NEAR(masked.Translation(1)[1], 1.0f, 0.01f);

    AffectedBones bones;
    ASSERT_TRUE(c->GetAffectedBones(&bones));
    EXPECT_EQ(bones.Count, 2); // constants are not counted
    EXPECT_EQ(bones.Lowest, 0);
    EXPECT_EQ(bones.Highest, 1);
}

TEST_F(BlockDeltaTest, AnUnmaskedEvaluationAfterAMaskedOneDecodesAgainFromTheFullKey)
{
    BlockDeltaDesc d;
    d.Outputs = {0, 12}; // bones 0 and 1
    d.Shift = 2;
    for (int k = 0; k < 4; k++)
        d.Keys.push_back({10.0f * k, 100.0f + 10.0f * k});
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(d, false));
    ASSERT_NE(c, nullptr);
    TestPose pose(2);
    ASSERT_TRUE(c->Evaluate(0, &pose.Pose, nullptr));
    BoneMask mask = {};
    mask.Set(0);
    ASSERT_TRUE(c->Evaluate(2, &pose.Pose, &mask)); // bone 1's values go stale at key 0
    ASSERT_TRUE(c->Evaluate(3, &pose.Pose, nullptr));
    EXPECT_NEAR(pose.Entries[0].Scale[0], 30.0f, 0.3f);
    EXPECT_NEAR(pose.Entries[1].Scale[0], 130.0f, 0.3f);
}

TEST_F(BlockDeltaTest, ABackwardStepCanDecodeFromTheFullKeyInstead)
{
    AnimImageWriter w;
    AnimChannel *c = Load(&w, w.AddBlockDeltaChannel(Ramp(4, 2), false));
    ASSERT_NE(c, nullptr);
    gAnimBlockStepBack = 0;
    At(c, 3);
    Blocks(sizeof(BlockDeltaRecord))[Layout(1).RowOffset(3)] ^= 0x40; // not used on the way back
    EXPECT_NEAR(At(c, 2), 20.0f, 0.2f);
    gAnimBlockStepBack = 1;
}

TEST_F(BlockDeltaTest, BlocksThatRunPastTheImageAreRefused)
{
    AnimImageWriter w;
    const int channel = w.AddBlockDeltaChannel(Ramp(4, 2), false);
    w.Data().PatchU16((size_t)channel + 12, 60000); // key count
    AddGroupClip(&w, {channel});
    LoadedImage image(w.Build());
    EXPECT_FALSE(AnimationBank::IsClipAccepted(image.Bank(), 0));
}

} // namespace
