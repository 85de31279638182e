// What a camera track means over time: the key at a parameter, mirrored
// points, lens numbers, audio triggers and whether a key may take over.
#include "anim/cameras/IceCameraMover.h"
#include "anim/tests/cameras/CameraTestSupport.h"
#include "anim/tests/cameras/CameraTestTracks.h"
#include "anim/scenes/AnimSceneManager.h"
#include "race/coordinator/Player.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace
{
// Checks what a camera track yields at a given parameter, and whether a key may take over from the
// running camera. Most tests build a list of keys, file it in the global camera database as a
// track, and then query the track or the database. That database is reset around each test,
// because tracks filed by one test would otherwise be there for the next. The trigger counters are
// globals too, and the tests that read them zero them first. The key-use test at the end needs a
// running race, since a key is judged against the camera of the car's view.
class CameraTrackEvalTest : public ::testing::Test
{
  protected:
    void SetUp() override { ResetCameraDatabase(); }
    void TearDown() override { ResetCameraDatabase(); }
    CameraDatabase &db = TheCameraDatabase;

    // Each call files its track in the same group, so a test may hold several side by side. An
    // empty key list is allowed and gives a track with no keys. With the default length of 0 the
    // track fires no audio triggers, so trigger tests must pass a length.
    CameraTrack *Track(const std::vector<CameraKey> &keys, float length = 0.0f)
    {
        CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 0x55);
        return g->AddTrack(keys.data(), (int)keys.size(), length);
    }
};
} // namespace

TEST_F(CameraTrackEvalTest, AKeyAppliesFromItsOwnParameterToTheNextOne)
{
    CameraTrack *t = Track(TestKeys({0.0f, 0.3f, 0.7f}));
    const struct
    {
        float T;
        int Key;
        // A key's start belongs to it and its end to the next key: 0.3 already picks key 1, while
        // 0.2999 still picks key 0.
        float Start, End;
    } kCases[] = {{0.3f, 1, 0.3f, 0.7f}, {0.2999f, 0, 0.0f, 0.3f}, {1.0f, 2, 0.7f, 1.0f}, {0.0f, 0, 0.0f, 0.3f}};
    for (const auto &c : kCases)
    {
        const int i = db.FindKeyIndex(c.T, t);
        EXPECT_EQ(i, c.Key) << c.T;
        EXPECT_FLOAT_EQ(db.GetKeyParameter(i, t), c.Start) << c.T;
        // For the last key, i + 1 is one past the end. That index is valid here and gives 1, the
        // end of the track: key 2 runs from 0.7 to 1.
        EXPECT_FLOAT_EQ(db.GetKeyParameter(i + 1, t), c.End) << c.T;
    }
    CameraTrack *late = Track(TestKeys({0.2f, 0.6f}));
    EXPECT_EQ(late->FindKeyIndex(0.1f), 0) << "before the first key the first key still applies";
    // Key 0 applies at 0.1 but keeps its own parameter of 0.2, so a key's start can lie after the
    // parameter that selected it.
    EXPECT_FLOAT_EQ(db.GetKeyParameter(0, late), 0.2f);
    EXPECT_FLOAT_EQ(db.GetKeySpan(&late->Keys[1], late), 0.4f) << "the last key spans to 1";
    // With no keys there is no first key to fall back on, so callers must be ready for index -1
    // and a null key.
    CameraTrack *empty = Track({});
    EXPECT_EQ(empty->FindKeyIndex(0.5f), -1);
    EXPECT_EQ(empty->FindKey(0.5f), nullptr);
}

