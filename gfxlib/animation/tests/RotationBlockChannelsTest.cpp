// Compressed rotation channels: the full-key codings, w rebuilt from x, y, z,
// smooth rotations through blocks forward and back, the axis-angle form.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/PoseBlend.h"
#include "gfxlib/animation/RotationBlockChannels.h"

#include <cmath>

using namespace ZJGL;

namespace
{

const float kHalfRoot2 = 0.70710678f;

class RotationBlockTest : public ClipTest
{
protected:
    // This overload hides the base class's Load, so the call inside has to name ClipTest to reach
    // it.
    AnimChannel *Load(const RotationBlockDesc &desc)
    {
        AnimImageWriter w;
        return ClipTest::Load(&w, w.AddRotationBlockChannel(desc));
    }
};

// Bones 1 and 2 turning about z and about x by frame-dependent angles.
std::array<float, 4> Turn(int axis, float angle)
{
    // A turn by an angle about one axis has w = cos(angle / 2) and sin(angle / 2) in that axis's
    // place. The axis must be 0, 1 or 2, since 3 would overwrite w.
    std::array<float, 4> q = {0, 0, 0, std::cos(angle / 2)};
    q[(size_t)axis] = std::sin(angle / 2);
    return q;
}

// At key k bone 1 is turned by 0.1 * k about z and bone 2 by -0.05 * k about x. Both angles are
// linear in the key, so the expected rotation at a fractional time comes from the same formula.
RotationBlockDesc Turning(uint16_t type, int keys)
{
    RotationBlockDesc d;
    d.Type = type;
    d.Bones = {1, 2};
    d.Shift = 2;
    for (int k = 0; k < keys; k++)
        d.Keys.push_back({Turn(2, 0.1f * k), Turn(0, -0.05f * k)});
    return d;
}

// The sign of the dot product with the expected quaternion picks the hemisphere, then each
// component has to match within eps.
void ExpectTurn(const float *q, int axis, float angle, float eps)
{
    const std::array<float, 4> e = Turn(axis, angle);
    // q and -q are one rotation.
    const float sign = q[0] * e[0] + q[1] * e[1] + q[2] * e[2] + q[3] * e[3] < 0 ? -1.0f : 1.0f;
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(sign * q[k], e[(size_t)k], eps) << "component " << k;
}

TEST(RotationKeys, FullKeysDecodeAsCoded)
{
    float q[4];
    // Codes in the middle of the 16-bit range decode to nearly 0, so x, y and z leave a w of
    // length 1. This key gives it the negative sign.
    DecodeQuat3Key(32767, 32767, 32767, q);
    EXPECT_QUAT_NEAR(q, 0, 0, 0, -1, 0.00004f);
    // The w expected here is 3840 on a scale of 0 to 4095, which is 0xF00. Its set bits can only
    // come from the first word, as the other two are zero.
    DecodeQuat4Key(0xFFFF, 0x0000, 0x0000, q);
    EXPECT_QUAT_NEAR(q, 1, -1, -1, 3840 * 2.0f / 4095.0f - 1.0f, 1e-6f);
    EXPECT_NEAR(q[3], 0.8755f, 0.0001f);
    // x^2 + y^2 + z^2 = 1.21: scaled down by 1.1, w = 0.
    RebuildQuaternion(0.66f, 0.88f, 0.0f, false, q);
    EXPECT_QUAT_NEAR(q, 0.6f, 0.8f, 0, 0, 1e-6f);
    // w is the square root of 1 - 0.36, which is 0.8, and the flag makes it negative.
    RebuildQuaternion(0.6f, 0.0f, 0.0f, true, q);
    EXPECT_QUAT_NEAR(q, 0.6f, 0, 0, -0.8f, 1e-6f);
}

TEST_F(RotationBlockTest, EachTypeReproducesSmoothRotationsForwardAndBack)
{
    for (uint16_t type : {ANIM_QUAT3, ANIM_QUAT4})
    {
        AnimChannel *c = Load(Turning(type, 11));
        ASSERT_NE(c, nullptr);
        // The type that rebuilds w is held to a tighter tolerance than the one that stores all
        // four components.
        const float eps = type == ANIM_QUAT3 ? 0.004f : 0.01f;
        // One channel serves all the times, so their order matters. They go key by key, skip ahead
        // from 5.5 to 9, go back from 10 to 7, 6 and 2.25, and end past the last key.
        const float times[] = {0, 1, 2, 3, 4, 5.5f, 9, 10, 7, 6, 2.25f, 12};
        for (float t : times)
        {
            TestPose pose(3);
            ASSERT_TRUE(c->Evaluate(t, &pose.Pose, nullptr));
            // Eleven keys end at time 10, so time 12 has to give the rotation of key 10, a turn of
            // 1.0 for bone 1.
            const float f = t > 10 ? 10 : t;
            ExpectTurn(pose.Rotation(1), 2, 0.1f * f, eps);
            ExpectTurn(pose.Rotation(2), 0, -0.05f * f, eps);
            // Bone 0 is not among the channel's bones and must stay untouched.
            EXPECT_EQ(pose.Rotation(0)[0], -99.0f) << type;
        }
        float length = 0;
        ASSERT_TRUE(c->GetLength(&length));
        EXPECT_EQ(length, 11.0f);
    }
}

TEST_F(RotationBlockTest, ConstantBonesAreWrittenEveryEvaluationWithinTheMask)
{
    for (uint16_t type : {ANIM_QUAT3, ANIM_QUAT4})
    {
        RotationBlockDesc d = Turning(type, 4);
        // Bone 0 gets one fixed rotation, a turn of 1.0 about y, beside the two animated bones.
        d.ConstantBones = {0};
        d.ConstantRotations = {Turn(1, 1.0f)};
        AnimChannel *c = Load(d);
        ASSERT_NE(c, nullptr);
        TestPose pose(3);
        ASSERT_TRUE(c->Evaluate(1, &pose.Pose, nullptr));
        ExpectTurn(pose.Rotation(0), 1, 1.0f, 0.01f);
        TestPose masked(3);
        BoneMask mask = {};
        // Only bone 2 is selected, so neither the constant bone 0 nor the animated bone 1 may be
        // written. At time 2 bone 2 is turned by -0.05 * 2 = -0.1.
        mask.Set(2);
        ASSERT_TRUE(c->Evaluate(2, &masked.Pose, &mask));
        EXPECT_EQ(masked.Rotation(0)[3], -99.0f);
        EXPECT_EQ(masked.Rotation(1)[3], -99.0f);
        ExpectTurn(masked.Rotation(2), 0, -0.1f, 0.01f);
        // After the masked evaluation every bone is right again.
        ASSERT_TRUE(c->Evaluate(3, &pose.Pose, nullptr));
        ExpectTurn(pose.Rotation(1), 2, 0.3f, 0.01f);
        // The count covers the animated bones 1 and 2. The constant bone 0 is not reported, which
        // is why the lowest is 1.
        AffectedBones bones;
        ASSERT_TRUE(c->GetAffectedBones(&bones));
        EXPECT_EQ(bones.Count, 2);
        EXPECT_EQ(bones.Lowest, 1);
    }
}

TEST_F(RotationBlockTest, AnAxisAngleStepBackEqualsTheForwardWalk)
{
    RotationBlockDesc d;
    d.Type = ANIM_AXIS_ANGLE;
    d.Bones = {0, 1};
    d.Shift = 2;
    // The first number is the free axis, and the other two are the fixed angles of the remaining
    // axes in order. Bone 0 turns about y with x = 0.3 and z = -0.2, bone 1 about z with x = 0 and
    // y = 0.5.
    d.AxisBones = {{1, 0.3f, -0.2f}, {2, 0.0f, 0.5f}};
    // A key of this type is one angle per bone, held in the first element. The other three stay
    // zero.
    for (int k = 0; k < 8; k++)
        d.Keys.push_back({std::array<float, 4>{0.15f * k}, std::array<float, 4>{-0.1f * k}});
    AnimChannel *c = Load(d);
    ASSERT_NE(c, nullptr);
    TestPose back(2), forward(2);
    // Going through times 0 to 3 in order leaves the channel past key 2, so the next call has to
    // step back.
    for (float t : {0.0f, 1.0f, 2.0f, 3.0f})
        ASSERT_TRUE(c->Evaluate(t, &back.Pose, nullptr));
    ASSERT_TRUE(c->Evaluate(2.0f, &back.Pose, nullptr)); // one key back
    // This channel has not been evaluated yet, so it reaches key 2 from the start. The results are
    // compared exactly, because a step back may not leave a rounding difference behind.
    AnimChannel *fresh = Fresh();
    ASSERT_TRUE(fresh->Evaluate(2.0f, &forward.Pose, nullptr));
    for (int b = 0; b < 2; b++)
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(back.Rotation(b)[k], forward.Rotation(b)[k]);

    // The rotation is the Euler rotation with the free angle in its place:
    // bone 0 turns about y between x (0.3) and z (-0.2).
    float expected[4];
    // The middle angle is the free one at key 2, 0.15 * 2 = 0.3. That it equals the fixed x angle
    // is chance.
    EulerToQuaternion(0.3f, 0.3f, -0.2f, expected);
    const float *q = forward.Rotation(0);
    float sign = q[0] * expected[0] + q[1] * expected[1] + q[2] * expected[2] + q[3] * expected[3] < 0 ? -1.0f : 1.0f;
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(sign * q[k], expected[k], 0.02f) << k;
}

TEST_F(RotationBlockTest, AFreeAxisYWithNoFixedAnglesIsAPlainTurnAboutY)
{
    RotationBlockDesc d;
    d.Type = ANIM_AXIS_ANGLE;
    d.Bones = {0};
    d.Shift = 1;
    d.AxisBones = {{1, 0.0f, 0.0f}};
    // Both keys hold the same quarter turn, so time 0.5 blends two equal angles and the result is
    // sin 45 in y and cos 45 in w.
    d.Keys = {{std::array<float, 4>{3.14159265f / 2}}, {std::array<float, 4>{3.14159265f / 2}}};
    AnimChannel *c = Load(d);
    ASSERT_NE(c, nullptr);
    TestPose pose(1);
    ASSERT_TRUE(c->Evaluate(0.5f, &pose.Pose, nullptr));
    EXPECT_QUAT_NEAR(pose.Rotation(0), 0, kHalfRoot2, 0, kHalfRoot2, 0.01f);
}

TEST_F(RotationBlockTest, AFreeAxisBeyondZIsRefused)
{
    RotationBlockDesc d;
    d.Type = ANIM_AXIS_ANGLE;
    d.Bones = {0};
    // Axes are numbered 0 to 2 for x, y and z, so 3 is the first number that names none.
    d.AxisBones = {{3, 0.0f, 0.0f}};
    d.Keys = {{std::array<float, 4>{0.0f}}};
    AnimImageWriter w;
    // The clip is loaded here by hand because the test asks the bank whether it accepted the clip,
    // and needs no channel from it.
    AddGroupClip(&w, {w.AddRotationBlockChannel(d)});
    LoadedImage image(w.Build());
    EXPECT_FALSE(AnimationBank::IsClipAccepted(image.Bank(), 0));
    EXPECT_NE(Printed().find("no free axis"), std::string::npos);
}

} // namespace
