// The player's steering: the pad's lock and rate, the counter-steer assist,
// the wheel's range and lock, a step of no time, and the force feedback that
// only a force-feedback device gets.
#include "ai/tests/AITestSupport.h"
#include "ai/tests/ScriptedPad.h"

#include "ai/drivers/PlayerInputLinks.h"
#include "ai/drivers/RealDriver.h"
#include "base/bAngle.h"
#include "physics/movers/PhysicsMover.h"
#include "physics/vehicle/Wheel.h"
#include "race/coordinator/RaceCoordinator.h"

#include <cmath>

namespace aitest
{
namespace
{

float Degrees(uint16_t angle)
{
    return (float)(int16_t)angle * (360.0f / 65536.0f);
}

class PlayerSteeringTest : public AITest
{
  protected:
    Car *TheCar = nullptr;
    RealDriver *Driver = nullptr;
    PlayerSteering *Steering = nullptr;
    static const int kNoDevicePort = 1;

    void SetUp() override
    {
        AITest::SetUp();
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        Driver = static_cast<RealDriver *>(TheCar->Driver);
        Steering = &Driver->SteeringModel;
    }

    // The car sliding at an angle (degrees, positive: the velocity turned
    // left of the heading +x) at a speed.
    void Slide(float degrees, float speed)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        MoveBody(TheCar, TheCar->Body.position, bVector3(speed * std::cos(r), speed * std::sin(r), 0.0f));
        TheCar->Body.forwardSpeed = speed * std::cos(r);
    }
};

TEST_F(PlayerSteeringTest, AtRestFullPadInputTurnsToFortyDegreesTimesThePedalTermAtTheRate)
{
    const float dt = 1.0f / 60.0f;
    Driver->SetGas(1.0f);  // the pedal term is 1
    float angle = Degrees(Steering->Update(1.0f, dt, kNoDevicePort));
    EXPECT_FLOAT_EQ(Steering->CurrentLock, 40.0f);
    // First step: stick speed 60 a second reads the table's last rate, 3.1.
    EXPECT_NEAR(angle, 180.0f * 3.1f * dt, 1e-2f);
    for (int i = 0; i < 60; i++)
    {
        const float rate = 1.4f * 180.0f * Steering->StickSpeed.GetMean();
        const float next = Degrees(Steering->Update(1.0f, dt, kNoDevicePort));
        EXPECT_LE(next - angle, rate * dt + 1e-3f) << i;
        EXPECT_GE(next, angle) << i;
        angle = next;
    }
    // Held steering widens the lock by up to 1.35, never past 45.
    EXPECT_NEAR(angle, 45.0f, 0.01f);

    // Braking widens the term to 1.75: 70 degrees, held to 45.
    Driver->SetGas(0.0f);
    Driver->SetBrake(1.0f);
    EXPECT_FLOAT_EQ(Steering->ComputePadLock(1.0f), 45.0f);
    Driver->SetBrake(0.0f);
    EXPECT_FLOAT_EQ(Steering->ComputePadLock(0.0f), 45.0f) << "held steering keeps the wider lock";
}

TEST_F(PlayerSteeringTest, CounterSteeringASlideOpensTheLockToTheSlipTimesTheShare)
{
    Slide(20.0f, 20.0f);
    const float slip = TheCar->Body.GetSlipAngle() * 57.29578f;
    ASSERT_NEAR(std::fabs(slip), 20.0f, 0.5f);
    const float against = slip > 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(Steering->ComputePadLock(against), std::fabs(slip) * 0.95f, 1e-3f);
    EXPECT_EQ(Steering->CounterSteer, 1);
    EXPECT_NEAR(Steering->ComputePadLock(against * 0.5f), std::fabs(slip) * 0.7f, 1e-3f) << "the share by input";

    Slide(60.0f, 20.0f);
    EXPECT_NEAR(Steering->ComputePadLock(against), 45.0f * 0.95f, 1e-3f) << "at most 45 x the share";

    // Steering with the slide gets the plain lock of the speed.
    Slide(0.0f, 20.0f * std::cos(20.0f * 3.14159265f / 180.0f));
    const float plain = Steering->ComputePadLock(-against);
    Slide(20.0f, 20.0f);
    EXPECT_FLOAT_EQ(Steering->ComputePadLock(-against), plain);
    EXPECT_LT(plain, std::fabs(slip) * 0.95f);
    // The assist lets go below 5 degrees of slip.
    Slide(3.0f, 20.0f);
    Steering->ComputePadLock(against);
    EXPECT_EQ(Steering->CounterSteer, 0);
}

TEST_F(PlayerSteeringTest, AStepOfNoTimeLeavesTheAngle)
{
    Steering->Update(1.0f, 1.0f / 60.0f, kNoDevicePort);
    const uint16_t angle = Steering->Angle;
    const float shaped = Steering->LastShaped;
    EXPECT_EQ(Steering->Update(-1.0f, 0.0f, kNoDevicePort), angle);
    EXPECT_EQ(Steering->Update(-1.0f, -0.01f, kNoDevicePort), angle);
    EXPECT_EQ(Steering->LastShaped, shaped);
}

// A key held (the digital steering event) steers through the pad's model: at 20 m/s with the gas
// on, the lock settles at the pad table's value there (18.75 degrees, between 20 at 17.8 m/s and 10
// at 35.6 m/s) widened by the held steering's 1.35; and the lock narrows as the speed grows.
TEST_F(PlayerSteeringTest, AHeldKeyTakesThePadsLockBySpeed)
{
    const float dt = 0.01f;
    const struct
    {
        float Speed;
        float Lock;
    } rows[] = {{20.0f, 18.75f * 1.35f}, {35.5556f, 10.0f * 1.35f}, {5.0f, 45.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Speed << " m/s");
        Slide(0.0f, row.Speed);
        Driver->HandleEvent(JOY_EVENT_STEER, 0);
        ASSERT_EQ(Driver->SteerInput, 1.0f) << "the key is full lock";
        Driver->SetGas(1.0f);
        Driver->SetBrake(0.0f);
        Driver->SetHandbrake(0.0f);
        for (int i = 0; i < 100; i++)
        {
            gWorldTime.Seconds += dt;
            gWorldTime.Ticks4000 += 40;
            Steering->Update(Driver->SteerInput, dt, kNoDevicePort);
        }
        EXPECT_NEAR(Steering->CurrentLock, row.Lock, 0.05f);
        EXPECT_NEAR(Degrees(Steering->Angle), row.Lock, 0.05f) << "the wheels turned to the lock";
        // Let go: the history empties before the next speed.
        Driver->HandleEvent(JOY_EVENT_STEER, 128);
        for (int i = 0; i < 100; i++)
        {
            gWorldTime.Seconds += dt;
            gWorldTime.Ticks4000 += 40;
            Steering->Update(Driver->SteerInput, dt, kNoDevicePort);
        }
    }
}

class WheelSteeringTest : public PlayerSteeringTest
{
  protected:
    ScriptedPad Pad;
    RaceCoordinator Coordinator = {};