TEST_F(CameraTrackEvalTest, LensAndApertureNumbers)
{
    const struct
    {
        // The index is rounded to a whole step and held to 0 to 36, and six steps double the
        // f-number: 2^(index/6). So 5.4 becomes 5 and gives 1.78, 5.5 becomes 6 and gives 2, 12
        // gives 4, and 37 is held at 36, which gives 64.
        float Index, FNumber;
    } kStops[] = {{37, 64.0f}, {-3, 1.0f}, {5.4f, 1.7817974f}, {5.5f, 2.0f}, {12, 4.0f}};
    for (const auto &c : kStops) EXPECT_FLOAT_EQ(ApertureToFNumber(c.Index), c.FNumber) << c.Index;
    EXPECT_EQ(LensToFov(15.96f), 16384u) << "a quarter turn";
    EXPECT_NEAR(FovToLens(16384), 15.96f, 1e-3f);
    EXPECT_GT(LensToFov(10.0f), LensToFov(50.0f)) << "a longer lens sees less";
    EXPECT_LT(LensFovDelta(30.0f, 100.0f), 0.0f) << "lengthening the lens narrows the view";
}

TEST_F(CameraTrackEvalTest, TheMirrorTurnsKeyPointsOverToTheOtherSide)
{
    CameraKey k = MakeDefaultCameraKey();
    k.EyeSpace = CAMERA_SPACE_CAR;
    const bVector3 plain = k.GetEye(0);
    // The key itself is not changed: GetEye reads this global at the call, so one key gives both
    // points. It goes back to 0 before the checks so that later tests see unmirrored points.
    CameraMirror = 1;
    const bVector3 mirrored = k.GetEye(0);
    CameraMirror = 0;
    EXPECT_FLOAT_EQ(plain.y, 10.0f);
    EXPECT_FLOAT_EQ(mirrored.x, 0.0f);
    EXPECT_FLOAT_EQ(mirrored.y, -10.0f);
    EXPECT_FLOAT_EQ(mirrored.z, 2.0f);
}

TEST_F(CameraTrackEvalTest, TriggersFireForKeysWithinTheNextSecondOfTheTrack)
{
    // A 10-second track at t 0.5: the window reaches to 0.6, both ends included.
    std::vector<CameraKey> keys = TestKeys({0.0f, 0.45f, 0.5f, 0.55f, 0.6f, 0.65f});
    // Numbering the triggers by key lets the last one fired name its key: 104 is key 4, at 0.6.
    for (size_t i = 0; i < keys.size(); i++) keys[i].AudioTrigger = 100 + (int)i;
    keys[3].AudioTrigger = 0;
    CameraTrack *t = Track(keys, 10.0f);
    gCameraTriggersFired = 0;
    db.FireAudioTriggers(t, 0.5f, nullptr);
    EXPECT_EQ(gCameraTriggersFired, 2) << "0.5 and 0.6; 0.55 has no trigger";
    EXPECT_EQ(gCameraLastTrigger, 104);
    // The window is one second divided by the length, here 1/10 = 0.1, so a length of 0 has no
    // window and must be handled apart. The counter is not zeroed again, so an unchanged 2 means
    // nothing fired.
    t->Length = 0.0f;
    db.FireAudioTriggers(t, 0.5f, nullptr);
    EXPECT_EQ(gCameraTriggersFired, 2) << "a track of no length fires nothing";
}

TEST_F(CameraTrackEvalTest, SceneTracksRunWithTheSceneAndASceneOfNoLengthIsAtZero)
{
    // A 10-second scene at 5 s: t 0.5, and the keys from 0.5 to 0.6 fire.
    CAnimScene *scene = new CAnimScene();
    scene->Id = 77;
    scene->Length = 10.0f;
    scene->Time = 5.0f;
    TheAnimSceneManager.Scenes.AddHead(scene);
    std::vector<CameraKey> keys = TestKeys({0.0f, 0.5f, 0.6f, 0.61f});
    for (CameraKey &k : keys) k.AudioTrigger = 9;
    // The track's own length is 0, yet its triggers fire below, so a scene track takes its timing
    // from the scene. The group id 0x99 also differs from the scene's Id of 77, so the two need
    // not match.
    CameraTrack *t = db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0x99)->AddTrack(keys.data(), 4, 0.0f);
    EXPECT_FLOAT_EQ(t->GetParameter(nullptr), 0.5f);
    gCameraTriggersFired = 0;
    db.FireAudioTriggers(t, 0.5f, nullptr);
    EXPECT_EQ(gCameraTriggersFired, 2);
    scene->Length = 0.0f;
    EXPECT_EQ(t->GetParameter(nullptr), 0.0f);
    EXPECT_EQ(db.GetCurrentParameter(nullptr), 0.0f);
    // The key at 0 carries a trigger and lies right at this parameter, so only the scene's missing
    // length can keep it silent.
    db.FireAudioTriggers(t, 0.0f, nullptr);
    EXPECT_EQ(gCameraTriggersFired, 2) << "a scene of no length fires nothing";
    // The manager is global and outlives the test, so the scene leaves its list before it is
    // deleted.
    scene->Remove();
    delete scene;
}

