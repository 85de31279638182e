// The drag driver (the AI steers, the player drives and changes lanes) and
// the null driver (it keeps what was set from outside).
#include "ai/tests/ScriptedPad.h"

#include "ai/controllers/DragController.h"
#include "ai/drivers/DragDriver.h"
#include "ai/drivers/NullDriver.h"
#include "input/JoystickEvent.h"

namespace aitest
{
namespace
{

// These tests pin down who controls what on two drivers. The null driver is called directly and
// must hand back the values given to it. The drag driver sits on a player's car: pad events or
// direct lane events go in, and the tests read the pedals and gears from its Player part, the
// steering from the driver and lane requests from the controller.
TEST(NullDriver, KeepsWhatWasSetFromOutside)
{
    NullDriver d;
    EXPECT_EQ(d.GetCarId(), -99999);
    d.SetGas(0.4f);
    d.SetBrake(0.3f);
    d.SetHandbrake(1.0f);
    d.Steering = 0x1234;
    DriveTarget target;
    target.Clear();
    target.Count = 3;
    d.SetDriveTarget(target);
    d.SetSpeedCommand(30.0f, 1.0f, 0.0f, true);
    d.SetAimPoint(5.0f, 6.0f);
    // One whole second in a single step, so a driver that eased its pedals or steering back would
    // fail the checks below.
    d.Update(1.0f);
    EXPECT_EQ(d.Gas, 0.4f);
    EXPECT_EQ(d.Brake, 0.3f);
    EXPECT_EQ(d.Handbrake, 1.0f);
    EXPECT_EQ(d.Steering, 0x1234);
    EXPECT_EQ(d.Target.Count, 0) << "a target is ignored";
    EXPECT_EQ(d.GetAimPoint(), nullptr);
}

class DragDriverTest : public PlayerCarTest
{
  protected:
    DragDriver *Driver = nullptr;
    DragController *Controller = nullptr;

