// The track camera plays keys as cubic shots, joins keys without a cut, shows
// focus from the key's aperture, and the database chooses tracks for a car.
#include "anim/Cameras.h"
#include "anim/cameras/CameraCategories.h"
#include "anim/cameras/IceCameraMover.h"
#include "anim/tests/cameras/CameraTestSupport.h"
#include "anim/tests/cameras/CameraTestTracks.h"
#include "base/PresentationRandom.h"
#include "race/coordinator/Player.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace
{
class TrackCameraTest : public CameraRaceTest
{
  protected:
    CameraDatabase &db = TheCameraDatabase;
    void SetUp() override
    {
        CameraRaceTest::SetUp();
        ResetCameraDatabase();
        gCameraCuts = 0;
    }
    void TearDown() override
    {
        ResetCameraDatabase();
        CameraRaceTest::TearDown();
    }

    // The editor's list plays on view 1 at the scrub (the editor scrubbing, no shake).
    IceCameraMover *PlayEditorList(const std::vector<CameraKey> &keys)
    {
        db.KeyCount = (int)keys.size();
        for (size_t i = 0; i < keys.size(); i++) db.Keys[i] = keys[i];
        db.EditorState = 7;
        db.Scrub = 0.0f;
        IceCameraMover *m = new IceCameraMover(1, Own, nullptr);
        m->Attach();
        return m;
    }
    bVector3 EyeAt(IceCameraMover *m, float scrub)
    {
        db.Scrub = scrub;
        m->Update();
        return m->camera->position.Vec3();
    }

    // Two keys at 0 and 0.5, the first ending where the second starts.
    static std::vector<CameraKey> Joined(bool join)
    {
        std::vector<CameraKey> keys = {TestKey(0.0f, 0.0f, 10.0f), TestKey(0.5f, 10.0f, 30.0f)};
        for (CameraKey &k : keys)
        {
            k.TangentLength[0] = k.TangentLength[1] = 1.0f;
            for (int w = 0; w < 2; w++) k.Look[w][0] = 100.0f;
        }
        if (!join) keys[1].Eye[0][0] = 12.0f;
        return keys;
    }
};
} // namespace

TEST_F(TrackCameraTest, JoinedKeysPlayAsOnePathWithoutACut)
{
    const std::vector<CameraKey> keys = Joined(true);
    db.KeyCount = 2;
    db.Keys[0] = keys[0];
    db.Keys[1] = keys[1];
    bVector3 outEye, outLook, inEye, inLook;
    float outLens, inLens;
    db.ComputeKeyTangents(&outEye, &outLook, &outLens, &db.Keys[0], 1, nullptr);
    db.ComputeKeyTangents(&inEye, &inLook, &inLens, &db.Keys[1], 0, nullptr);
    // Per unit of track parameter the slopes at the joint agree.
    EXPECT_NEAR(outEye.x / db.GetKeySpan(&db.Keys[0], nullptr), inEye.x / db.GetKeySpan(&db.Keys[1], nullptr), 1e-3f);
    EXPECT_GT(outEye.x, 10.0f) << "the joint looks ahead to the faster second key";

    IceCameraMover *m = PlayEditorList(keys);
    const bVector3 before = EyeAt(m, 0.4999f);
    const int entered = gCameraCuts;  // the first shot starts with a cut
    const bVector3 after = EyeAt(m, 0.5f);
    EXPECT_NEAR(bDistBetween(before, after), 0.0f, 0.01f);
    EXPECT_EQ(gCameraCuts, entered);
    delete m;

    m = PlayEditorList(Joined(false));
    EyeAt(m, 0.25f);
    const int cuts = gCameraCuts;
    EXPECT_NEAR(EyeAt(m, 0.75f).x, 21.0f, 0.5f);
    EXPECT_EQ(gCameraCuts, cuts + 1) << "a key starting elsewhere cuts";
    delete m;
}