    void SetUp() override
    {
        PlayerSteeringTest::SetUp();
        Pad.Start(true);
        Coordinator.State = RCSTATE_RACE_IN_PROGRESS;
        TheRaceCoordinator = &Coordinator;
    }

    void TearDown() override
    {
        TheRaceCoordinator = nullptr;
        gPlayerInputLinks = PlayerInputLinks{};
        Pad.Stop();
        PlayerSteeringTest::TearDown();
    }
};

TEST_F(WheelSteeringTest, AWheelInputBeyondItsRangeIsFullLock)
{
    ASSERT_TRUE(IsWheelOpen(0));
    const float dt = 1.0f / 60.0f;
    Steering->FullLock = 1;  // the lock is 45
    Steering->WheelRange = 0.5f;
    EXPECT_NEAR(Degrees(Steering->Update(0.5f, dt, 0)), 45.0f, 0.01f);
    EXPECT_NEAR(Degrees(Steering->Update(0.8f, dt, 0)), 45.0f, 0.01f);
    EXPECT_NEAR(Degrees(Steering->Update(-3.0f, dt, 0)), -45.0f, 0.01f);
    // Half the range reads the wheel curve at 0.5.
    EXPECT_NEAR(Degrees(Steering->Update(0.25f, dt, 0)), 0.288f * 45.0f, 0.01f);
    // A range of 0 or less counts as 1.
    Steering->WheelRange = 0.0f;
    EXPECT_NEAR(Degrees(Steering->Update(0.5f, dt, 0)), 0.288f * 45.0f, 0.01f);
    Steering->WheelRange = -2.0f;
    EXPECT_NEAR(Degrees(Steering->Update(1.0f, dt, 0)), 45.0f, 0.01f);

    // At speed the lock narrows (before any steering is held) unless the
    // full-lock setting holds it at 45.
    MoveBody(TheCar, TheCar->Body.position, bVector3(40, 0, 0));
    EXPECT_NEAR(Degrees(Steering->Update(1.0f, dt, 0)), 45.0f, 0.01f);
    PlayerSteering fresh(TheCar);
    EXPECT_LT(Degrees(fresh.Update(1.0f, dt, 0)), 30.0f);
}

// The player's car as the force feedback asks for it.
Player *FakePlayer()
{
    static int token;
    return reinterpret_cast<Player *>(&token);
}

TEST_F(WheelSteeringTest, OnlyAForceFeedbackDeviceIsSentEffects)
{
    gPlayerInputLinks.IsForceFeedbackOn = [](int) { return true; };
    TheCar->PlayerOwner = FakePlayer();
    InputScriptClearCounters();
    // Port 1 has no device.
    for (int i = 0; i < 5; i++)
        Steering->Update(0.3f, 1.0f / 60.0f, kNoDevicePort);
    EXPECT_EQ(InputScriptGetCounters().EffectCreates, 0);
    EXPECT_EQ(InputScriptGetCounters().EffectStarts, 0);

    // The wheel on port 0 gets its damper and road texture.
    Steering->Update(0.3f, 1.0f / 60.0f, 0);
    EXPECT_GT(InputScriptGetCounters().EffectStarts, 0);
    TheCar->PlayerOwner = nullptr;
}

TEST_F(WheelSteeringTest, TheSideForceIsDividedByTheSettingAndADivisorOfZeroSendsNone)
{
    gPlayerInputLinks.IsForceFeedbackOn = [](int) { return true; };
    TheCar->PlayerOwner = FakePlayer();
    ASSERT_EQ(TheCar->MoverKind, MOVER_KIND_PHYSICS);
    PhysicsMover *mover = static_cast<PhysicsMover *>(TheCar->Mover);
    MoveBody(TheCar, TheCar->Body.position, bVector3(15, 0, 0));
    InputEffectParams effect;
    bool playing = false;
    Steering->SideForceDivisor = 0;
    mover->wheels[0]->forceY = mover->wheels[1]->forceY = 0.35f;
    Steering->UpdateForceFeedback(0.2f, 0);
    EXPECT_FALSE(InputScriptGetEffect(Pad.Device, INPUT_EFFECT_CONSTANT, &effect, &playing)) << "no side force";
    Steering->SideForceDivisor = 7;
    mover->wheels[0]->forceY = mover->wheels[1]->forceY = 0.35f;
    Steering->UpdateForceFeedback(0.2f, 0);
    EXPECT_TRUE(InputScriptGetEffect(Pad.Device, INPUT_EFFECT_CONSTANT, &effect, &playing));
    EXPECT_TRUE(playing);
    TheCar->PlayerOwner = nullptr;
}

// A rough surface under the four wheels (roughness summed above 0.05) jolts
// the wheel, no more often than every 0.15 s.
TEST_F(WheelSteeringTest, ARoughSurfaceJoltsTheWheelAtTheJoltSpacing)
{
    gPlayerInputLinks.IsForceFeedbackOn = [](int) { return true; };
    TheCar->PlayerOwner = FakePlayer();
    MoveBody(TheCar, TheCar->Body.position, bVector3(15, 0, 0));
    CarState &body = TheCar->Body;
    const struct
    {
        float Roughness;  // per wheel
        bool Jolt;
    } cases[] = {{0.0f, false}, {0.012f, false}, {0.013f, true}, {0.05f, true}};
    for (const auto &c : cases)
    {
        for (int i = 0; i < CAR_WHEELS; i++)
            body.wheelRoughness[i] = c.Roughness;
        racetest::AdvanceWorldClock(0.2f);
        Steering->LastSpeed = body.speed;  // no impact jolt
        Steering->LastJoltTime = 0;
        Steering->UpdateForceFeedback(0.2f, 0);
        EXPECT_EQ(Steering->LastJoltTime == gWorldTime.Ticks4000, c.Jolt) << c.Roughness;
    }
    // Within 0.15 s of the last jolt the surface gives none.
    const int32_t last = Steering->LastJoltTime;
    racetest::AdvanceWorldClock(0.1f);
    Steering->UpdateForceFeedback(0.2f, 0);
    EXPECT_EQ(Steering->LastJoltTime, last);
    racetest::AdvanceWorldClock(0.06f);
    Steering->UpdateForceFeedback(0.2f, 0);
    EXPECT_EQ(Steering->LastJoltTime, gWorldTime.Ticks4000) << "0.16 s on";
    TheCar->PlayerOwner = nullptr;
}

TEST_F(PlayerSteeringTest, AGamepadGetsNoEffects)
{
    ScriptedPad pad;
    pad.Start(false);
    RaceCoordinator coordinator = {};
    coordinator.State = RCSTATE_RACE_IN_PROGRESS;
    TheRaceCoordinator = &coordinator;
    gPlayerInputLinks.IsForceFeedbackOn = [](int) { return true; };
    TheCar->PlayerOwner = FakePlayer();
    InputScriptClearCounters();
    for (int i = 0; i < 5; i++)
        Steering->Update(1.0f, 1.0f / 60.0f, 0);
    EXPECT_EQ(InputScriptGetCounters().EffectCreates, 0);
    EXPECT_EQ(InputScriptGetCounters().EffectStarts, 0);
    TheCar->PlayerOwner = nullptr;
    TheRaceCoordinator = nullptr;
    gPlayerInputLinks = PlayerInputLinks{};
    pad.Stop();
}

} // namespace
} // namespace aitest
