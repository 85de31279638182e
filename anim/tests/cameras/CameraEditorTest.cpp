// The camera editor's state machine: scrubbing, browsing tracks, lengthening
// category tracks, inserting keys, deleting tracks and closing.
#include "anim/CameraEditor.h"
#include "anim/cameras/IceCameraMover.h"
#include "anim/tests/cameras/CameraTestSupport.h"
#include "anim/tests/cameras/CameraTestTracks.h"
#include "input/JoystickEvent.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace
{
// Drives the camera editor by button events and fixed 1/60 s updates, then checks the state left
// in the global camera database. Every test but the last enters an editor state directly through
// InState or calls the database's edits itself; the last goes through Open and Close. The
// database, shuttle speed and preview rate are globals, so SetUp puts them back before each test.
class CameraEditorTest : public CameraRaceTest
{
  protected:
    CameraDatabase &db = TheCameraDatabase;
    void SetUp() override
    {
        CameraRaceTest::SetUp();
        ResetCameraDatabase();
        // The reset frees the editor buffers, so allocating before it would leave the tests
        // without them.
        db.AllocateEditorBuffers();
        gCameraShuttleSpeed = 3.0f;
        gCameraPreviewRate = 1.0f;
    }
    void TearDown() override
    {
        // Also runs after tests that never called Open. It comes before the reset clears EditorCar
        // and the base class takes the world down.
        CameraEditor::Close();
        gCameraEditorOpen = 0;
        ResetCameraDatabase();
        CameraRaceTest::TearDown();
    }
    // A state as the editor is in it, without its way there.
    void InState(int state)
    {
        db.EditorState = state;
        gCameraEditorOpen = 1;
    }
    void Run(float seconds)
    {
        // Adding a half rounds to the nearest step count, so a product just under a whole number
        // loses no update: 1.0 gives 60 steps.
        for (int i = 0; i < (int)(seconds * 60.0f + 0.5f); i++) CameraEditor::Update(kStep);
    }
    void Press(int event, int value = 1) { CameraEditor::OnEvent(1, event, value); }
};
} // namespace

TEST_F(CameraEditorTest, TheShuttleScrubsAtPreviewRateTimesSpeedAndRestsInItsDeadZone)
{
    InState(7);
    gCameraPreviewRate = 0.1f;
    Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_LEFT_RIGHT, 128);
    Run(1.0f);
    EXPECT_EQ(db.Scrub, 0.0f);
    Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_LEFT_RIGHT, 255);
    Run(1.0f);
    // Full scale for one second: rate 0.1 times speed 3 gives 0.3.
    EXPECT_NEAR(db.Scrub, 0.3f, 1e-4f);
    Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_LEFT_RIGHT, 0);
    Run(2.0f);
    EXPECT_EQ(db.Scrub, 0.0f) << "the scrub stops at the start";

    // The speed changes per event, with no update between: ten events take 3 to 8, half a unit
    // each. Forty more would reach 28 but stop at 20, and sixty down would pass 1 but stop there.
    for (int i = 0; i < 10; i++) Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_SPEED, 255);
    EXPECT_FLOAT_EQ(gCameraShuttleSpeed, 8.0f);
    for (int i = 0; i < 40; i++) Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_SPEED, 255);
    EXPECT_FLOAT_EQ(gCameraShuttleSpeed, 20.0f);
    for (int i = 0; i < 60; i++) Press(JOY_EVENT_CAMERA_EDITOR_SHUTTLE_SPEED, 0);
    EXPECT_FLOAT_EQ(gCameraShuttleSpeed, 1.0f);
}

TEST_F(CameraEditorTest, TrackNumbersRunThroughTheTracksAndANewOne)
{
    CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(4, 0));
    const std::vector<CameraKey> keys = TestKeys({0.0f, 0.3f, 0.6f});
    // Track i gets i + 1 keys, so KeyCount tells which track was loaded.
    for (int i = 0; i < 3; i++) g->AddTrack(keys.data(), i + 1, 0.0f);
    InState(3);
    db.BrowserRow = 2;
    std::vector<int> seen = {db.TrackNumber};
    std::vector<int> counts = {db.KeyCount};
    for (int i = 0; i < 4; i++)
    {
        Press(JOY_EVENT_CAMERA_EDITOR_RIGHT);
        seen.push_back(db.TrackNumber);
        counts.push_back(db.KeyCount);
    }
    // Number 3 is one past the last of three tracks, and the next press wraps to 0. The first
    // count comes from the reset's one-key list, before a track is loaded.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 1, 1})) << "the new-track slot starts from the default key";
    Press(JOY_EVENT_CAMERA_EDITOR_RIGHT, 0);
    EXPECT_EQ(db.TrackNumber, 0) << "a release does nothing";
}

TEST_F(CameraEditorTest, DeletingAtTheNewTrackSlotDeletesNothing)
{
    CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(4, 0));
    const CameraKey key = TestKey(0.0f);
    g->AddTrack(&key, 1, 0.0f);
    g->AddTrack(&key, 1, 0.0f);
    db.TrackNumber = 2;
    db.DeleteTrack();
    EXPECT_EQ(g->Count, 2u);
    db.TrackNumber = 1;
    db.DeleteTrack();
    EXPECT_EQ(g->Count, 1u);
    EXPECT_STREQ(g->GetTrack(0)->Name, "Track 0");
    // The number is not moved back: with one track left, 1 is now the new-track slot.
    EXPECT_EQ(db.TrackNumber, 1);
}