TEST_F(CameraTrackEvalTest, AKeyOfNoSpanHasFractionZero)
{
    IceCameraMover m(-1, nullptr, nullptr);
    // Equal ends would make the fraction 0/0. With the end at 0.6, the parameter 0.5 is (0.5 -
    // 0.4) / 0.2 = 0.5 of the way.
    m.keyStart = m.keyEnd = 0.4f;
    EXPECT_EQ(m.KeyFraction(0.4f), 0.0f);
    m.keyEnd = 0.6f;
    EXPECT_FLOAT_EQ(m.KeyFraction(0.5f), 0.5f);
}

namespace
{
class CameraKeyUseTest : public CameraRaceTest
{
  protected:
    void SetUp() override
    {
        CameraRaceTest::SetUp();
        ResetCameraDatabase();
    }
    void TearDown() override
    {
        ResetCameraDatabase();
        CameraRaceTest::TearDown();
    }
    // The view's camera behind the car looking along +x, moving forwards.
    void PlaceViewCamera(const bVector3 &eye, const bVector3 &target)
    {
        // Views count from 1 and players from 0. The car must already have a player, or
        // PlayerOwner is null here.
        Camera *c = eGetView(Own->PlayerOwner->index + 1)->GetCamera();
        c->position = bVector4(eye.x, eye.y, eye.z, 1);
        c->target = bVector4(target.x, target.y, target.z, 1);
        c->positionVelocity = bVector4(1, 0, 0, 0);
        c->fov = 0x2000;
    }
};
} // namespace

TEST_F(CameraKeyUseTest, AKeyLookingFromTheOtherSideIsNeverUsable)
{
    Player *player = new Player(0, 0);
    player->AttachCar(Own);
    ASSERT_EQ(Own->PlayerOwner, player);
    PlaceViewCamera(bVector3(-6, 2, 2), bVector3(0, 0, 1));  // from the car's left, looking right (y < 0)
    CameraKey k = MakeDefaultCameraKey();
    k.CameraType = 18;
    k.Lens[0] = k.Lens[1] = 30.0f;
    // From the right side looking left (y > 0): the sides differ.
    k.Eye[0][0] = -6, k.Eye[0][1] = -3, k.Eye[0][2] = 2;
    k.Look[0][0] = 0, k.Look[0][1] = 0, k.Look[0][2] = 1;
    // The second eye point makes the shot move from x -6 to -4, forwards like the view's camera,
    // so the direction of travel is no reason to refuse it.
    k.Eye[1][0] = -4, k.Eye[1][1] = -3, k.Eye[1][2] = 2;
    EXPECT_FALSE(TheCameraDatabase.CanUseKey(&k, Own));
    // The same shot on the camera's side, turned well away from it, moving with it: usable.
    k.Eye[0][0] = 4, k.Eye[0][1] = 5, k.Eye[0][2] = 2;
    // The look point stays as it was. Only the eye changes sides, now moving from x 4 to 6.
    k.Eye[1][0] = 6, k.Eye[1][1] = 5, k.Eye[1][2] = 2;
    EXPECT_TRUE(TheCameraDatabase.CanUseKey(&k, Own));
    EXPECT_FALSE(TheCameraDatabase.CanUseKey(nullptr, Own));
    delete player;
}