TEST_F(TrackCameraTest, ATypeZeroKeyHasNoTangentsAndEasesInAndOut)
{
    CameraKey k = TestKey(0.0f, 0.0f, 10.0f);
    k.TangentLength[0] = k.TangentLength[1] = 3.0f;
    k.CameraType = 0;
    db.KeyCount = 1;
    db.Keys[0] = k;
    bVector3 eye, look;
    float lens;
    db.ComputeKeyTangents(&eye, &look, &lens, &db.Keys[0], 0, nullptr);
    EXPECT_EQ(eye.x, 0.0f);
    EXPECT_EQ(lens, 0.0f);

    const struct
    {
        uint8_t Cubic;
        float At25;
    } kCases[] = {{1, 10.0f * (3 * 0.0625f - 2 * 0.015625f)}, {0, 2.5f}};
    for (const auto &c : kCases)
    {
        k.EyeInterpolation = c.Cubic;
        IceCameraMover *m = PlayEditorList({k});
        EXPECT_NEAR(EyeAt(m, 0.25f).x, c.At25, 1e-3f) << (int)c.Cubic;
        delete m;
    }
}

TEST_F(TrackCameraTest, ApertureThirtySevenTurnsFocusOffAndAFocalDistanceOfZeroIsTenMillimetres)
{
    float centre, range;
    ComputeDepthOfField(37.0f, 5.0f, 0x2000, &centre, &range);
    EXPECT_EQ(centre, 0.0f);
    EXPECT_EQ(range, 0.0f);
    float c0, r0, c1, r1;
    ComputeDepthOfField(36.0f, 0.0f, 0x2000, &c0, &r0);
    ComputeDepthOfField(36.0f, 0.01f, 0x2000, &c1, &r1);
    EXPECT_FLOAT_EQ(c0, c1);
    EXPECT_FLOAT_EQ(r0, r1);
    ComputeDepthOfField(36.0f, 0.02f, 0x2000, &c1, &r1);
    EXPECT_NE(c0, c1);
    // Half a metre away at f/64: sharp from nearer to farther than the subject.
    ComputeDepthOfField(36.0f, 0.5f, 0x2000, &c1, &r1);
    EXPECT_LT(c1 - r1 / 2, 0.5f);
    EXPECT_GT(c1 + r1 / 2, 0.5f);
    // Beyond the hyperfocal distance everything far is sharp.
    ComputeDepthOfField(36.0f, 3.0f, 0x2000, &c1, &r1);
    EXPECT_FLOAT_EQ(c1 + r1 / 2, 100000.0f);
}

namespace
{
// A category's group with one track of one usable-looking key.
CameraTrack *AddCategoryTrack(const char *category)
{
    const GenericCameraCategory *c = GetCameraCategories();
    for (int i = 0; i < GENERIC_CAMERA_CATEGORY_COUNT; i++)
        if (std::strcmp(c[i].Name, category) == 0)
        {
            const CameraKey k = TestKey(0.0f);
            return TheCameraDatabase.FindOrAddGroup(CAMERA_GROUP_CATEGORY, c[i].Hash)->AddTrack(&k, 1, 2.0f);
        }
    return nullptr;
}
} // namespace

TEST_F(TrackCameraTest, ABurnoutPicksEvenAJustUsedTrackAndTheOthersShareGivesNone)
{
    CameraTrack *burnout = AddCategoryTrack("Burnout");
    ASSERT_NE(burnout, nullptr);
    db.RememberTrack(burnout);
    SetMotion(Own, bVector3(0, 0, 0));
    Own->Body.rpm = 5000.0f;
    ASSERT_GE(CategoryIntensityBurnout(Own), 10.0f);
    bSetPresentationSeed(1234);
    float parameter = -1.0f;
    for (int i = 0; i < 20; i++) ASSERT_EQ(db.ChooseTrack(Own, &parameter), burnout) << "only the burnout rates";
    EXPECT_EQ(parameter, 0.0f);

    // Upside down: the jump rates 5 with no track of its own, so about 5 in 16 draws find nothing.
    Own->Body.matrix(2, 2) = -1.0f;
    const float burnoutShare = CategoryIntensityBurnout(Own);
    const float total = burnoutShare + CategoryIntensityJump(Own);
    int none = 0;
    const int draws = 2000;
    for (int i = 0; i < draws; i++)
        if (db.ChooseTrack(Own, &parameter) == nullptr) none++;
    EXPECT_NEAR(none / (float)draws, 1.0f - burnoutShare / total, 0.05f);
    EXPECT_EQ(CameraMirror, 0);
}