TEST_F(CameraEditorTest, ACategorysLastKeyLengthensItsTrackButNeverBelowASecond)
{
    InState(10);
    db.GroupKind = CAMERA_GROUP_CATEGORY;
    db.TrackLength = 1.0f;
    db.Analog[2] = 1.0f;  // the shuttle held at full scale
    Run(1.0f);
    // One second at full scale adds 24 to the length, and the preview rate follows as its
    // reciprocal.
    EXPECT_NEAR(db.TrackLength, 25.0f, 1e-3f);
    EXPECT_NEAR(gCameraPreviewRate, 1.0f / 25.0f, 1e-6f);
    // The scrub is held just short of 1, by a gap wide enough for this comparison to tell it from
    // 1.0f.
    EXPECT_FLOAT_EQ(db.Scrub, 1.0f - 0.000001f);
    db.Analog[2] = -1.0f;
    Run(2.0f);
    EXPECT_FLOAT_EQ(db.TrackLength, 1.0f);
}

TEST_F(CameraEditorTest, AnInsertedKeyMeetsTheCameraTheTrackCameraShowed)
{
    CameraKey a = TestKey(0.0f), b = TestKey(0.4f, 2.0f, 6.0f), c = TestKey(0.6f);
    b.Look[0][1] = 1.0f, b.Look[1][1] = 3.0f;
    b.FxIntensity[0] = 10, b.FxIntensity[1] = 30;
    db.KeyCount = 3;
    db.Keys[0] = a, db.Keys[1] = b, db.Keys[2] = c;
    db.EditorState = 7;
    db.Scrub = 0.5f;
    IceCameraMover *m = new IceCameraMover(1, Own, nullptr);
    m->Attach();
    m->Update();
    const bVector3 shown = m->GetEye(0.5f);
    ASSERT_NEAR(shown.x, 4.0f, 0.5f);
    // Scrub 0.5 lies halfway through key 1's span, 0.4 to 0.6. The split puts the second half at
    // index 2 and moves the old last key to 3.
    ASSERT_TRUE(db.InsertKey(1, true));
    ASSERT_EQ(db.KeyCount, 4);
    EXPECT_FLOAT_EQ(db.Keys[2].Parameter, 0.5f);
    EXPECT_EQ(db.CurrentKey, 2);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_FLOAT_EQ(db.Keys[1].Eye[1][i], db.Keys[2].Eye[0][i]);
        EXPECT_FLOAT_EQ(db.Keys[1].Look[1][i], db.Keys[2].Look[0][i]);
    }
    EXPECT_FLOAT_EQ(db.Keys[2].Eye[0][0], shown.x);
    EXPECT_FLOAT_EQ(db.Keys[2].Look[0][1], m->GetLook(0.5f).y);
    EXPECT_EQ(db.Keys[2].FxIntensity[0], 20);
    EXPECT_EQ(db.Keys[1].TangentLength[1], 1.0f);
    EXPECT_FLOAT_EQ(db.Keys[1].Eye[0][0], 2.0f) << "the first half keeps its start";
    EXPECT_FLOAT_EQ(db.Keys[2].Eye[1][0], 6.0f) << "the second half keeps the end";
    delete m;

    db.Undo();
    EXPECT_EQ(db.KeyCount, 3) << "undoing the insert deletes the new key";
}

TEST_F(CameraEditorTest, AMoveOfACarPointIsTurnedButNotDisplaced)
{
    db.EditorCar = Own;
    Own->Body.position = bVector3(100, 50, 0);
    bIdentity(&Own->Body.matrix);
    // Facing +y: forward (0, 1, 0), side (-1, 0, 0).
    Own->Body.matrix.v0 = bVector4(0, 1, 0, 0);
    Own->Body.matrix.v1 = bVector4(-1, 0, 0, 0);
    const bVector3 move = db.MoveIntoSpace(bVector3(0, 2, 0), CAMERA_SPACE_CAR);
    // The move dotted with forward (0, 1, 0) gives 2, and with side gives 0. Had the car's
    // position been subtracted, its 100 and 50 would show here.
    EXPECT_NEAR(move.x, 2.0f, 1e-5f) << "a move along the car's heading is a move forwards";
    EXPECT_NEAR(move.y, 0.0f, 1e-5f);
    EXPECT_NEAR(move.z, 0.0f, 1e-5f);
    const bVector3 world = db.MoveIntoSpace(bVector3(0, 2, 0), CAMERA_SPACE_HYBRID);
    EXPECT_FLOAT_EQ(world.y, 2.0f);
}

TEST_F(CameraEditorTest, ClosingAtTheOpeningScrubPutsTheCarBack)
{
    const bVector3 start = Own->Body.position;
    for (float scrub : {0.0f, 0.5f})
    {
        CameraEditor::Open();
        ASSERT_EQ(db.EditorState, 3);
        ASSERT_EQ(db.EditorCar, Own);
        db.Scrub = scrub;
        // Plays the part of a preview that moved the car after Open; of the two scrubs tried,
        // closing at 0 undoes it.
        Own->Body.position = start + bVector3(40, 0, 0);
        CameraEditor::Close();
        EXPECT_EQ(db.EditorState, 0);
        const float moved = bDistBetween(Own->Body.position, start);
        if (scrub == 0.0f)
            EXPECT_LT(moved, 0.01f);
        else
            EXPECT_NEAR(moved, 40.0f, 0.01f) << "the preview's placement stays";
        Own->Body.position = start;
    }
    EXPECT_EQ(db.Journal, nullptr) << "the editor's buffers go when it closes";
}
