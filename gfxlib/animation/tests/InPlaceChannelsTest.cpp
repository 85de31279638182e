// In-place channels: objects built inside the data, 16-bit truncated floats,
// scaled short vectors, a nested part following its parent's key, and keyed
// poses blended with a smooth step.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/InPlaceChannels.h"

using namespace ZJGL;

namespace
{

using InPlaceTest = AnimTest;

TEST(Float16, KeepsTheFloatsTopBitsBelowTwo)
{
    // Below the sign come bits 29 to 15 of the float: 1.0f is 0x3F800000, and shifted right by 15
    // that is 0x7F00. Bit 30 is left out, which is clear for magnitudes below 2, so larger values
    // cannot be held.
    const struct
    {
        uint16_t Bits;
        float Value;
    } cases[] = {{0x7F00, 1.0f}, {0xFF00, -1.0f}, {0x7E00, 0.5f}, {0x0000, 0.0f}, {0x7F80, 1.5f}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(Float16ToFloat(c.Bits), c.Value) << c.Bits;
        EXPECT_EQ(FloatToFloat16(c.Value), c.Bits) << c.Value;
    }
    EXPECT_EQ(FloatToFloat16(5.0f), 0x7FFF); // beyond the range: the largest magnitude
    // Eight mantissa bits remain. Cutting off the rest loses less than 1 / 512 for a value between
    // 0.5 and 1, which is within the tolerance.
    EXPECT_NEAR(Float16ToFloat(FloatToFloat16(0.7071068f)), 0.7071068f, 0.003f);
}

// Key k is (k - 1, 2k, 100k). Each axis has its own scale, so a scale applied to the wrong axis
// would show. Empty frames put key k at frame k.
InPlaceShortDesc Translations(const std::vector<uint16_t> &frames, int keys)
{
    InPlaceShortDesc d;
    d.Outputs = {8}; // bone 0's translation
    d.Scales = {{0.001f, 0.01f, 1.0f}};
    for (int k = 0; k < keys; k++)
        d.Keys.push_back({{{-1.0f + k, 2.0f * k, 100.0f * k}}});
    d.KeyFrames = frames;
    return d;
}

TEST_F(InPlaceTest, AShortChannelScalesItsValuesAndIsItsOwnObject)
{
    AnimImageWriter w;
    InPlaceShortDesc d = Translations({}, 3);
    d.ConstantOutputs = {20};
    d.ConstantValues = {{4.0f, 5.0f, 6.0f}};
    d.Rate = 10;
    const int channel = w.AddInPlaceShortChannel(d);
    w.AddBank("Test", {{"short", channel}});
    LoadedImage image(w.Build());
    AnimChannel *c = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(c, nullptr);
    // The object sits directly in front of its data inside the image, so the pointer belongs to
    // the image and not to the pool.
    EXPECT_EQ((uint8_t *)c, image.DataAt(channel) - IN_PLACE_OBJECT_BYTES);
    EXPECT_EQ(c->Type, ANIM_INPLACE_SHORT);
    TestPose pose(2);
    ASSERT_TRUE(c->Evaluate(0, &pose.Pose, nullptr));
    EXPECT_FLOAT_EQ(pose.Translation(0)[0], -1.0f); // -1000 x 0.001
    ASSERT_TRUE(c->Evaluate(1.5f, &pose.Pose, nullptr));
    // Time 1.5 is halfway between key 1, (0, 2, 100), and key 2, (1, 4, 200).
    EXPECT_NEAR(pose.Translation(0)[0], 0.5f, 1e-6f);
    EXPECT_NEAR(pose.Translation(0)[1], 3.0f, 1e-5f);
    EXPECT_NEAR(pose.Translation(0)[2], 150.0f, 1e-4f);
    EXPECT_EQ(pose.Translation(1)[1], 5.0f);

    // Times are now multiplied by the rate: three frames last 0.3 seconds, and 0.2 seconds is
    // frame 2, where x is 1.
    c->SetRateEnabled(true); // seconds at 10 frames a second
    float length = 0;
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_FLOAT_EQ(length, 0.3f);
    ASSERT_TRUE(c->Evaluate(0.2f, &pose.Pose, nullptr));
    EXPECT_NEAR(pose.Translation(0)[0], 1.0f, 1e-6f);

    // Destroying an in-place channel leaves it as it is; the clip gives it again.
    const std::vector<uint8_t> before(image.DataAt(channel) - IN_PLACE_OBJECT_BYTES, image.DataAt(channel) + 24);
    // The pool's use must stay the same through both calls: destroying gives nothing back, and
    // getting the clip again takes nothing.
    const uint32_t used = Pool()->UsedBytes();
    DestroyAnimChannel(c);
    EXPECT_EQ(std::vector<uint8_t>(image.DataAt(channel) - IN_PLACE_OBJECT_BYTES, image.DataAt(channel) + 24),
              before);
    EXPECT_EQ(AnimationBank::GetClipChannel(image.Bank(), 0), c);
    EXPECT_EQ(Pool()->UsedBytes(), used);
}

TEST_F(InPlaceTest, ANestedPartFollowsItsParentsKeyAndFraction)
{
    AnimImageWriter w;
    // The nested part's own key frames would place its keys elsewhere; it is
    // evaluated with the parent's key and fraction.
    const int nested = w.AddInPlaceShortChannel(Translations({50, 60}, 3));
    InPlaceVectorDesc v;
    v.Bones = {1};
    v.Keys = {{{{0, 0, 0, 1}}}, {{{0, 0, 1, 0}}}, {{{0, 1, 0, 0}}}};
    // The rotation keys are at frames 0, 10 and 20, so time 15 is key 1 at a fraction of 0.5. With
    // its own frames, 50 and 60, the nested part would be at 0.3 from key 0 and give z = 30
    // instead of 150.
    v.KeyFrames = {10, 20};
    v.ConstantBones = {0};
    v.ConstantRotations = {{{0.5f, 0.5f, 0.5f, 0.5f}}};
    v.Nested = nested;
    const int channel = w.AddInPlaceVectorChannel(v);
    w.AddBank("Test", {{"vector", channel}});
    LoadedImage image(w.Build());
    AnimChannel *c = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(c, nullptr);
    TestPose pose(2);
    ASSERT_TRUE(c->Evaluate(15, &pose.Pose, nullptr)); // key 1 toward key 2 at 0.5
    // The components are averaged without normalising, so halfway between (0, 0, 1, 0) and (0, 1,
    // 0, 0) is (0, 0.5, 0.5, 0).
    EXPECT_QUAT_NEAR(pose.Rotation(1), 0, 0.5f, 0.5f, 0, 1e-6f);
    EXPECT_QUAT_NEAR(pose.Rotation(0), 0.5f, 0.5f, 0.5f, 0.5f, 0);
    EXPECT_NEAR(pose.Translation(0)[0], 0.5f, 1e-6f);   // nested key 1 toward 2 at 0.5
    EXPECT_NEAR(pose.Translation(0)[2], 150.0f, 1e-4f);
    // Past the last key both parts hold it exactly, with no fraction left over.
    ASSERT_TRUE(c->Evaluate(40, &pose.Pose, nullptr));
    EXPECT_QUAT_NEAR(pose.Rotation(1), 0, 1, 0, 0, 0);
    EXPECT_NEAR(pose.Translation(0)[2], 200.0f, 1e-4f);

    // A mask limits the rotations and the nested translations alike.
    TestPose masked(2);
    BoneMask mask = {};
    mask.Set(1);
    ASSERT_TRUE(c->Evaluate(15, &masked.Pose, &mask));
    // The nested part writes bone 0, which the mask leaves out, so the pose keeps its fill value
    // of -99.
    EXPECT_EQ(masked.Translation(0)[0], -99.0f);
    EXPECT_EQ(masked.Rotation(0)[0], -99.0f);
    EXPECT_QUAT_NEAR(masked.Rotation(1), 0, 0.5f, 0.5f, 0, 1e-6f);

    AffectedBones bones;
    ASSERT_TRUE(c->GetAffectedBones(&bones));
    EXPECT_EQ(bones.Count, 2); // bone 1 (and constant bone 0), bone 0 again from the nested part

    // Destroying it leaves the object and its state where they are.
    const uint8_t *room = image.DataAt(channel) - IN_PLACE_OBJECT_BYTES;
    const std::vector<uint8_t> before(room, room + 2 * IN_PLACE_OBJECT_BYTES);
    DestroyAnimChannel(c);
    EXPECT_EQ(std::vector<uint8_t>(room, room + 2 * IN_PLACE_OBJECT_BYTES), before);
    float length = 0;
    // The object was not torn down, so the pointer can still be used after DestroyAnimChannel. The
    // length is the last key's frame plus one.
    ASSERT_TRUE(c->GetLength(&length));
    EXPECT_EQ(length, 21.0f);
}

TEST_F(InPlaceTest, KeyedPosesBlendWithASmoothStep)
{
    AnimImageWriter w;
    PoseSetDesc set;
    set.RotationOutputs = {4};
    set.VectorOutputs = {8};
    // A pose is one row of floats: four for the rotation output, then three for the vector output.
    set.Poses = {{0, 0, 0, 1, 0, 0, 0}, {0, 0, 0.70710678f, 0.70710678f, 10, 20, 30}};
    // The empty set at index 0 makes the channel's set index matter: using the first set would
    // find no poses.
    w.AddPoseTable("Poses", {PoseSetDesc{}, set});
    KeyedPoseDesc k;
    // Unlike in the other keyed channels, the first key's frame is listed too, and each key names
    // a pose by its index in the set.
    k.KeyFrames = {0, 10};
    k.Poses = {0, 1};
    k.PoseSet = 1;
    const int channel = w.AddKeyedPoseChannel(k);
    w.AddBank("Test", {{"posed", channel}});
    LoadedImage image(w.Build());
    const PoseTable *table = image.First<const PoseTable>(POSE_TABLE_SYMBOL_TYPE);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(CheckPoseTable(table, image.Loader));
    AnimChannel *c = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((uint8_t *)c, image.DataAt(channel) - KEYED_POSE_OBJECT_BYTES);
    // The curve is 3u² - 2u³: for u = 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(KeyedPoseSmoothStep(0.25f), 0.15625f);
    const struct
    {
        // S is the smoothed fraction between the two poses. Time 2.5 gives u = 0.25 and so y = 20
        // x 0.15625 = 3.125. Times outside the keys hold the first or last pose.
        float Time;
        float S;
    } cases[] = {{5, 0.5f}, {2.5f, 0.15625f}, {0, 0}, {-4, 0}, {10, 1}, {30, 1}};
    for (const auto &k2 : cases)
    {
        TestPose pose(1);
        ASSERT_TRUE(c->EvaluateKeyedPose(k2.Time, table, &pose.Pose));
        EXPECT_NEAR(pose.Translation(0)[1], 20.0f * k2.S, 1e-4f) << k2.Time;
        EXPECT_EQ(pose.Translation(0)[0] == 10.0f, k2.S == 1.0f) << k2.Time;
    }
    float length;
    EXPECT_FALSE(c->GetLength(&length));
    TestPose pose(1);
    // The poses live in a table outside the channel, so it answers false without one, and the
    // plain Evaluate, which is given no table, does the same.
    EXPECT_FALSE(c->EvaluateKeyedPose(5, nullptr, &pose.Pose));
    EXPECT_FALSE(c->Evaluate(5, &pose.Pose, nullptr));
}

TEST_F(InPlaceTest, AKeyedPoseNamingAPoseTheSetLacksAnswersFalse)
{
    AnimImageWriter w;
    PoseSetDesc set;
    set.VectorOutputs = {8};
    set.Poses = {{1, 2, 3}};
    w.AddPoseTable("Poses", {set});
    KeyedPoseDesc k;
    k.KeyFrames = {0, 10};
    k.Poses = {0, 3};
    w.AddBank("Test", {{"posed", w.AddKeyedPoseChannel(k)}});
    LoadedImage image(w.Build());
    const PoseTable *table = image.First<const PoseTable>(POSE_TABLE_SYMBOL_TYPE);
    AnimChannel *c = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(c, nullptr);
    TestPose pose(1);
    // At the first key just pose 0 is needed, so the bad index in the second key goes unnoticed.
    // At time 5 the blend needs pose 3, and the set has one pose.
    EXPECT_TRUE(c->EvaluateKeyedPose(0, table, &pose.Pose));
    EXPECT_FALSE(c->EvaluateKeyedPose(5, table, &pose.Pose));
}

TEST_F(InPlaceTest, AnInPlaceObjectWhoseRoomHoldsOtherDataIsRefusedWithThatData)
{
    // A short channel written right after a group: the room of its object is
    // the group's own data.
    AnimImageWriter w;
    const int group = w.AddGroup({}, 1);
    ByteWriter d;
    d.WriteU16(ANIM_INPLACE_SHORT);
    d.WriteFill(0, 22);
    const int channel = w.AddBytes(d.Data(), d.Size());
    // The channel starts fewer bytes after the group than an object takes, so an object built in
    // front of it would overwrite the group.
    ASSERT_LT(channel - group, (int)IN_PLACE_OBJECT_BYTES);
    const int clean = w.AddInPlaceShortChannel(Translations({}, 2));
    w.AddBank("Test", {{"a", group}, {"b", channel}, {"c", clean}});
    LoadedImage image(w.Build());
    // Both sides of the overlap are refused, the group as well as the channel, while the third
    // clip, which has room of its own, still loads.
    EXPECT_EQ(AnimationBank::GetClipChannel(image.Bank(), 0), nullptr);
    EXPECT_EQ(AnimationBank::GetClipChannel(image.Bank(), 1), nullptr);
    EXPECT_NE(AnimationBank::GetClipChannel(image.Bank(), 2), nullptr);
    // Nothing was built in the refused room: the group's bytes are as written.
    EXPECT_EQ(((const AnimChannelData *)image.DataAt(group))->Type, ANIM_GROUP);
}

TEST_F(InPlaceTest, GroupsCountABoneTheirChildrenShareOnce)
{
    AnimImageWriter w;
    const int a = w.AddInPlaceShortChannel(Translations({}, 2));
    const int b = w.AddInPlaceShortChannel(Translations({}, 2));
    AddGroupClip(&w, {a, b});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    AffectedBones bones;
    ASSERT_TRUE(clip->GetAffectedBones(&bones));
    // Both children move bone 0. The group counts bones from the joined mask, so the answer is 1,
    // whereas a nested part's bones are added to its parent's count.
    EXPECT_EQ(bones.Count, 1);
    EXPECT_TRUE(bones.Mask.Test(0));
    DestroyAnimChannel(clip);
}

} // namespace