TEST_F(TrackCameraTest, AChunkUnloadedUnderAPlayingTrackLeavesTheCameraNoKeysAndKeepsTheRecordUntilItLetsGo)
{
    HeldChunk chunk(BuildCameraChunk(BCHUNK_GENERIC_CAMERAS,
                                     {{0x77, {{"A", 2.0f, TestKeys({0.0f, 0.5f})}, {"B", 2.0f, TestKeys({0.0f})}}}}));
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    CameraTrack *played = db.FindGroup(CAMERA_GROUP_CATEGORY, 0x77)->FindTrack("A");
    ASSERT_NE(played, nullptr);
    IceCameraMover *m = new IceCameraMover(1, Own, played);
    m->Attach();
    m->Update();
    ASSERT_NE(m->currentKey, nullptr);
    EXPECT_EQ(played->Holders, 1);

    // The chunk goes while the camera plays: the held record stays, without keys (they were the
    // chunk's), and the camera drops its key instead of reading the unloaded data.
    ASSERT_EQ(UnloadCameraChunk(chunk.Get()), 1);
    EXPECT_TRUE(played->Released);
    EXPECT_EQ(played->KeyCount, 0);
    EXPECT_EQ(played->FindKeyIndex(0.7f), -1);
    m->Update();
    EXPECT_EQ(m->currentKey, nullptr);

    // Loaded again, the chunk's tracks get records of their own; the held one stays apart.
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    CameraTrackGroup *g = db.FindGroup(CAMERA_GROUP_CATEGORY, 0x77);
    EXPECT_EQ(g->Count, 2u);
    EXPECT_NE(g->FindTrack("A"), played);
    delete m;  // the last holder lets go: the old record is freed (a sanitizer run sees any later use)
    EXPECT_EQ(g->FindTrack("A")->KeyCount, 2);
    ASSERT_EQ(UnloadCameraChunk(chunk.Get()), 1);
}

// A shot that glides in from the one before keeps the camera's speed across the joint: the
// camera's velocity seeds the new key's cubic in the key's own units (its length in seconds),
// as the demo intro's push into its turn does.
TEST_F(TrackCameraTest, ASmoothEntryKeepsTheCameraSpeedAcrossTheJoint)
{
    const float length = 6.0f;  // seconds: each key lasts 3
    std::vector<CameraKey> keys = {TestKey(0.0f, 0.0f, 20.0f), TestKey(0.5f, 20.0f, 20.0f)};
    keys[1].Eye[1][1] = 20.0f;  // the second key swings off to the side
    keys[1].SmoothEntry = 1;
    for (CameraKey &k : keys)
    {
        k.TangentLength[0] = k.TangentLength[1] = 1.0f;
        for (int w = 0; w < 2; w++) k.Eye[w][2] = 10.0f, k.Look[w][0] = 100.0f;
    }
    CameraTrack *track = db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 0x5EED)->AddTrack(keys.data(), 2, length);
    ASSERT_NE(track, nullptr);
    Player *player = new Player(0, 0);
    player->AttachCar(Own);
    racetest::AdvanceWorldClock(kStep);
    player->cameraChangeWorldTime = gWorldTime.Ticks4000;

    // The speed the first key reaches at its end, from its data: end slope over its seconds.
    bVector3 endSlope, look;
    float lens;
    db.ComputeKeyTangents(&endSlope, &look, &lens, &track->Keys[0], 1, track);
    const float expected = bLength(endSlope) / (0.5f * length);
    ASSERT_GT(expected, 3.0f);

    IceCameraMover *m = new IceCameraMover(1, Own, track);
    m->Attach();
    std::vector<float> speeds;
    std::vector<int> second;  // whether the frame played the second key
    bVector3 last(0, 0, 0);
    for (int f = 0; f < 300; f++)
    {
        racetest::AdvanceWorldClock(kStep);
        m->Update();
        const bVector3 eye = Eye(m->camera);
        if (f > 0) speeds.push_back(bDistBetween(eye, last) / kStep), second.push_back(m->currentKey == &track->Keys[1]);
        last = eye;
    }
    size_t joint = 0;
    while (joint < second.size() && !second[joint]) joint++;
    ASSERT_GT(joint, 2u);
    ASSERT_LT(joint + 3, second.size());
    for (size_t i = joint - 1; i <= joint + 1; i++)
        EXPECT_NEAR(speeds[i], expected, 0.06f * expected) << "frame " << i << ", the joint at " << joint;
    delete m;
    delete player;
}
