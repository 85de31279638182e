// The light-physics mover on the flat test track: its sub-steps, taking over
// a moving car, the shown steering's rate, the frame set-up by settle state
// and hold, the top-speed limit of remote cars, the performance scale, empty
// pools, driving and resting, and its snapshot block.
#include "base/SlotPool.h"
#include "base/SnapshotStream.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/RigidBody.h"
#include "physics/vehicle/Wheel.h"
#include "physics/tests/LightRig.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace physicstest
{
namespace
{

// The mover takes its starting motion from the car state when it is made, so a test fills the
// state first and makes the mover afterwards.
class MellowMoverTest : public LightTest
{
  protected:
    // Only the speed is written here, in both forms the state keeps it. Wheel spin, gear and revs
    // are left as they stand, so a test that needs them to match the road sets them itself. Each
    // call makes a new mover, so a pointer from an earlier call must be fetched again.
    MellowMover *Build(float speed = 0.0f)
    {
        Stand(0.0f, 0.0f);
        State().SetVelocity(bVector3(speed, 0.0f, 0.0f));
        State().forwardSpeed = speed;
        Make(MOVER_KIND_MELLOW);
        return Mellow();
    }
};

TEST_F(MellowMoverTest, AFrameRunsFloorOfSeventyTimesItsLengthPlusOneSubSteps)
{
    ASSERT_NE(Build(10.0f), nullptr);
    struct Case
    {
        float dt;
        int steps;
    };
    // 70 x 1/30 is 2.33, floored to 2, plus one gives 3. 0.1 s lands on the boundary at 7 and
    // gives 8, and a frame of no length still runs one step.
    const Case cases[] = {{1.0f / 30.0f, 3}, {1.0f / 60.0f, 2}, {0.1f, 8}, {0.001f, 1}, {0.0f, 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.dt);
        // The hook counter runs on through all the cases, so each one compares against its own
        // start.
        const int before = Light->StepHooks;
        Step(c.dt);
        EXPECT_EQ(Light->StepHooks - before, c.steps) << "the car's own step runs once a sub-step";
    }
}

TEST_F(MellowMoverTest, AMoverMadeFromAMovingCarKeepsItsMotion)
{
    Stand(0.0f, 0.0f);
    const TuningRecord *t = GetTestTuning();
    // 20 m/s in third gear (index 4 is ratio 1.5; index 3 is 2.1): the wheels
    // roll with the road and the revs match them.
    const float spin = 20.0f / t->Wheels[0].Radius;
    State().SetVelocity(bVector3(20.0f, 0.0f, 0.0f));
    State().forwardSpeed = 20.0f;
    State().angularVelocity = bVector3(0.0f, 0.0f, 0.1f);
    // The spins must agree with speed over radius, or the tyres would slip and the single frame
    // below would change the speed and revs.
    for (int i = 0; i < 4; i++)
        State().wheelSpinSpeed[i] = spin;
    State().gear = 3;
    // 9.549304 is 60 / (2 pi), from rad/s to revolutions a minute.
    State().rpm = spin * t->Drivetrain.FinalDrive[1] * 9.549304f * t->Drivetrain.Ratios[3];
    // Kept aside because the step publishes new revs into the same field.
    const float rpm = State().rpm;
    Driver.SetGas(0.5f);
    ASSERT_NE(Make(MOVER_KIND_MELLOW), nullptr);
    MellowMover *m = Mellow();
    EXPECT_EQ(m->rigidBody->velocity, bVector3(20.0f, 0.0f, 0.0f));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m->mellovator->spin[i], spin) << i;
    EXPECT_EQ(m->mellovator->gear, 3);
    EXPECT_NEAR(m->mellovator->engineRpm, rpm, 1.0f);

    Step();
    EXPECT_NEAR(State().speed, 20.0f, 0.2f) << "one frame on changes little";
    EXPECT_EQ(State().gear, 3);
    EXPECT_NEAR(State().rpm, rpm, 0.02f * rpm);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(State().wheelSpinSpeed[i], spin, 0.03f * spin) << i;
}

TEST_F(MellowMoverTest, TheShownSteeringTurnsAtMostOneHundredTwentyDegreesASecond)
{
    ASSERT_NE(Build(5.0f), nullptr);
    Driver.Steering = bDegToAng(40.0f);
    float last = 0.0f;
    for (int f = 0; f < 30; f++)
    {
        // Alternating frame lengths show that the limit is per second and not per frame: 4 degrees
        // in the long frames, 2 in the short. At 6 degrees a pair, the 40 are reached in the 13th
        // frame, well within the 30.
        const float dt = f % 2 ? 1.0f / 60.0f : 1.0f / 30.0f;
        Step(dt);
        float shown = bAngToDeg(State().steeringAngle);
        // The angle is unsigned and wraps, so a small left-over below zero would read as nearly
        // 360.
        if (shown > 180.0f) shown -= 360.0f;
        EXPECT_LE(bAbs(shown - last), 120.0f * dt + 0.01f) << f;
        last = shown;
    }
    EXPECT_NEAR(last, 40.0f, 0.01f);
    Driver.Steering = (uint16_t)bDegToAng(-40.0f);
    Step(0.1f);
    float shown = bAngToDeg(State().steeringAngle);
    if (shown > 180.0f) shown -= 360.0f;
    // 0.1 s allows 12 degrees, so the way from 40 towards -40 has got to 28.
    EXPECT_NEAR(shown, 28.0f, 0.01f);
}

TEST_F(MellowMoverTest, TheSettleStateAndTheHoldSetUpTheFrame)
{
    struct Case
    {
        const char *name;
        int settle;
        bool hold;
        int damping;
        float gravity;
        float forceScale;
    };
    // Settle state 2 must give the same frame as 0; only 1 turns the damping off and raises
    // gravity. The hold also turns the damping off but keeps normal gravity and removes the air's
    // force.
    const Case cases[] = {
        {"none", 0, false, 1, 9.8f, 1.0f},
        {"in contact", 2, false, 1, 9.8f, 1.0f},
        {"settling", 1, false, 0, 11.0f, 1.0f},  // four wheels down: 4 / 4
        {"held", 0, true, 0, 9.8f, 0.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        MellowMover *m = Build(12.0f);
        ASSERT_NE(m, nullptr);
        Light->SettleState = c.settle;
        m->mellovator->hold = c.hold ? 1 : 0;
        State().wheelSurface[0] = SURFACE_GRASS;
        Step();
        EXPECT_EQ(m->rigidBody->restDampingOn, c.damping);
        EXPECT_EQ(m->rigidBody->angularDampingOn, c.damping);
        EXPECT_EQ(m->rigidBody->gravity, c.gravity) << "a moving car";
        EXPECT_EQ(m->aerodynamics->forceScale, c.forceScale);
        if (!c.hold)
        {
            EXPECT_EQ(m->rigidBody->onGroundInertia, c.settle == 1 ? 0 : 1);
        }
    }
    // Settling with two wheels down gives half the air's on-ground force.
    MellowMover *m = Build(12.0f);
    Light->SettleState = 1;
    // Cleared after the build and before the step: the set-up uses the count in the state as the
    // frame begins, 2 / 4, although all four wheels stand over flat road.
    State().SetWheelOnGround(0, false);
    State().SetWheelOnGround(1, false);
    Step();
    EXPECT_EQ(m->aerodynamics->forceScale, 0.5f);
    EXPECT_EQ(m->aerodynamics->dragScale2, 1.0f);
}

TEST_F(MellowMoverTest, ARemoteOnlineCarHasNoTopSpeedLimit)
{
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Mellow()->rigidBody->topSpeedLimit, GetTestTuning()->TopSpeedLimit);
    Light->Remote = true;
    // The limit is read straight after making the mover, with no step between, so the remote flag
    // has to be set before this call.
    Make(MOVER_KIND_MELLOW);
    EXPECT_EQ(Mellow()->rigidBody->topSpeedLimit, 0.0f);
}

TEST_F(MellowMoverTest, APerformanceScaleOfZeroMeansTheBaseScale)
{
    MellowMover *m = Build(40.0f);
    ASSERT_NE(m, nullptr);
    Light->PerformanceScale = 0.0f;
    State().baseScale = 0.8f;
    Step();
    EXPECT_EQ(m->aerodynamics->speedScale, 0.8f);
    EXPECT_EQ(m->rigidBody->performanceScale, 0.8f);
    EXPECT_EQ(m->mellovator->grip, 0.8f);
    EXPECT_EQ(m->mellovator->gripScale, 0.8f);
    // The base scale is still 0.8 here, so a scale other than zero takes precedence over it.
    Light->PerformanceScale = 1.1f;
    Step();
    EXPECT_EQ(m->aerodynamics->speedScale, 1.1f);

    // Nothing to scale by at all: the air still gives finite forces.
    Light->PerformanceScale = 0.0f;
    State().baseScale = 0.0f;
    for (int i = 0; i < 10; i++)
        Step();
    EXPECT_TRUE(std::isfinite(State().position.x) && std::isfinite(State().velocity.x));
    EXPECT_TRUE(std::isfinite(m->aerodynamics->dragForce.x));
}

TEST_F(MellowMoverTest, AnEmptyPoolLeavesNoMoverAndNoSlotTaken)
{
    Stand(0.0f, 0.0f);
    std::vector<Wheel *> taken;
    // Creating a wheel gives null once its pool is empty, which ends the loop. These wheels only
    // occupy slots and are never run.
    while (Wheel *w = new Wheel(nullptr, nullptr, nullptr, nullptr))
        taken.push_back(w);
    EXPECT_EQ(Make(MOVER_KIND_MELLOW), nullptr);
    // Whatever the failed attempt had taken by the time the wheels ran out must have been given
    // back.
    for (int pool : {POOL_RIGID_BODY, POOL_MELLOVATOR, POOL_AERODYNAMICS, POOL_MELLOW_MOVER})
        EXPECT_EQ(SlotsInUse(pool), 0) << pool;
    for (Wheel *w : taken)
        delete w;
    EXPECT_NE(Make(MOVER_KIND_MELLOW), nullptr);
    EXPECT_EQ(SlotsInUse(POOL_MELLOW_MOVER), 1);
}

TEST_F(MellowMoverTest, ACarDrivesThroughTheGearsAndComesToRest)
{
    MellowMover *m = Build();
    ASSERT_NE(m, nullptr);
    Driver.SetGas(1.0f);
    int highest = 0;
    for (int f = 0; f < 600; f++)
    {
        Step();
        highest = bMax(highest, State().gear);
    }
    EXPECT_GT(State().forwardSpeed, 30.0f);
    EXPECT_GE(highest, 4) << "the automatic box shifts up";
    EXPECT_EQ(State().wheelsOnGround, 4);
    EXPECT_NEAR(State().position.y, 0.0f, 0.5f) << "straight on";

    // A moderate brake: the tyres' limit of four times the load would stand a
    // hard-braked car on its nose.
    Driver.SetGas(0.0f);
    Driver.SetBrake(0.3f);
    int frames = 0;
    // The frame cap makes a car that never settles fail the check below instead of hanging the
    // test.
    while (m->GetRestState() != REST_AT_REST && frames < 1200)
    {
        Step();
        frames++;
    }
    EXPECT_EQ(m->GetRestState(), REST_AT_REST);
    EXPECT_LT(State().speed, 0.25f);
    // The driver still asks for only 0.3, so the full brake comes from the mover itself.
    EXPECT_EQ(m->mellovator->brake, 1.0f) << "a car at rest holds its brakes";
}

TEST_F(MellowMoverTest, TheSnapshotBlockWritesReadsBackAndChecksumsEqual)
{
    MellowMover *m = Build(15.0f);
    ASSERT_NE(m, nullptr);
    Driver.SetGas(0.6f);
    Driver.Steering = 0x0600;
    for (int i = 0; i < 40; i++)
        Step();
    // Set by hand after the last step, so that no frame can change it before the block is written.
    m->hydraulicState[2] = HYDRAULIC_HELD;
    static uint8_t image[4096];
    SnapshotStream s;
    WriteBlock(m, &s, image, sizeof(image));
    ASSERT_FALSE(s.Failed);

    // Another car's mover, made elsewhere, reads the block.
    MellowMover *other = MellowMover::Create(GetTestTuning(), &Driver, Light->AsCar());
    ASSERT_NE(other, nullptr);
    // Moved away first, so that equal positions afterwards can only come from the block.
    other->rigidBody->position = bVector3(50, 50, 3);
    EXPECT_TRUE(ReadBlock(other, &s));
    EXPECT_EQ(HashBlock(other), HashBlock(m));
    EXPECT_EQ(other->rigidBody->position, m->rigidBody->position);
    EXPECT_EQ(other->hydraulicState[2], HYDRAULIC_HELD);
    delete other;
}

} // namespace
} // namespace physicstest
