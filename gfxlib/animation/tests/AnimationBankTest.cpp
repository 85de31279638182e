// Banks: clips found by name, the channel objects of accepted clips, and the
// load-time check that refuses clips whose data does not lie in its image, nests
// without end, or shares bytes that preparation writes.
#include "gfxlib/animation/tests/AnimTestSupport.h"

#include "gfxlib/animation/RawChannel.h"

using namespace ZJGL;

namespace
{

using AnimationBankTest = AnimTest;

// A raw channel of one bone and one frame (translation only).
int SmallRaw(AnimImageWriter *w, float x = 1.0f)
{
    return w->AddRawChannel({{RAW_STEP_TRANSLATION}}, {{x, 2.0f, 3.0f}});
}

TEST_F(AnimationBankTest, ClipsAreFoundByExactNameInByteOrder)
{
    AnimImageWriter w;
    const int a = w.AddGroup({SmallRaw(&w)}, 10);
    const int b = w.AddGroup({SmallRaw(&w)}, 20);
    w.AddBank("Moves", {{"walk", a}, {"Walk", b}, {"walkFast", b}, {"run", a}});
    LoadedImage image(w.Build());
    const AnimationBank *bank = image.Bank();
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(AnimationBank::GetClipCount(bank), 4);
    // Upper case sorts first, and a name before every longer name it begins.
    const char *order[] = {"Walk", "run", "walk", "walkFast"};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_STREQ(AnimationBank::GetClipName(bank, i), order[i]);
        EXPECT_EQ(AnimationBank::FindClip(bank, order[i]), i);
    }
    EXPECT_EQ(AnimationBank::FindClip(bank, "WALK"), -1);
    EXPECT_EQ(AnimationBank::FindClip(bank, "wal"), -1);
    EXPECT_EQ(AnimationBank::FindClip(bank, ""), -1);

