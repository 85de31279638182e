// The showroom camera's moves: their duration, the ease, manual input and its limits.
#include "anim/tests/cameras/CameraTestSupport.h"

#include <cmath>

using cameratest::CameraRaceTest;

namespace
{
using ShowroomCameraTest = CameraRaceTest;

// Fields not set here stay zero. The look point is the same for each shot, so moves in these tests
// differ in field of view and eye alone.
ShowroomShot Shot(float fov, const bVector3 &eye)
{
    ShowroomShot s = {};
    s.fov = fov;
    s.look = bVector3(0, 0, 0.5f);
    s.eye = eye;
    return s;
}
} // namespace

TEST_F(ShowroomCameraTest, AMoveTakesItsTimeOrTheMinimum)
{
    auto *m = new SelectCarCameraMover(1);
    m->SetHome(Shot(40.0f, bVector3(0, -5, 2)));
    // With no minimum the computed time shows through: a field of view change of 30 with the eye
    // at rest gives 0.198. The preset below then has to raise its own time to 0.3.
    m->minimumDuration = 0.0f;
    m->StartMove(Shot(70.0f, bVector3(0, -5, 2)), 0, 0);
    EXPECT_NEAR(m->duration, 0.198f, 1e-4f);
    m->GoToPreset(Shot(40.0f, bVector3(0, -5, 2)), 0, 0, false);
    EXPECT_NEAR(m->duration, 0.3f, 1e-6f) << "raised to a preset's minimum";
    EXPECT_TRUE(m->ReturnFromPreset(true));
    EXPECT_NEAR(m->duration, 2.5f, 1e-6f);
    EXPECT_FALSE(m->ReturnFromPreset(true)) << "only once";
}

TEST_F(ShowroomCameraTest, TheEaseStartsAndEndsAtRest)
{
    EXPECT_EQ(ShowroomEase(0.0f), 0.0f);
    EXPECT_NEAR(ShowroomEase(0.5f), 0.5f, 1e-4f);
    EXPECT_EQ(ShowroomEase(1.0f), 1.0f);
    // A straight line would give 0.01 here, ten times the bound.
    EXPECT_LT(ShowroomEase(0.01f), 0.001f) << "no slope at the start";
    EXPECT_GT(ShowroomEase(0.99f), 0.999f) << "none at the end";
}

TEST_F(ShowroomCameraTest, ManualInputWaitsForTheMoveAndTheEyeStopsAtItsLimit)
{
    auto *m = new SelectCarCameraMover(1);
    m->SetHome(Shot(40.0f, bVector3(0, -5, 2)));
    m->StartMove(Shot(40.0f, bVector3(0, -4, 3)), 0, 0);
    m->SetZoomInput(1.0f);
    EXPECT_EQ(m->zoomInput, 0.0f) << "ignored while moving";
    EXPECT_EQ(m->moveState, SHOWROOM_MOVING);
    // The count keeps a move that never arrives from hanging the test; the state check after the
    // loop reports it instead.
    for (int i = 0; i < 200 && m->moveState == SHOWROOM_MOVING; i++) m->Update();
    EXPECT_EQ(m->moveState, SHOWROOM_ARRIVED);
    EXPECT_NEAR(m->current.eye.z, 3.0f, 1e-5f);
    m->SetZoomInput(1.0f);
    EXPECT_EQ(m->moveState, SHOWROOM_MANUAL);
    // The zoom input is set once and stays in force from one Update to the next, so 200 frames
    // push the eye against the limit and hold it there.
    for (int i = 0; i < 200; i++) m->Update();
    EXPECT_EQ(m->current.eye.z, 5.2f);
    EXPECT_NEAR(m->camera->position.z, 5.2f, 1e-4f);
    // The zoom input is still held, so a single Update is enough to carry the eye past 5.2.
    m->freeCamera = 1;
    m->Update();
    EXPECT_GT(m->current.eye.z, 5.2f) << "the free camera has no limit";
}

TEST_F(ShowroomCameraTest, GoingToAShotMakesItHome)
{
    auto *m = new SelectCarCameraMover(1);
    m->SetHome(Shot(40.0f, bVector3(0, -5, 2)));
    m->GoTo(Shot(50.0f, bVector3(1, -3, 2)));
    for (int i = 0; i < 400 && m->moveState == SHOWROOM_MOVING; i++) m->Update();
    // Home now holds the target's 50 and x = 1 in place of the 40 and 0 given to SetHome, and the
    // flag that asked for the save is cleared.
    EXPECT_EQ(m->home.fov, 50.0f);
    EXPECT_EQ(m->home.eye.x, 1.0f);
    EXPECT_EQ(m->saveOnArrival, 0);
}
