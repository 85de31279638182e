// The garage's camera views: a view change turns the car the shorter way, the trunk audio slots
// share the audio view and the vinyl slots take the view of the vinyl's kind, the showcase views
// cycle after five minutes without input, each held 1200 drawn frames after the camera arrives,
// pad input brings the free camera back, an unplugged orbiting pad stops the orbit, and the orbit
// keeps the eye between its heights. The mouse orbits too: a drag turns and raises the camera by
// the pointer's movement, letting go or a generic dialog stops it, the wheel counts as input. The
// turntable's sound runs while the car turns and stops when it stands still.
#include "anim/cameras/CameraMovers.h"
#include "audio/AudioManager.h"
#include "audio/AudioNotification.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/garage/GarageMainScreen.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "render/passes/RenderFrame.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const float kStep = 1.0f / 60.0f;
int sFrames;

TEST(GarageCameraViewsTest, AViewChangeTurnsTheShorterWay)
{
    struct Case
    {
        float From, To, Delta;
    };
    const Case cases[] = {{350.0f, 10.0f, 20.0f},  {0.0f, 180.0f, -180.0f}, {10.0f, 350.0f, -20.0f},
                          {90.0f, 270.0f, -180.0f}, {-10.0f, 20.0f, 30.0f},  {720.0f, 45.0f, 45.0f},
                          {305.7729f, 125.288f, 179.5151f}};
    for (const Case &c : cases) EXPECT_NEAR(GarageSpinDelta(c.From, c.To), c.Delta, 1e-3f) << c.From << " to " << c.To;
}

TEST(GarageCameraViewsTest, TrunkAudioVinylAndSpecialEngineSlotsFindTheirRows)
{
    for (int set = 0; set < 2; set++)
        for (uint32_t slot = 35; slot <= 46; slot++)
        {
            const GarageCameraView *v = FindGarageCameraView(slot, set, false, nullptr);
            ASSERT_NE(v, nullptr) << slot;
            EXPECT_EQ(v->ViewId, 34u) << slot;
        }
    EXPECT_EQ(FindGarageCameraView(34, 0, false, nullptr)->Eye[1], -2.0f) << "the audio view's own eye";
    // A vinyl of kind 20 (its kind byte's low five bits) gets the vinyl hoods row; an unlisted kind
    // and no part the plain vinyl view.
    CarPart hoods = {}, other = {};
    hoods.LevelAndKit = (2 << 5) | 20;
    other.LevelAndKit = 21;
    const GarageCameraView *v = FindGarageCameraView(65, 0, false, &hoods);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->Eye[2], 5.497f);
    EXPECT_FLOAT_EQ(v->Look[2], 1.099f);
    EXPECT_EQ(FindGarageCameraView(66, 0, false, &other), FindGarageCameraView(64, 0, false, nullptr));
    EXPECT_STREQ(FindGarageCameraView(67, 0, false, nullptr)->Label, "Vinyl Layer0          ");
    // The special engine row: set 1 with the flag only.
    for (uint32_t id : {13u, 68u, 155u})
    {
        EXPECT_FLOAT_EQ(FindGarageCameraView(id, 1, true, nullptr)->Spin, 199.572f) << id;
        EXPECT_NE(FindGarageCameraView(id, 0, true, nullptr)->Spin, 199.572f) << id;
        EXPECT_NE(FindGarageCameraView(id, 1, false, nullptr)->Spin, 199.572f) << id;
    }
    EXPECT_FLOAT_EQ(FindGarageCameraView(13, 1, false, nullptr)->Steer, -22.0f);
    EXPECT_FLOAT_EQ(FindGarageCameraView(161, 1, false, nullptr)->Fov, 37.0f);
    EXPECT_EQ(FindGarageCameraView(999, 0, false, nullptr), nullptr);
    // The seven showcase views are the only ones the idle cycle shows.
    int cycled = 0;
    for (int i = 0; i < GARAGE_CAMERA_ROWS; i++) cycled += GetGarageCameraRow(0, i)->AutoCycle;
    EXPECT_EQ(cycled, 7);
    EXPECT_EQ(GetGarageCameraRow(0, GARAGE_CAMERA_AUTO_CYCLE_FIRST)->ViewId, 0x40302010u);
}

class GarageCameraTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        InitFrontEndEngine();
        RegisterGarageScreens();
        const RideInfo none;
        SetGarageCar(&none, 0, 0);
        SavedStep = TheFrameClock.TimeStep;
        TheFrameClock.TimeStep = kStep;
        sFrames = 0;
        gGarageCameraIdle.GetRenderFrame = [] { return sFrames; };
        // The views with their cameras, for the garage's mover to move.
        eSetupViews();
        EnsureGarageLoaded();
        Garage = FindGarageScreen(0);
        ASSERT_NE(Garage, nullptr);
    }

    void TearDown() override
    {
        PopGarage();
        OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
        gGarageCameraIdle.GetRenderFrame = eGetRenderedFrameCount;
        TheFrameClock.TimeStep = SavedStep;
        ShutdownFrontEndEngine();
        FEScreenClearRegistrations();
        EXPECT_TRUE(Cars.Unload());
    }

    // One frame: the garage, then its camera as the main loop moves it, then a drawn frame.
    void Frame()
    {
        Garage->Update(kStep);
        Garage->CameraMover->Update();
        sFrames++;
    }

    LoadedDemoCars Cars;
    GarageMainScreen *Garage = nullptr;
    float SavedStep = 0.0f;
};

TEST_F(GarageCameraTest, AViewChangeSpinsTheCarTheShorterWayAndHoldsTheOrbitUntilItArrives)
{
    Garage->SpinAngle = 350.0f;
    // The right quarter decal's view stands the car at 30 degrees: 40 up through 0.
    SetGarageCameraView(58, nullptr, 0, false);
    EXPECT_EQ(Garage->CameraHold, 1);
    EXPECT_EQ(Garage->CurrentView, 58);
    float last = 350.0f, turned = 0.0f;
    for (int i = 0; i < 600 && Garage->CameraHold; i++)
    {
        Frame();
        const float step = std::fmod(Garage->SpinAngle - last + 360.0f, 360.0f);
        EXPECT_LT(step, 10.0f) << "always up, frame " << i;
        turned += step;
        last = Garage->SpinAngle;
    }
    EXPECT_EQ(Garage->CameraHold, 0) << "the hold ends with the spin";
    EXPECT_NEAR(turned, 40.0f, 1e-2f);
    EXPECT_NEAR(Garage->SpinAngle, 30.0f, 1e-2f);
    EXPECT_NEAR(Garage->CameraMover->current.fov, 24.0f, 1e-3f) << "the camera went to the view";
    ReleaseGarageCamera(0, true);
    EXPECT_EQ(Garage->CurrentView, -1);
    EXPECT_EQ(Garage->CameraMover->moveState, SHOWROOM_MOVING) << "back to the free camera";
}

TEST_F(GarageCameraTest, AfterFiveIdleMinutesTheShowcaseViewsCycleAndThePadBringsBackTheFreeCamera)
{
    // Just short of five minutes, nothing cycles.
    const int idleFrames = 300 * 60 - 1;
    for (int i = 0; i < idleFrames; i++)
    {
        Frame();
        ASSERT_EQ(gGarageCameraIdle.AutoCycle, 0) << "frame " << i;
    }
    std::vector<int> rows;
    std::vector<int> held;
    int lastRow = -1, arrived = -1;
    for (int i = 0; i < 9 * 1300 && rows.size() < 9; i++)
    {
        Frame();
        ASSERT_EQ(gGarageCameraIdle.AutoCycle, 1);
        // A new row is chosen in the frame its hold runs out, counted from the first frame the
        // camera stood still.
        if (gGarageCameraIdle.LastRow != lastRow)
        {
            if (lastRow >= 0) held.push_back(sFrames - arrived);
            lastRow = gGarageCameraIdle.LastRow;
            rows.push_back(lastRow);
        }
        if (Garage->CameraMover->moveState == SHOWROOM_MOVING)
            arrived = -1;
        else if (arrived < 0)
            arrived = sFrames;
    }
    EXPECT_EQ(rows, (std::vector<int>{42, 43, 44, 45, 46, 47, 48, 42, 43}));
    for (int h : held) EXPECT_EQ(h, 1201) << "each view held 1200 drawn frames after it arrives";
    // The pad: the cycle ends and the camera heads for its free place.
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    Garage->Orbit.HandleEvent(0, JOY_EVENT_CARSEL_ORBIT_RIGHT, 200);
    Frame();
    EXPECT_EQ(gGarageCameraIdle.AutoCycle, 0);
    EXPECT_EQ(Garage->CameraMover->moveState, SHOWROOM_MOVING);
    EXPECT_EQ(Garage->CameraMover->moveEnd.eye.z, Garage->CameraMover->home.eye.z);
}

TEST_F(GarageCameraTest, UnpluggingTheOrbitingPadStopsTheOrbit)
{
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    Garage->Orbit.HandleEvent(0, JOY_EVENT_CARSEL_ORBIT_RIGHT, 255);
    const float start = Garage->SpinAngle;
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_NEAR(std::fmod(Garage->SpinAngle - start + 360.0f, 360.0f), 30.0f, 1e-2f) << "60 degrees a second";
    EXPECT_EQ(Garage->OrbitActive, 1);
    OnJoystickTypeChanged(0, 0, JOYSTICK_TYPE_NONE, nullptr);
    Frame();
    const float stopped = Garage->SpinAngle;
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_EQ(Garage->SpinAngle, stopped);
    EXPECT_EQ(Garage->OrbitActive, 0);
    EXPECT_EQ(Garage->Orbit.LastPort, -1) << "the port forgotten";
}

