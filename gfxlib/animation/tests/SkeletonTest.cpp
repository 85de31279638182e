// Skeletons and poses: the bind pose, bone matrices through the parents,
// mirroring, and the blend of two poses.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/PoseBlend.h"

#include <cmath>

using namespace ZJGL;

namespace
{

const float kHalfRoot2 = 0.70710678f;

class SkeletonTest : public AnimTest
{
protected:
    // Builds an image holding one skeleton and hands out a pointer obtained from it. The image is
    // kept in mImage, so the next Load or the end of the test ends the life of that pointer. A
    // failed Check is recorded, but the skeleton is still returned.
    const Skeleton *Load(const std::vector<SkeletonBoneDesc> &bones, bool xFactors = false)
    {
        AnimImageWriter w;
        w.AddSkeleton("Figure", bones, xFactors);
        mImage.reset(new LoadedImage(w.Build()));
        const Skeleton *skeleton = mImage->Skeleton();
        EXPECT_TRUE(Skeleton::Check(skeleton, mImage->Loader));
        return skeleton;
    }
    std::unique_ptr<LoadedImage> mImage;
};

// Matrices here work on row vectors: rows 0 to 2 are the turned axes and row 3 is the translation.
void ExpectRow(const bMatrix4 &m, int row, float a, float b, float c, float d)
{
    EXPECT_NEAR(m(row, 0), a, 1e-6f) << "row " << row;
    EXPECT_NEAR(m(row, 1), b, 1e-6f) << "row " << row;
    EXPECT_NEAR(m(row, 2), c, 1e-6f) << "row " << row;
    EXPECT_NEAR(m(row, 3), d, 1e-6f) << "row " << row;
}

TEST_F(SkeletonTest, TheXFactorStretchesTheFirstColumnOfTheBoneMatrix)
{
    // The bone is a root at (1, 2, 3) with no rotation, so the factor is the only thing that can
    // change rows 0 to 2.
    SkeletonBoneDesc bone = RestBone(-1, 1, 2, 3, 0);
    bone.XFactor = 2.0f;
    const Skeleton *skeleton = Load({bone}, true);
    TestPose pose(1);
    Skeleton::GetBindPose(skeleton, &pose.Pose, nullptr);
    EXPECT_EQ(pose.Entries[0].XFactor, 2.0f);
    EXPECT_EQ(pose.Entries[0].Weight, 1.0f);
    bMatrix4 m;
    Skeleton::BuildMatrices(skeleton, &pose.Pose, &m, nullptr);
    // Only m(0, 0) shows the factor of 2. In row 3 the x stays 1, so the bone's own translation is
    // not stretched.
    ExpectRow(m, 0, 2, 0, 0, 0);
    ExpectRow(m, 1, 0, 1, 0, 0);
    ExpectRow(m, 2, 0, 0, 1, 0);
    ExpectRow(m, 3, 1, 2, 3, 1);
}

TEST_F(SkeletonTest, AChildFollowsItsParentsRotation)
{
    SkeletonBoneDesc root = RestBone(-1);
    root.Rotation[2] = kHalfRoot2; // a quarter turn about z
    root.Rotation[3] = kHalfRoot2;
    // The child sits one unit along its parent's x. The quarter turn about z carries (1, 0, 0) to
    // (0, 1, 0), the translation expected in row 3 below.
    const Skeleton *skeleton = Load({root, RestBone(0, 1, 0, 0)});
    TestPose pose(2);
    Skeleton::GetBindPose(skeleton, &pose.Pose, nullptr);
    EXPECT_EQ(pose.Entries[1].XFactor, 1.0f); // no x-factor table
    bMatrix4 m[2];
    Skeleton::BuildMatrices(skeleton, &pose.Pose, m, nullptr);
    ExpectRow(m[1], 3, 0, 1, 0, 1);
}

TEST_F(SkeletonTest, AParentNotBeforeTheBoneMakesItARoot)
{
    // Bone 1 names itself, bone 2 a later bone, bone 3 one past the skeleton.
    const Skeleton *skeleton =
        Load({RestBone(-1, 5, 0, 0), RestBone(1, 0, 1, 0), RestBone(3, 0, 2, 0), RestBone(4, 0, 3, 0)});
    TestPose pose(4);
    Skeleton::GetBindPose(skeleton, &pose.Pose, nullptr);
    bMatrix4 m[4];
    std::memset(m, 0xFF, sizeof(m)); // NaN everywhere a matrix would be read before it is built
    Skeleton::BuildMatrices(skeleton, &pose.Pose, m, nullptr);
    // Each of these bones has its own number as y and nothing in x. Had one been hung under bone
    // 0, which stands at x = 5, the 5 would show up here.
    for (int bone = 1; bone < 4; bone++)
        ExpectRow(m[bone], 3, 0, (float)bone, 0, 1);
}

TEST_F(SkeletonTest, MatricesGoThroughTheInstalledProduct)
{
    // A static can be used in the lambda without a capture. It keeps its value between runs of the
    // test, so it is set to zero separately.
    static int calls;
    calls = 0;
    SetBoneMatrixMultiply([](bMatrix4 *out, const bMatrix4 *local, const bMatrix4 *parent) {
        calls++;
        bMatrix4Multiply(out, *local, *parent);
    });
    // A chain: bone 1 hangs under bone 0 and bone 2 under bone 1.
    const Skeleton *skeleton = Load({RestBone(-1), RestBone(0), RestBone(1)});
    TestPose pose(3);
    Skeleton::GetBindPose(skeleton, &pose.Pose, nullptr);
    bMatrix4 m[3];
    BoneMask mask = {};
    mask.Set(0);
    mask.Set(2);
    Skeleton::BuildMatrices(skeleton, &pose.Pose, m, &mask);
    EXPECT_EQ(calls, 1); // bone 1 is masked out, bone 0 is a root
    // The product is set for the program and not for the fixture, so it is taken out again before
    // other tests build matrices.
    SetBoneMatrixMultiply(nullptr);
}

TEST_F(SkeletonTest, TheBindPoseFillsOnlySelectedBonesThePoseHolds)
{
    // The bones stand at x = 1, 2 and 3, so a value in the pose tells which bone it came from.
    const Skeleton *skeleton = Load({RestBone(-1, 1), RestBone(0, 2), RestBone(1, 3)});
    TestPose pose(2);
    BoneMask mask = {};
    mask.Set(1);
    Skeleton::GetBindPose(skeleton, &pose.Pose, &mask);
    EXPECT_EQ(pose.Translation(0)[0], -99.0f);
    EXPECT_EQ(pose.Translation(1)[0], 2.0f);
    // Bone 2 has no entry in the pose and has to be passed over. Bone 0, left out by the mask
    // before, is filled now.
    Skeleton::GetBindPose(skeleton, &pose.Pose, nullptr); // three bones into a pose of two
    EXPECT_EQ(pose.Translation(0)[0], 1.0f);
}

TEST(QuatNlerp, BlendsOnTheNearerHemisphereAndNormalises)
{
    const float identity[4] = {0, 0, 0, 1};
    const float negated[4] = {0, 0, 0, -1};
    const float quarterZ[4] = {0, 0, kHalfRoot2, kHalfRoot2};
    float out[4];
    // Both inputs are the same rotation with opposite signs. Averaged as they stand they give
    // zero, which cannot be normalised, so one has to be negated first.
    QuatNlerp(0.5f, identity, negated, out);
    EXPECT_QUAT_NEAR(out, 0, 0, 0, 1, 1e-7f);
    // The plain average is (0, 0, 0.35355, 0.85355) with length 0.92388. Dividing by it gives the
    // exact 45 degree turn, because at the middle this blend agrees with an even turn.
    QuatNlerp(0.5f, identity, quarterZ, out);
    EXPECT_QUAT_NEAR(out, 0, 0, 0.38268343f, 0.92387953f, 1e-6f);
    // Weight 0 has to return the first rotation.
    QuatNlerp(0.0f, quarterZ, identity, out);
    EXPECT_QUAT_NEAR(out, 0, 0, kHalfRoot2, kHalfRoot2, 1e-7f);
}

TEST_F(SkeletonTest, MirroringInPlaceReflectsThroughZAndTurnsTheRoot)
{
    const Skeleton *skeleton = Load({RestBone(-1, 0, 0, 0, 0)});
    for (bool keepRoot : {true, false})
    {
        TestPose pose(1);
        const float rotation[4] = {0.1f, 0.2f, 0.3f, 0.927f};
        std::memcpy(pose.Rotation(0), rotation, 16);
        pose.Translation(0)[0] = 1;
        pose.Translation(0)[1] = 2;
        pose.Translation(0)[2] = 3;
        // Source and destination are the same pose, so a component must not be overwritten while
        // another still needs its old value.
        Skeleton::MirrorPose(skeleton, &pose.Pose, &pose.Pose, keepRoot, nullptr);
        if (keepRoot)
        {
            // Reflection through z negates x and y of the quaternion and z of the translation.
            // These are sign changes only, so the tolerance is zero.
            EXPECT_QUAT_NEAR(pose.Rotation(0), -0.1f, -0.2f, 0.3f, 0.927f, 0);
            EXPECT_EQ(pose.Translation(0)[2], -3.0f);
        }
        else
        {
            // With the root not kept, a half turn about y follows the reflection. It takes (-0.1,
            // -0.2, 0.3, 0.927) to (0.3, 0.927, 0.1, 0.2) and the translation (1, 2, -3) to (-1,
            // 2, 3).
            EXPECT_QUAT_NEAR(pose.Rotation(0), 0.3f, 0.927f, 0.1f, 0.2f, 0);
            EXPECT_EQ(pose.Translation(0)[0], -1.0f);
            EXPECT_EQ(pose.Translation(0)[1], 2.0f);
            EXPECT_EQ(pose.Translation(0)[2], 3.0f);
        }
    }
}

TEST_F(SkeletonTest, MirroringExchangesPartnersAndTreatsAPartnerOutsideAsTheBoneItself)
{
    // Bones 1 and 2 are partners; bone 3 names bone 9, which does not exist.
    const Skeleton *skeleton =
        Load({RestBone(-1, 0, 0, 0, 0), RestBone(0, 0, 0, 0, 2), RestBone(0, 0, 0, 0, 1), RestBone(0, 0, 0, 0, 9)});
    TestPose source(4, 0.0f);
    // Scale, rotation x and translation z each carry the bone's number, so the checks can tell
    // whose values arrived where.
    for (int b = 0; b < 4; b++)
    {
        source.Entries[b].Scale[0] = (float)b;
        source.Rotation(b)[0] = 0.1f * b;
        source.Rotation(b)[3] = 1.0f;
        source.Translation(b)[2] = (float)b;
    }
    TestPose copy(4, 7.0f);
    Skeleton::MirrorPose(skeleton, &source.Pose, &copy.Pose, true, nullptr);
    TestPose inPlace = source;
    // The copied Pose would still refer to the entries of source. It is made again over the copy's
    // own entries, or the in-place mirror would change source instead.
    inPlace.Pose = MakePose(inPlace.Entries.data(), 4);
    Skeleton::MirrorPose(skeleton, &inPlace.Pose, &inPlace.Pose, true, nullptr);
    for (int b = 1; b < 4; b++)
    {
        // Bones 1 and 2 take each other's values and bone 3 its own. For bone 1 that means
        // rotation x = -0.1 * 2 and translation z = -2.
        const int from = b == 1 ? 2 : b == 2 ? 1 : b;
        EXPECT_EQ(copy.Entries[b].Scale[0], (float)from) << b;     // the copy takes the partner's scale
        EXPECT_EQ(inPlace.Entries[b].Scale[0], (float)b) << b;     // in place the scales stay
        EXPECT_FLOAT_EQ(copy.Rotation(b)[0], -0.1f * from) << b;
        EXPECT_FLOAT_EQ(inPlace.Rotation(b)[0], -0.1f * from) << b;
        EXPECT_EQ(copy.Translation(b)[2], -(float)from) << b;
        EXPECT_EQ(inPlace.Translation(b)[2], -(float)from) << b;
        EXPECT_EQ(copy.Entries[b].XFactor, 7.0f) << b; // entries 3 and 11 are not written by the copy
    }
}

TEST(BlendPoses, BlendsRotationsAndTranslationsOfTheSelectedBones)
{
    TestPose a(2, 0.0f), b(2, 0.0f), out(2, 5.0f);
    for (int bone = 0; bone < 2; bone++)
    {
        a.Rotation(bone)[3] = 1.0f;
        b.Rotation(bone)[2] = kHalfRoot2;
        b.Rotation(bone)[3] = kHalfRoot2;
        b.Translation(bone)[0] = 4.0f;
    }
    BoneMask mask = {};
    mask.Set(1);
    // The weight counts towards b, so bone 1 moves to 0.25 * 4 = 1. Bone 0 is masked out and keeps
    // the fill value 5, and so does bone 1's scale, which the blend does not touch.
    BlendPoses(2, 0.25f, &a.Pose, &b.Pose, &out.Pose, &mask);
    EXPECT_EQ(out.Translation(0)[0], 5.0f);
    EXPECT_EQ(out.Translation(1)[0], 1.0f);
    EXPECT_EQ(out.Entries[1].Scale[0], 5.0f);
    // Both inputs have only z and w, so these two components make up the whole length.
    const float length = std::sqrt(out.Rotation(1)[2] * out.Rotation(1)[2] + out.Rotation(1)[3] * out.Rotation(1)[3]);
    EXPECT_NEAR(length, 1.0f, 1e-6f);
}

TEST_F(SkeletonTest, ASkeletonWhoseBonesLeaveItsImageFailsItsCheck)
{
    AnimImageWriter w;
    w.AddSkeleton("Figure", {RestBone(-1), RestBone(0)}, true);
    // The image holds data for two bones. Counts of 1000 and 5000 reach past its end, and -1 is no
    // count at all.
    for (int32_t count : {1000, -1, 5000})
    {
        // Offset 8 is where the bone count lies, as the comparison with BoneCount below confirms.
        // The same writer is patched and built again for each value.
        w.Data().PatchU32(8, (uint32_t)count);
        LoadedImage image(w.Build());
        const Skeleton *skeleton = image.Skeleton();
        // Loading alone still yields a skeleton. It is Check that has to refuse it, so callers
        // have to run Check before they use the bones.
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->BoneCount, count);
        EXPECT_FALSE(Skeleton::Check(skeleton, image.Loader)) << count;
    }
}

} // namespace
