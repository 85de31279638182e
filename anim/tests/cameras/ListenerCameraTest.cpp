// The listeners hear the race from the player views' cameras: the camera of
// the view whose mover follows a car is what a listener copies, and one
// player writes listener 1 only.
#include "anim/tests/cameras/CameraTestSupport.h"
#include "audio/AudioManager.h"
#include "audio/Listener.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/states/SoundStates.h"

using namespace cameratest;

namespace
{

// Checks that the audio listeners take their position and facing from the camera that follows a
// player's car. The fixture puts the car away from the origin and lets a chase camera snap into
// place behind it on view 1. One test asks the audio camera links for that camera directly. The
// other runs a whole listener update over a hand-built sound state and reads the global listener
// records.
class ListenerCameraTest : public CameraRaceTest
{
  protected:
    void SetUp() override
    {
        CameraRaceTest::SetUp();
        SetCameras({{0, 0, -5.0f, 2.0f, 0.0f}});
        Own->Body.position = bVector3(10.0f, 20.0f, 1.0f);
        auto *m = new CubicCameraMover(1, Own, 0, false, false, true);
        m->SetCameraType(0);
        // This must follow the car's move: the update places the camera from the car's position, 5
        // behind x 10 and so near x 5.
        m->Update();
    }
    void TearDown() override
    {
        // The links are reset while the race still stands, before the base fixture takes it down.
        ResetAudioCameraLinks();
        CameraRaceTest::TearDown();
    }
};

TEST_F(ListenerCameraTest, TheViewFollowingACarGivesItsCamera)
{
    ListenerCameraView v{};
    ASSERT_TRUE(gAudioCameraLinks.GetCarCameraView(Own, &v));
    const Camera *c = eGetView(1)->GetCamera();
    EXPECT_FLOAT_EQ(v.Position[0], c->position.x);
    EXPECT_FLOAT_EQ(v.Position[2], c->position.z);
    EXPECT_NEAR(v.Position[0], 5.0f, 0.05f);  // behind the car facing +x
    EXPECT_GT(v.Facing[0], 0.9f);             // looking along +x
    EXPECT_GT(v.Up[2], 0.9f);                 // z up
    EXPECT_EQ(v.CameraKind, (int)CAMERA_MOVER_CHASE);
    // This car is in the race but no camera mover follows it, so being in the world is not enough
    // to give a listener a camera.
    Car *other = AddCar(2, DRIVER_KIND_RACER, 50.0f, 0.0f, CONTROLLER_KIND_REAL);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(gAudioCameraLinks.GetCarCameraView(other, &v));  // no view follows it
    EXPECT_FALSE(gAudioCameraLinks.GetCarCameraView(nullptr, &v));
}

TEST_F(ListenerCameraTest, OnePlayerWritesListenerOneOnly)
{
    AudioManager manager;
    SndStateManager players;
    players.Kind = SND_KIND_PLAYER_CAR;
    ZJXTunerCar *state = new ZJXTunerCar();
    state->Key = 0;
    state->Emitter = Own;
    players.States = state;
    players.StateCount = 1;
    manager.StateManagers[SND_KIND_PLAYER_CAR] = &players;
    AudioManager *saved = TheAudioManager;
    TheAudioManager = &manager;
    // These odd values mark listener 2, so that a write to its record by the update would show in
    // the checks at the end.
    ListenerRecord second{};
    second.CarPosition[0] = 77.0f;
    second.CameraXZ[1] = -3.0f;
    gListeners[0] = ListenerRecord{};
    gListeners[1] = second;

    ListenerUpdater().Update();

    // The manager and the player states are locals of this test, so the global pointer goes back
    // before they are destroyed. The borrowed pointers are also taken out of both, and the state
    // is deleted here by hand.
    TheAudioManager = saved;
    manager.StateManagers[SND_KIND_PLAYER_CAR] = nullptr;
    players.States = nullptr;
    delete state;
    const Camera *c = eGetView(1)->GetCamera();
    const ListenerRecord &first = gListeners[0];
    EXPECT_EQ(first.CameraCar, Own);
    EXPECT_FLOAT_EQ(first.CameraPosition[1], c->position.y);
    EXPECT_FLOAT_EQ(first.CarPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(first.CarPosition[1], 20.0f);
    // The vector runs from the camera to the car, so it is positive for a camera behind a car
    // facing +x: about 10 - 5 = 5.
    EXPECT_NEAR(first.CameraToCar[0], 10.0f - c->position.x, 1e-4f);
    EXPECT_NEAR(first.CarFacing[0], 1.0f, 1e-5f);
    EXPECT_NEAR(first.Facing[0], 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(first.BlendedCameraXZ[0], first.CameraXZ[0]);  // alone: its own values
    EXPECT_EQ(first.Environment, 0);
    EXPECT_FLOAT_EQ(gListeners[1].CarPosition[0], 77.0f);  // listener 2 keeps its values
    EXPECT_FLOAT_EQ(gListeners[1].CameraXZ[1], -3.0f);
    // The marked record began with a null car, and one player must leave it so.
    EXPECT_EQ(gListeners[1].CameraCar, nullptr);
}

} // namespace