TEST_F(GarageCameraTest, TheOrbitKeepsTheEyeBetweenItsHeights)
{
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    for (int direction : {JOY_EVENT_CARSEL_ORBIT_UP, JOY_EVENT_CARSEL_ORBIT_DOWN})
    {
        Garage->Orbit.HandleEvent(0, direction, 255);
        for (int i = 0; i < 600; i++)
        {
            Frame();
            const bVector3 &eye = Garage->CameraMover->current.eye;
            ASSERT_GE(eye.z, 1.2f);
            ASSERT_LE(eye.z, 5.2f);
            ASSERT_GE(eye.y, -6.5f);
            ASSERT_LE(eye.y, -0.1f);
        }
        EXPECT_FLOAT_EQ(Garage->CameraMover->current.eye.z, direction == JOY_EVENT_CARSEL_ORBIT_UP ? 5.2f : 1.2f);
    }
}

// The mouse step after the garage's frame, case by case from the same start: the pad orbiting at
// yaw 0.4 and pitch -0.2 from port 0, the idle cycle running and the last input long ago. A drag
// sets the speeds to the movement times 0.5 and counts as input; letting go, or the generic dialog
// up, zeroes them and forgets the port; the parts browser up leaves the orbit alone.
TEST_F(GarageCameraTest, AMouseDragOrbitsAndLettingGoOrTheGenericDialogStopsIt)
{
    struct Case
    {
        const char *Name;
        const char *Over;   // a package up with the garage, or none
        uint8_t Held, Released;
        int32_t MoveX, MoveY;
        float Yaw, Pitch;
        int LastPort;
        bool Input;
    };
    const Case cases[] = {
        {"drag", nullptr, 1, 0, 6, -4, 3.0f, -2.0f, 0, true},
        {"drag standing still", nullptr, 1, 0, 0, 0, 0.0f, 0.0f, 0, true},
        {"moved without a drag", nullptr, 0, 0, 8, 2, 0.4f, -0.2f, 0, false},
        {"let go", nullptr, 0, 1, 5, 5, 0.0f, 0.0f, -1, false},
        {"drag under the generic dialog", "GenericDialog.fng", 1, 0, 6, -4, 0.0f, 0.0f, -1, false},
        {"drag under the parts browser", "UI_GenericParts_Browser.fng", 1, 0, 6, -4, 0.4f, -0.2f, 0, false},
        {"let go under the parts browser", "UI_GenericParts_Browser.fng", 0, 1, 0, 0, 0.0f, 0.0f, -1, false},
    };
    GarageCameraIdle &idle = gGarageCameraIdle;
    for (const Case &c : cases)
    {
        if (c.Over != nullptr)
        {
            ASSERT_TRUE(FEngPushPackage(c.Over, nullptr, 0, nullptr)) << c.Name;
        }
        Garage->Orbit.YawSpeed = 0.4f;
        Garage->Orbit.PitchSpeed = -0.2f;
        Garage->Orbit.LastPort = 0;
        idle.AutoCycle = 1;
        idle.LastInputTime = idle.Clock - 400.0;
        gFEngMouse = FEngMouseState();
        gFEngMouse.DragHeld = c.Held;
        gFEngMouse.DragReleased = c.Released;
        gFEngMouse.MoveX = c.MoveX;
        gFEngMouse.MoveY = c.MoveY;
        Garage->UpdateMouseOrbit();
        EXPECT_FLOAT_EQ(Garage->Orbit.YawSpeed, c.Yaw) << c.Name;
        EXPECT_FLOAT_EQ(Garage->Orbit.PitchSpeed, c.Pitch) << c.Name;
        EXPECT_EQ(Garage->Orbit.LastPort, c.LastPort) << c.Name;
        EXPECT_EQ(idle.AutoCycle, c.Input ? 0 : 1) << c.Name;
        EXPECT_EQ(idle.LastInputTime, c.Input ? idle.Clock : idle.Clock - 400.0) << c.Name;
        if (c.Over != nullptr) FEngPopPackage(c.Over);
    }
    gFEngMouse = FEngMouseState();
    idle.AutoCycle = 0;
}