    void SetUp() override
    {
        PlayerCarTest::SetUp();
        TheRaceParameters.DragRace = 1;
        AddPlayerCar(CONTROLLER_KIND_NULL);
        // Set before the switch of controller, so the first test can see 0.3 carried over to the
        // driver that replaces this one.
        TheCar->Driver->SetGas(0.3f);
        ASSERT_TRUE(TheCar->SetController(CONTROLLER_KIND_DRAG));
        GetWorld()->RebuildCarArray();
        // Both pointers are fetched only after the switch, which replaces the car's driver; the
        // unchecked casts hold only for the drag kind.
        Controller = static_cast<DragController *>(TheCar->Controller);
        Driver = static_cast<DragDriver *>(TheCar->Driver);
        BindPad();
    }
};

TEST_F(DragDriverTest, ThePlayerDrivesButDoesNotSteer)
{
    EXPECT_EQ(Driver->Player.Gas, 0.3f) << "taken from the previous driver";
    EXPECT_EQ(Driver->Gas, 0.3f);
    EXPECT_EQ(Driver->Player.SteeringEnabled, 0);
    EXPECT_EQ(Driver->Player.Held, 0) << "released: the race is racing";
    EXPECT_EQ(Driver->GetJoystickPort(), 0);

    Pad.Set(10000, -10000);  // full right, full throttle
    for (int i = 0; i < 5; i++)
    {
        Pad.Frame();
        Step();
    }
    EXPECT_EQ(Driver->Steering, 0) << "steering events do not steer a drag car";
    EXPECT_EQ(Driver->Player.SteerInput, 0.0f);
    EXPECT_GT(Driver->Gas, 0.9f) << "the player's throttle";
    EXPECT_EQ(Driver->Gas, Driver->Player.Gas);

    // The gears are the player's.
    Driver->SetGearRequest(4);
    EXPECT_EQ(Driver->Player.GearRequest, 4);
    EXPECT_EQ(Driver->GetGearRequest(), 4);
    EXPECT_TRUE(Driver->SetTransmissionMode(TRANSMISSION_MANUAL));
    EXPECT_EQ(Driver->Player.Transmission, TRANSMISSION_MANUAL);
}

TEST_F(DragDriverTest, TheAISteersAlongTheTargetWhileThePlayersPedalsDrive)
{
    // A lane 3 m to the car's left, 20 m on.
    DriveTarget t;
    t.Clear();
    const bVector3 p = TheCar->Body.position;
    const bVector3 f = TheCar->GetForwardVector();
    // Forward turned 90 degrees to the left: heading (1, 0) gives (0, 1).
    const bVector3 left(-f.y, f.x, 0.0f);
    // Eleven points, 10 m apart, from 20 m to 120 m ahead.
    for (int k = 2; k <= 12; k++)
        t.AddPoint(p + f * (10.0f * (float)k) + left * 3.0f, DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD,
                   DRIVE_TARGET_NO_LINE, false, nullptr);
    Driver->SetDriveTarget(t);
    Driver->SetSpeedCommand(1.0f, 0.0f, 0.0f, true);
    // The pad contradicts the AI on both counts, stick right against a lane on the left and full
    // throttle against a 1 m/s command, so each result shows whose input was used.
    Pad.Set(10000, -10000);  // full right, full throttle
    for (int i = 0; i < 5; i++)
    {
        Pad.Frame();
        Driver->SetDriveTarget(t);
        Step();
    }
    // The angle is read as signed, because a right turn such as 0xF000 would pass as a large
    // positive number if unsigned; signed it is -4096.
    EXPECT_GT((int16_t)Driver->Steering, 0) << "the AI steers toward the lane (a positive angle turns left)";
    EXPECT_GT(Driver->Gas, 0.9f) << "the player's throttle, not the AI's brake for its slow target";
    EXPECT_EQ(Driver->Brake, Driver->Player.Brake);
    Pad.Set(0, 0);
    Pad.Frame();
}

TEST_F(DragDriverTest, HoldingRightAsksForOneLaneChangeAndLettingGoForNone)
{
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_NONE);
    Driver->HandleLaneEvent(true, 255);
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_RIGHT);
    EXPECT_EQ(Controller->LaneProgress[0], 255);
    // Marker values: a fresh request would put the progress back to 255, as it did above, so 7
    // survives only if the repeats are ignored.
    Controller->LaneProgress[0] = 7;
    Controller->ChangeCounter = 3;
    Driver->HandleLaneEvent(true, 255);
    // Only the low byte counts: 0x1FF still has 255 there, so it is a hold, while 0x100 has 0 and
    // lets go.
    Driver->HandleLaneEvent(true, 0x1FF);
    EXPECT_EQ(Controller->LaneProgress[0], 7) << "held: no new request";
    EXPECT_EQ(Controller->ChangeCounter, 3);
    Driver->HandleLaneEvent(true, 0x100);  // low byte clear: released
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_NONE);
    EXPECT_EQ(Controller->LaneReleased, 1);
    EXPECT_EQ(Controller->ChangeCounter, 0);

    // Through the pump: the stick held right for a while.
    Controller->LaneReleased = 0;
    Pad.Frame();  // the handlers take the stick's state at rest
    Pad.Set(10000, 0);
    Pad.Frame();
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_RIGHT);
    // Another marker: ten more frames with the stick held must not restart the request.
    Controller->ChangeCounter = 9;
    for (int i = 0; i < 10; i++)
        Pad.Frame();
    EXPECT_EQ(Controller->ChangeCounter, 9);
    Pad.Set(0, 0);
    Pad.Frame();
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_NONE);
    // The flag picks the side, false for left; the stick was let go first, so this counts as a new
    // request.
    Driver->HandleLaneEvent(false, 255);
    EXPECT_EQ(Controller->LaneChangeRequest, DRAG_LANE_LEFT);
}

} // namespace
} // namespace aitest