    AnimChannel *clip = AnimationBank::GetClipChannel(bank, AnimationBank::FindClip(bank, "Walk"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Type, ANIM_GROUP);
    float length = 0;
    ASSERT_TRUE(clip->GetLength(&length));
    EXPECT_EQ(length, 20.0f);
    EXPECT_EQ(AnimationBank::GetClipChannel(bank, 4), nullptr);
    EXPECT_EQ(AnimationBank::GetClipChannel(bank, -1), nullptr);
    DestroyAnimChannel(clip);
}

TEST_F(AnimationBankTest, AOneClipBankAndAnEmptyBank)
{
    AnimImageWriter w;
    w.AddBank("One", {{"idle", w.AddGroup({SmallRaw(&w)}, 1)}});
    LoadedImage one(w.Build());
    EXPECT_EQ(AnimationBank::FindClip(one.Bank(), "idle"), 0);
    EXPECT_EQ(AnimationBank::FindClip(one.Bank(), "Idle"), -1);

    AnimImageWriter e;
    e.AddBank("None", {});
    LoadedImage none(e.Build());
    ASSERT_NE(none.Bank(), nullptr);
    EXPECT_EQ(AnimationBank::FindClip(none.Bank(), "idle"), -1);
}

TEST_F(AnimationBankTest, AfterUnloadTheBankAnswersNothing)
{
    AnimImageWriter w;
    w.AddBank("Once", {{"idle", w.AddGroup({SmallRaw(&w)}, 1)}});
    const AnimationBank *bank;
    {
        LoadedImage image(w.Build());
        bank = image.Bank();
        EXPECT_EQ(AnimationBank::FindClip(bank, "idle"), 0);
    }
    EXPECT_EQ(AnimationBank::FindClip(bank, "idle"), -1);
    EXPECT_EQ(AnimationBank::GetClipCount(bank), 0);
}

TEST_F(AnimationBankTest, ClipsWhoseDataFailsTheCheckGiveNoChannel)
{
    AnimImageWriter w;
    const int good = w.AddGroup({SmallRaw(&w)}, 1);

    // A raw channel claiming more frames than the image holds.
    const int longRaw = SmallRaw(&w);
    w.Data().PatchU32((size_t)longRaw + 12, 1000000);
    const int tooLong = w.AddGroup({longRaw}, 1);

    // A group that contains itself.
    const uint8_t loopHead[20] = {ANIM_GROUP, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0};
    const int loop = w.AddBytes(loopHead, sizeof(loopHead));
    w.AddDataPointer(loop + 12, good);
    w.AddDataPointer(loop + 16, loop);

    // Groups nested one level too deep.
    int deep = SmallRaw(&w);
    for (int level = 0; level < ANIM_MAX_NESTING; level++)
        deep = w.AddGroup({deep}, 1);

    // A clip of a type that cannot head a clip, and a group child of an assembled type.
    const int rawClip = SmallRaw(&w);
    const uint8_t wrapData[4] = {ANIM_WRAP, 0, 0, 0};
    const int wrapChild = w.AddGroup({w.AddBytes(wrapData, 4)}, 1);

    w.AddBank("Mixed", {{"good", good}, {"tooLong", tooLong}, {"loop", loop}, {"deep", deep}, {"raw", rawClip},
                        {"wrap", wrapChild}});
    LoadedImage image(w.Build());
    const AnimationBank *bank = image.Bank();
    ASSERT_EQ(AnimationBank::GetClipCount(bank), 6);
    for (const char *name : {"tooLong", "loop", "deep", "raw", "wrap"})
    {
        const int32_t index = AnimationBank::FindClip(bank, name);
        ASSERT_GE(index, 0) << name;
        EXPECT_FALSE(AnimationBank::IsClipAccepted(bank, index)) << name;
        EXPECT_EQ(AnimationBank::GetClipChannel(bank, index), nullptr) << name;
        EXPECT_NE(Printed().find(std::string("clip \"") + name + "\" refused"), std::string::npos) << name;
    }
    EXPECT_NE(Printed().find("contains itself"), std::string::npos);
    AnimChannel *clip = AnimationBank::GetClipChannel(bank, AnimationBank::FindClip(bank, "good"));
    ASSERT_NE(clip, nullptr);
    TestPose pose(1);
    EXPECT_TRUE(clip->Evaluate(0.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 1.0f);
    DestroyAnimChannel(clip);
}

TEST_F(AnimationBankTest, NestingUpToTheLimitIsAccepted)
{
    AnimImageWriter w;
    int deep = SmallRaw(&w, 7.0f);
    for (int level = 1; level < ANIM_MAX_NESTING; level++)
        deep = w.AddGroup({deep}, 1);
    w.AddBank("Deep", {{"deep", deep}});
    LoadedImage image(w.Build());
    AnimChannel *clip = AnimationBank::GetClipChannel(image.Bank(), 0);
    ASSERT_NE(clip, nullptr);
    TestPose pose(1);
    EXPECT_TRUE(clip->Evaluate(0.0f, &pose.Pose, nullptr));
    EXPECT_EQ(pose.Translation(0)[0], 7.0f);
    DestroyAnimChannel(clip);
}

TEST_F(AnimationBankTest, DataThatPreparationWouldOverwriteIsRefusedOnBothSides)
{
    // A sampled channel whose frames run on into the signature words of the raw
    // channel after it, which preparation rewrites.
    AnimImageWriter w;
    ByteWriter s;
    s.WriteU16(ANIM_SAMPLED);
    s.WriteU16(0);
    s.WriteU16(1);  // one output
    s.WriteU16(8);  // eight frames: 32 bytes from offset 12
    s.WriteU16(0);  // pose float 0
    s.WriteU16(0);
    s.WriteF32(5.0f);
    const int sampled = w.AddBytes(s.Data(), s.Size());
    const int raw = w.AddRawChannel({{RAW_STEP_TRANSLATION}, {RAW_STEP_TRANSLATION}}, {{1, 2, 3, 4, 5, 6}});
    ASSERT_EQ(raw, sampled + 16);
    const int clean = w.AddGroup({SmallRaw(&w)}, 1);
    w.AddBank("Overlap", {{"raw", w.AddGroup({raw}, 1)}, {"sampled", w.AddGroup({sampled}, 1)}, {"clean", clean}});
    LoadedImage image(w.Build());
    const AnimationBank *bank = image.Bank();
    EXPECT_FALSE(AnimationBank::IsClipAccepted(bank, AnimationBank::FindClip(bank, "raw")));
    EXPECT_FALSE(AnimationBank::IsClipAccepted(bank, AnimationBank::FindClip(bank, "sampled")));
    EXPECT_TRUE(AnimationBank::IsClipAccepted(bank, AnimationBank::FindClip(bank, "clean")));
    // Refused data is left as it was: the raw channel's codes are not rewritten.
    const RawChannelData *data = (const RawChannelData *)image.DataAt(raw);
    EXPECT_EQ(((const uint32_t *)(data + 1))[1], (uint32_t)RAW_STEP_TRANSLATION);
}

TEST_F(AnimationBankTest, AnInPlaceObjectMayNotBeBuiltOverASkeletonOfItsImage)
{
    // A skeleton record ends right where an in-place channel's data begins:
    // the channel's object would be built over the skeleton's last bone.
    AnimImageWriter w;
    w.AddSkeleton("Figure", {RestBone(-1), RestBone(0, 1, 2, 3)}, false);
    ByteWriter d;
    d.WriteU16(ANIM_INPLACE_SHORT);
    d.WriteFill(0, 22);
    const int channel = w.AddBytes(d.Data(), d.Size());
    ASSERT_EQ(channel, (int)(sizeof(Skeleton) + 2 * sizeof(SkeletonBone)));
    w.AddBank("Test", {{"short", channel}});
    LoadedImage image(w.Build());
    EXPECT_FALSE(AnimationBank::IsClipAccepted(image.Bank(), 0));
    EXPECT_TRUE(Skeleton::Check(image.Skeleton(), image.Loader));
    EXPECT_EQ(image.Skeleton()->Bones()[1].Translation[2], 3.0f);
}

TEST_F(AnimationBankTest, ABankWhoseTablesLeaveItsImageIsNotListed)
{
    AnimImageWriter w;
    w.AddBank("Broken", {{"idle", w.AddGroup({SmallRaw(&w)}, 1)}});
    const int record = (int)w.Data().Size() - (int)sizeof(AnimationBank);
    w.Data().PatchU32((size_t)record + 4, 100000); // clip count beyond the tables
    LoadedImage broken(w.Build());
    ASSERT_NE(broken.Bank(), nullptr);
    EXPECT_EQ(AnimationBank::GetClipCount(broken.Bank()), 0);
    EXPECT_EQ(AnimationBank::FindClip(broken.Bank(), "idle"), -1);
    EXPECT_EQ(AnimationBank::GetClipChannel(broken.Bank(), 0), nullptr);
    EXPECT_NE(Printed().find("AnimationBank Broken refused"), std::string::npos);
}

} // namespace