// A wheel turn counts as input in its frame and the next, not in the one after; under the parts
// browser it does not count.
TEST_F(GarageCameraTest, TheMouseWheelEndsTheIdleCycleInItsFrameAndTheNext)
{
    struct Case
    {
        const char *Over;
        int32_t Wheels[3];
        bool Input[3];
    };
    const Case cases[] = {
        {nullptr, {120, 0, 0}, {true, true, false}},
        {nullptr, {0, -120, 0}, {false, true, true}},
        {"UI_GenericParts_Browser.fng", {120, 0, 0}, {false, false, false}},
    };
    GarageCameraIdle &idle = gGarageCameraIdle;
    for (const Case &c : cases)
    {
        if (c.Over != nullptr)
        {
            ASSERT_TRUE(FEngPushPackage(c.Over, nullptr, 0, nullptr));
        }
        Garage->Orbit.MouseWheelLastFrame = 0;
        for (int frame = 0; frame < 3; frame++)
        {
            idle.AutoCycle = 1;
            gFEngMouse = FEngMouseState();
            gFEngMouse.Wheel = c.Wheels[frame];
            Garage->UpdateMouseOrbit();
            EXPECT_EQ(idle.AutoCycle, c.Input[frame] ? 0 : 1)
                << (c.Over != nullptr ? c.Over : "garage") << ", frame " << frame;
        }
        if (c.Over != nullptr) FEngPopPackage(c.Over);
    }
    gFEngMouse = FEngMouseState();
    idle.AutoCycle = 0;
}

// Through the front end's tick: the drag the frame published turns the car in the next frame, and
// the tick leaves no movement or release behind for the frame after.
TEST_F(GarageCameraTest, ADragPublishedForAFrameTurnsTheCarAndIsGoneAfterTheTick)
{
    gFEngMouse = FEngMouseState();
    gFEngMouse.DragHeld = 1;
    gFEngMouse.MoveX = 2;
    FrontEndTick();
    EXPECT_FLOAT_EQ(Garage->Orbit.YawSpeed, 1.0f);
    EXPECT_EQ(gFEngMouse.MoveX, 0) << "the movement belongs to its frame";
    EXPECT_EQ(gFEngMouse.DragHeld, 1) << "the button is still down";
    const float before = Garage->SpinAngle;
    Frame();
    EXPECT_NEAR(std::fmod(Garage->SpinAngle - before + 360.0f, 360.0f), 1.0f, 1e-3f) << "60 degrees a second";
    gFEngMouse.DragHeld = 0;
    gFEngMouse.DragReleased = 1;
    FrontEndTick();
    EXPECT_EQ(Garage->Orbit.YawSpeed, 0.0f);
    EXPECT_EQ(gFEngMouse.DragReleased, 0);
    gFEngMouse = FEngMouseState();
}

// The turntable's sound (front-end sound 73) starts in the first frame the car's spin changes,
// plays on at the orbit's speed, stops in the first frame the car stands still, and stops with
// the garage when it goes while the car turns.
TEST_F(GarageCameraTest, TheTurntableSoundRunsWhileTheCarTurns)
{
    AudioManager audio{};
    TheAudioManager = &audio;
    const int starts = GetFrontEndSoundCount(), stops = GetFrontEndSoundStopCount();
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(GetFrontEndSoundCount(), starts) << "a car standing still is silent";
    OnJoystickTypeChanged(0, 0, 1, nullptr);
    Garage->Orbit.HandleEvent(0, JOY_EVENT_CARSEL_ORBIT_LEFT, 102);
    Frame();
    EXPECT_EQ(GetFrontEndSoundCount(), starts + 1);
    EXPECT_EQ(GetLastFrontEndSound(), 73);
    EXPECT_EQ(Garage->TurntableSoundPlaying, 1);
    EXPECT_FLOAT_EQ(GarageTurntableSpeed, 102.0f / 255.0f) << "the yaw speed without its sign";
    for (int i = 0; i < 20; i++) Frame();
    EXPECT_EQ(GetFrontEndSoundCount(), starts + 1) << "started once";
    EXPECT_EQ(GetFrontEndSoundStopCount(), stops);
    Garage->Orbit.HandleEvent(0, JOY_EVENT_CARSEL_ORBIT_LEFT, 0);
    Frame();
    EXPECT_EQ(GetFrontEndSoundStopCount(), stops + 1);
    EXPECT_EQ(GetLastStoppedFrontEndSound(), 73);
    EXPECT_EQ(Garage->TurntableSoundPlaying, 0);
    EXPECT_EQ(Garage->TurntableSoundStopped, 1);
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(GetFrontEndSoundStopCount(), stops + 1) << "stopped once";
    EXPECT_EQ(GetFrontEndSoundCount(), starts + 1);

    Garage->Orbit.HandleEvent(0, JOY_EVENT_CARSEL_ORBIT_RIGHT, 255);
    Frame();
    EXPECT_EQ(GetFrontEndSoundCount(), starts + 2);
    PopGarage();
    EXPECT_EQ(FindGarageScreen(0), nullptr);
    EXPECT_EQ(GetFrontEndSoundStopCount(), stops + 2) << "the garage going stops it";
    TheAudioManager = nullptr;
}

} // namespace
