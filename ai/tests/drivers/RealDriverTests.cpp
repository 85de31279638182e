// The player's driver: steering bytes, pedals and reverse, the gearbox modes,
// hydraulics, the hold of every race state but racing, a lost device, and its
// snapshot block.
#include "ai/tests/ScriptedPad.h"

#include "ai/controllers/RealController.h"
#include "ai/drivers/RealDriver.h"
#include "base/SnapshotStream.h"
#include "cars/ride/RideInfo.h"
#include "input/JoystickEvent.h"
#include "base/WorldTime.h"
#include "race/replay/ReplayManager.h"

namespace aitest
{
namespace
{

// Driver points at the driver the car itself holds, so a test reads and writes its fields directly
// but must not delete it.
class RealDriverTest : public PlayerCarTest
{
  protected:
    RealDriver *Driver = nullptr;

    // The car must exist before its driver can be fetched, and the cast is unchecked: it relies on
    // the real controller having given the car a RealDriver.
    void SetUp() override
    {
        PlayerCarTest::SetUp();
        AddPlayerCar(CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        Driver = static_cast<RealDriver *>(TheCar->Driver);
        BindPad();
    }

    // A ride with hydraulics of a level, as a saved ride brings it back.
    void SetHydraulicsLevel(int level)
    {
        // The ride has its own block written, one byte in it changed, and the block read back. The
        // level sits at offset 7, four bytes of type plus three flags, so a field added ahead of
        // it in the ride's block means changing this index.
        SnapshotStream s;
        s.Start(SNAPSHOT_WRITE);
        TheCar->Ride->DoSnapshot(&s);
        s.Finish();
        s.Data[7] = (uint8_t)level;  // after the type and three flag bytes
        s.Start(SNAPSHOT_READ);
        TheCar->Ride->DoSnapshot(&s);
        ASSERT_EQ(TheCar->Ride->GetHydraulicsLevel(), level);
    }

    // The driver runs first and the clock moves afterwards, so an update sees the time left by the
    // steps before it, not its own dt. The hydraulics timing below depends on this order.
    void DriverStep(float dt = 1.0f / 60.0f)
    {
        Driver->Update(dt);
        AdvanceClock(dt);
    }

    static void AdvanceClock(float dt) { racetest::AdvanceWorldClock(dt); }
};

TEST_F(RealDriverTest, SteeringBytesReachBothEndsExactly)
{
    // The two halves of the byte range have different lengths. Up to 128 the input is (128 - byte)
    // / 128, so 64 gives 0.5; above it the divisor is 127, so 192 gives -64/127 and 255 gives
    // exactly -1.
    const struct
    {
        int Byte;
        float Input;
    } cases[] = {{0, 1.0f}, {64, 0.5f}, {128, 0.0f}, {192, -64.0f / 127.0f}, {255, -1.0f}};
    for (const auto &c : cases)
    {
        Driver->HandleEvent(JOY_EVENT_STEER_ANALOG, c.Byte);
        EXPECT_EQ(Driver->SteerInput, c.Input) << c.Byte;
        Driver->HandleEvent(JOY_EVENT_STEER, c.Byte);
        EXPECT_EQ(Driver->SteerInput, c.Input) << "digital " << c.Byte;
        EXPECT_EQ(Driver->SteerAnalog, 128) << "the other value rests";
        // Puts the digital value back at its centre, so the next analog case is not mixed with
        // this one.
        Driver->HandleEvent(JOY_EVENT_STEER, 128);
    }
    // Through the pump: the stick full left.
    Pad.Set(-10000, 0);
    // The input reaches the driver through the pad's frame here, not by a direct HandleEvent. Full
    // left must be exact, while full right only has to pass 0.97 of the range.
    Pad.Frame();
    EXPECT_EQ(Driver->SteerInput, 1.0f);
    Pad.Set(10000, 0);
    Pad.Frame();
    EXPECT_LT(Driver->SteerInput, -0.97f);
}

TEST_F(RealDriverTest, HoldingTheBrakeAtRestReverses)
{
    // 179 / 255 is about 0.702, which doubles to 1.404 and is cut to 1. Gear request 0 is reverse.
    Driver->HandleEvent(JOY_EVENT_BRAKE, 179);  // 0.7
    DriverStep();
    EXPECT_EQ(Driver->Reversing, 1);
    EXPECT_FLOAT_EQ(Driver->Gas, 1.0f) << "the brake doubled, at most 1";
    EXPECT_EQ(Driver->Brake, 0.0f);
    EXPECT_EQ(Driver->GearRequest, 0);

    // Backing at 3 m/s the lighter brake still drives backward, doubled.
    MoveBody(TheCar, TheCar->Body.position, bVector3(-3, 0, 0));
    // DriverStep runs no physics, so the forward speed is written by hand to agree with the
    // velocity. 102 / 255 is 0.4, which doubles to 0.8 and stays under the cap.
    TheCar->Body.forwardSpeed = -3.0f;
    Driver->HandleEvent(JOY_EVENT_BRAKE, 102);  // 0.4
    DriverStep();
    EXPECT_NEAR(Driver->Gas, 0.8f, 1e-6f);
    EXPECT_EQ(Driver->GearRequest, 0);

    // The throttle brakes the backing car; released, the gear goes back to automatic.
    Driver->HandleEvent(JOY_EVENT_BRAKE, 0);
    // The brake is let go first, so the full throttle alone decides the result: while the car
    // rolls backward it comes out as brake, not gas.
    Driver->HandleEvent(JOY_EVENT_THROTTLE, 255);
    DriverStep();
    EXPECT_EQ(Driver->Brake, 1.0f);
    EXPECT_EQ(Driver->Gas, 0.0f);
    EXPECT_EQ(Driver->GearRequest, -1);

    // Moving forward, the brake is a brake.
    MoveBody(TheCar, TheCar->Body.position, bVector3(10, 0, 0));
    Driver->HandleEvent(JOY_EVENT_THROTTLE, 0);
    Driver->HandleEvent(JOY_EVENT_BRAKE, 255);
    DriverStep();
    EXPECT_EQ(Driver->Brake, 1.0f);
    EXPECT_EQ(Driver->Gas, 0.0f);
    EXPECT_NE(Driver->GearRequest, 0);
}

TEST_F(RealDriverTest, ShiftingInEachTransmissionMode)
{
    // Gear indices count reverse as 0 and first gear as 2, so the top gear's index is the gear
    // count plus one: five gears give 6. Needing more than 3 leaves room to step below the top
    // without reaching first.
    const int top = TheCar->Tuning->Drivetrain.GearCount + 1;
    ASSERT_GT(top, 3);

    // Mode 1: the request steps between 1 and top + 1... of the gear indices.
    ASSERT_TRUE(Driver->SetTransmissionMode(TRANSMISSION_MANUAL));
    // The car's gear and the request are set together, so the shift up starts at the upper limit
    // by either measure.
    TheCar->Body.gear = top;
    Driver->GearRequest = top;
    Driver->HandleEvent(JOY_EVENT_SHIFTUP, 255);
    EXPECT_EQ(Driver->GearRequest, top) << "up from the top gear stays";
    Driver->HandleEvent(JOY_EVENT_SHIFTDOWN, 255);
    EXPECT_EQ(Driver->GearRequest, top - 1);
    Driver->HandleEvent(JOY_EVENT_SHIFTDOWN, 0);
    EXPECT_EQ(Driver->GearRequest, top - 1) << "releases do not shift";
    // At the lower limit a shift down changes nothing. ReleaseGear then takes the request from 1
    // to first gear, index 2.
    Driver->GearRequest = 1;
    Driver->HandleEvent(JOY_EVENT_SHIFTDOWN_ALTERNATE, 255);
    EXPECT_EQ(Driver->GearRequest, 1);
    Driver->ReleaseGear();
    EXPECT_EQ(Driver->GearRequest, 2);

    // Mode 2: the gear target, kept between first gear and the top gear.
    Driver->SetTransmissionMode(5);
    // Asking for mode 5 ends in the gear target mode, and the request starts at -1 until a shift
    // button is used.
    EXPECT_EQ(Driver->Transmission, TRANSMISSION_GEAR_TARGET);
    EXPECT_EQ(Driver->GearRequest, -1);
    // The first shift counts from the gear the car is in: top - 1 becomes a target of top. The
    // request turns to -2 while the wanted gear is held in GearTarget.
    TheCar->Body.gear = top - 1;
    Driver->HandleEvent(JOY_EVENT_SHIFTUP, 255);
    EXPECT_EQ(Driver->GearRequest, -2);
    EXPECT_EQ(Driver->GearTarget, top);
    for (int i = 0; i < 3; i++)
        Driver->HandleEvent(JOY_EVENT_SHIFTUP, 255);
    EXPECT_EQ(Driver->GearTarget, top);
    // Twelve presses are meant to be more than there are gears, so the target would run below 2 if
    // it were not limited.
    for (int i = 0; i < 12; i++)
        Driver->HandleEvent(JOY_EVENT_SHIFTDOWN, 255);
    EXPECT_EQ(Driver->GearTarget, 2);

    // Mode 0 ignores the shift buttons.
    Driver->SetTransmissionMode(TRANSMISSION_AUTOMATIC);
    Driver->HandleEvent(JOY_EVENT_SHIFTUP, 255);
    EXPECT_EQ(Driver->GearRequest, -1);
}

TEST_F(RealDriverTest, HeldInEveryRaceStateButRacing)
{
    // The throttle stays down through all the states, so the full brake and gear 1 come from the
    // hold and not from a resting pad. Racing comes last, which also shows that the hold is let
    // go.
    Driver->HandleEvent(JOY_EVENT_THROTTLE, 255);
    for (int state : {(int)RACE_STAGE_COUNTDOWN, 7, (int)RACE_STAGE_NONE, (int)RACE_STAGE_RACING})
    {
        TheRace->SetState(state);
        DriverStep();
        const bool held = state != RACE_STAGE_RACING;
        EXPECT_EQ(Driver->Held, held ? 1 : 0) << state;
        EXPECT_EQ(Driver->Brake, held ? 1.0f : 0.0f) << state;
        EXPECT_EQ(Driver->GearRequest, held ? 1 : -1) << state;
    }
    // A driver made before the race is racing starts held.
    TheRace->SetState(RACE_STAGE_COUNTDOWN);
    // A second driver for the same car, made during the countdown. It is never stepped, so Held
    // can only come from its construction.
    RealDriver early(TheCar, true);
    EXPECT_EQ(early.Held, 1);
    TheRace->SetState(RACE_STAGE_RACING);
}

// The handbrake pulled above 0.5 above 10 m/s scores the replay's "EBrake"
// highlight (1) on every eighth frame.
TEST_F(RealDriverTest, AHandbrakeTurnAtSpeedScoresTheReplayEveryEighthFrame)
{
    // The manager is a global made just for this test. It is deleted and set to null at the end,
    // so that later tests do not find a stale one.
    TheReplayManager = new ReplayManager();
    TheReplayManager->StartRecording();
    SnapshotStream *replay = TheReplayManager->TakeSnapshot("INSTANT_REPLAY");
    ASSERT_NE(replay, nullptr);
    TheReplayManager->Recording = 1;
    // Both limits are strict. 128 / 255 is 0.502 and scores, 127 / 255 is 0.498 and does not, nor
    // does exactly 10 m/s. Sixteen frames hold two eighth frames, worth 1 each, hence 2.
    const struct
    {
        int EBrake;
        float Speed;
        float Score;  // over 16 frames
    } cases[] = {{255, 15.0f, 2.0f}, {128, 15.0f, 2.0f}, {127, 15.0f, 0.0f}, {255, 10.0f, 0.0f}};
    for (const auto &c : cases)
    {
        Driver->HandleEvent(JOY_EVENT_EBRAKE, c.EBrake);
        TheCar->Body.speed = c.Speed;
        // The score adds up across the cases, so each one is measured as a difference.
        const float before = replay->Score;
        for (int frame = 0; frame < 16; frame++)
        {
            // The frame number is set by hand because Update is called directly and nothing here
            // moves the clock.
            gWorldTime.FrameCounter = frame;
            Driver->Update(1.0f / 60.0f);
        }
        EXPECT_EQ(replay->Score - before, c.Score) << c.EBrake << " at " << c.Speed;
    }
    delete TheReplayManager;
    TheReplayManager = nullptr;
}

TEST_F(RealDriverTest, ALostDeviceLeavesEveryInputAtRest)
{
    SetHydraulicsLevel(2);
    Driver->HandleEvent(JOY_EVENT_THROTTLE, 255);
    Driver->HandleEvent(JOY_EVENT_EBRAKE, 255);
    Driver->HandleEvent(JOY_EVENT_STEER, 0);
    // These two are written straight into the driver, to give the loss of the device something to
    // clear.
    Driver->HydraulicBounce[1] = Driver->HydraulicPressurize[2] = 1.0f;
    DriverStep();
    EXPECT_EQ(Driver->Gas, 1.0f);
    EXPECT_EQ(Driver->Handbrake, 1.0f);

    InputScriptRemoveDevice(Pad.Device);
    // The removal is noticed only as frames are pumped. The limit of 40 keeps a failure from
    // looping forever, and the assertion after it reports one.
    for (int i = 0; i < 40 && IsJoystickConnected(0); i++)
        Pad.Frame();
    ASSERT_FALSE(IsJoystickConnected(0));
    DriverStep();
    EXPECT_EQ(Driver->Gas, 0.0f);
    EXPECT_EQ(Driver->Brake, 0.0f);
    EXPECT_EQ(Driver->Handbrake, 0.0f);
    EXPECT_EQ(Driver->SteerInput, 0.0f);
    // The steering byte rests at 128, not 0: zero would be full left.
    EXPECT_EQ(Driver->SteerDigital, 128);
    EXPECT_EQ(Driver->HydraulicBounce[1], 0.0f);
    EXPECT_EQ(Driver->HydraulicPressurize[2], 0.0f);
}

TEST_F(RealDriverTest, HydraulicsBounceAtWalkingPaceAndDropAt31Mph)
{
    SetHydraulicsLevel(2);
    DriverStep();
    ASSERT_EQ(Driver->HydraulicsAllowed, 1);
    Driver->HandleEvent(JOY_EVENT_HYDRAULIC_BOUNCE_ANALOG_LR, 0);  // side axis +1
    Driver->HandleEvent(JOY_EVENT_HYDRAULIC_BOUNCE, 255);
    // The second update still sees only 0.1 s since the press, because the clock moves after it.
    // The third sees 0.25 s, past the 0.22 s a press needs.
    DriverStep(0.1f);
    DriverStep(0.15f);
    EXPECT_EQ(Driver->HydraulicsState, HYDRAULICS_OFF) << "a press takes 0.22 s";
    DriverStep();
    ASSERT_EQ(Driver->HydraulicsState, HYDRAULICS_BOUNCE);
    EXPECT_TRUE(Driver->Query21());
    // Wheels 0 and 3 share a side, and 0 and 1 are the front pair, as the pressurize checks below
    // show.
    EXPECT_EQ(Driver->HydraulicBounce[0], 1.0f);
    EXPECT_EQ(Driver->HydraulicBounce[3], 1.0f);
    EXPECT_EQ(Driver->HydraulicBounce[1], 0.0f);
    Driver->HandleEvent(JOY_EVENT_THROTTLE, 255);
    EXPECT_EQ(Driver->ThrottleInput, 0.0f) << "no throttle while bouncing";

    // Pressurizing the front pair.
    Driver->HandleEvent(JOY_EVENT_HYDRAULIC_BOUNCE, 0);
    EXPECT_EQ(Driver->HydraulicsState, HYDRAULICS_OFF);
    Driver->HandleEvent(JOY_EVENT_HYDRAULIC_PRESSURIZE_ANALOG_UD, 0);  // front-back +1
    Driver->HandleEvent(JOY_EVENT_HYDRAULIC_PRESSURIZE, 255);
    DriverStep(0.25f);
    DriverStep();
    ASSERT_EQ(Driver->HydraulicsState, HYDRAULICS_PRESSURIZE);
    EXPECT_EQ(Driver->PressurizeLatch, 1) << "the wheels were down";
    EXPECT_EQ(Driver->HydraulicPressurize[0], 1.0f);
    EXPECT_EQ(Driver->HydraulicPressurize[1], 1.0f);
    EXPECT_EQ(Driver->HydraulicPressurize[2], 0.0f);

    // At 31 mph every input and the state go.
    MoveBody(TheCar, TheCar->Body.position, bVector3(31.0f / 2.237f, 0, 0));
    DriverStep();
    EXPECT_EQ(Driver->HydraulicsAllowed, 0);
    EXPECT_EQ(Driver->HydraulicsState, HYDRAULICS_OFF);
    for (int i = 0; i < CAR_DRIVER_WHEELS; i++)
    {
        EXPECT_EQ(Driver->HydraulicBounce[i], 0.0f) << i;
        EXPECT_EQ(Driver->HydraulicPressurize[i], 0.0f) << i;
    }
    EXPECT_EQ(Driver->PressurizeFrontBack, 0.0f);
}

TEST_F(RealDriverTest, TheSnapshotBlockBringsTheDriverBack)
{
    // The values are chosen away from rest, so a field left out of the block would show up as a
    // difference in the driver read back.
    Driver->HandleEvent(JOY_EVENT_THROTTLE_ANALOG, 200);
    Driver->HandleEvent(JOY_EVENT_STEER_ANALOG, 40);
    Driver->SetTransmissionMode(TRANSMISSION_CLUTCH);
    Driver->HydraulicPressurize[2] = 1.0f;
    Driver->BounceSide = -0.5f;
    DriverStep();
    SnapshotStream s;
    s.Start(SNAPSHOT_WRITE);
    Driver->DoSnapshot(&s);
    s.Finish();
    RealDriver back(TheCar, true);
    s.Start(SNAPSHOT_READ);
    back.DoSnapshot(&s);
    // The reader must use exactly the bytes the writer made; a field on only one side of
    // DoSnapshot would leave the two apart.
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(back.Port, 0);
    EXPECT_EQ(back.Transmission, TRANSMISSION_CLUTCH);
    EXPECT_EQ(back.ThrottleAnalog, 200);
    EXPECT_EQ(back.SteerInput, Driver->SteerInput);
    EXPECT_EQ(back.Steering, Driver->Steering);
    EXPECT_EQ(back.SteeringModel.CurrentLock, Driver->SteeringModel.CurrentLock);
    EXPECT_EQ(back.Gas, Driver->Gas);
    EXPECT_EQ(back.HydraulicPressurize[2], 1.0f);
    EXPECT_EQ(back.BounceSide, -0.5f);
    EXPECT_EQ(back.Attached, 0) << "not part of the block";
}

} // namespace
} // namespace aitest
