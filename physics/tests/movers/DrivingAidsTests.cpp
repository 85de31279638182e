// The physics mover's frame set-up and driving aids on the test car standing
// on flat road: rest and reset, handbrake, grip, hydraulics, the dyno hold,
// bump stops, the launch aids and the settling centre of mass.
#include "physics/tests/DriveRig.h"

#include "physics/vehicle/Aerodynamics.h"
#include "physics/vehicle/SurfaceFactors.h"

#include <cmath>

namespace physicstest
{
namespace
{

class DrivingAidsTest : public DriveTest
{
  protected:
    PhysicsMover *BuildTestCar(float x = 0.0f, float y = 0.0f)
    {
        PhysicsMover *m = Build(GetTestTuning(), nullptr, x, y);
        EXPECT_NE(m, nullptr);
        return m;
    }
    void Frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; i++)
            Frame(dt);
    }
};

TEST_F(DrivingAidsTest, AnIdleCarOnLevelGroundGoesToSleep)
{
    BuildTestCar();
    int frames = 0;
    while (Mover->GetRestState() != REST_AT_REST && frames < 300)
    {
        Frame();
        frames++;
    }
    ASSERT_EQ(Mover->GetRestState(), REST_AT_REST);
    Frame();
    const RigidBody *b = Mover->rigidBody;
    EXPECT_EQ(b->momentum, bVector3(0, 0, 0));
    EXPECT_EQ(b->angularMomentum, bVector3(0, 0, 0));
    EXPECT_EQ(b->gravity, 0.0f) << "asleep, gravity is off";
    EXPECT_EQ(Body().wheelsOnGround, 4);
    const bVector3 resting = Body().position;
    Frames(60);
    EXPECT_EQ(Body().position, resting) << "and it stays where it is";

    // Gas in gear wakes it.
    Driver.SetGas(1.0f);
    Frames(30);
    EXPECT_EQ(Mover->GetRestState(), REST_MOVING);
    EXPECT_EQ(Mover->rigidBody->gravity, RIGID_BODY_GRAVITY);
    EXPECT_GT(Body().speed, 0.5f);
}

// Held at rest off the ground (the collision system would hold it), a car on its roof asks to be
// put back a second after it came to rest, racing or not; a player's car on its wheels but
// without a driven wheel on the ground asks only outside a race.
TEST_F(DrivingAidsTest, ACarRestingOnItsRoofAsksForAResetAfterASecondEvenRacing)
{
    const struct
    {
        bool overturned, racing, asks;
    } cases[] = {{true, false, true}, {true, true, true}, {false, false, true}, {false, true, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "overturned " << c.overturned << ", racing " << c.racing);
        BuildTestCar();
        TheCar->DriverKind = 1;   // a human's
        RigidBody *b = Mover->rigidBody;
        if (c.overturned)
        {
            b->orientation.v1 = bVector4(0, -1, 0, 0);
            b->orientation.v2 = bVector4(0, 0, -1, 0);
        }
        b->position.z = 3.0f;
        b->momentum = b->angularMomentum = bVector3(0, 0, 0);
        Mover->restState = REST_AT_REST;
        TheCar->RacingEntry = c.racing;
        Frames(57);
        EXPECT_EQ(TheCar->Resets, 0) << "not within the second";
        Frames(6);
        EXPECT_EQ(Mover->GetRestState(), REST_AT_REST);
        EXPECT_EQ(TheCar->Resets > 0, c.asks);
    }
}

TEST_F(DrivingAidsTest, HardHandbrakeEasesTheRearGripFastAndRecoversSlowly)
{
    BuildTestCar();
    const float dt = 0.005f;
    Driver.SetHandbrake(1.0f);
    Frames(4, dt);
    EXPECT_NEAR(Mover->handbrakeEase, 0.6f, 1e-5f);
    Frames(1, dt);
    EXPECT_NEAR(Mover->handbrakeEase, 0.5f, 1e-5f) << "1 to 0.5 in 25 ms";
    Frames(10, dt);
    EXPECT_EQ(Mover->handbrakeEase, 0.5f);
    EXPECT_GT(Mover->wheels[2]->handbrakeInput, 1.0f) << "a hard pull adds half";
    EXPECT_EQ(Mover->wheels[0]->handbrakeInput, 0.0f) << "rear wheels only";
    Driver.SetHandbrake(0.0f);
    Frames(99, dt);
    EXPECT_LT(Mover->handbrakeEase, 1.0f);
    Frames(1, dt);
    EXPECT_NEAR(Mover->handbrakeEase, 1.0f, 1e-5f) << "back in 0.5 s";
}

// In a grip race a car sliding at speed has its rear tyres' grip raised by
// its slip angle (the car state's, as the last frame published it) times the
// speed's share of 30 m/s, at most 0.35 over the pitch's |forward.z|; the
// front tyres keep the plain grip.
TEST_F(DrivingAidsTest, SlidingRaisesTheRearGripWithTheSlipAngle)
{
    const float slips[] = {0.0f, 0.1f, 0.25f, -0.2f, 0.6f};
    for (float slip : slips)
    {
        SCOPED_TRACE(testing::Message() << "slip " << slip);
        BuildTestCar();
        Frames(20);
        RigidBody *b = Mover->rigidBody;
        const bVector3 forward = b->GetForward(), side = b->orientation.v1.Vec3();
        const float speed = 24.0f;
        const bVector3 velocity = forward * (speed * std::cos(slip)) + side * (speed * std::sin(slip));
        b->momentum = velocity * b->mass;
        Frame();
        b->momentum = velocity * b->mass;
        const float used = Body().GetSlipAngle();
        EXPECT_NEAR(bAbs(used), bAbs(slip), 0.02f) << "the published state slides as set";
        const float pitch = bAbs(b->GetForward().z);
        const float speedShare = bMin(Body().speed / 30.0f, 1.0f);
        Frame();
        const float front = Mover->wheels[0]->gripScale, rear = Mover->wheels[2]->gripScale;
        EXPECT_EQ(Mover->wheels[1]->gripScale, front);
        EXPECT_EQ(Mover->wheels[3]->gripScale, rear);
        EXPECT_NEAR(rear / front, 1.0f + pitch + bMin(bAbs(used) * speedShare, 0.35f), 1e-4f);
    }
}

TEST_F(DrivingAidsTest, GripAndBrakesPerWheel)
{
    BuildTestCar();
    Driver.SetBrake(0.5f);
    Frame();
    const TuningRecord &t = *GetTestTuning();
    EXPECT_FLOAT_EQ(Mover->wheels[0]->brakeInput, 0.5f * 2.0f * (1.0f - t.Brakes.Balance));
    EXPECT_FLOAT_EQ(Mover->wheels[3]->brakeInput, 0.5f * 2.0f * t.Brakes.Balance);
    EXPECT_FLOAT_EQ(Mover->wheels[0]->gripScale, 0.85f) << "grip driving in a grip race";
    // A brake-stand launch holds the rear wheels only lightly.
    Driver.SetGas(0.9f);
    Driver.SetBrake(0.9f);
    Frame();
    EXPECT_LT(Mover->wheels[3]->brakeInput, 0.5f);
    EXPECT_FLOAT_EQ(Mover->wheels[0]->brakeInput, 0.9f * 2.0f * (1.0f - t.Brakes.Balance));

    // A shift bonus boosts every tyre by its share of the traction value.
    Driver.SetGas(0.0f);
    Driver.SetBrake(0.0f);
    Mover->driveTrain->shiftQuality = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(Mover->wheels[0]->gripScale, 0.85f * 1.5f) << "class 3, rear drive: a traction value of 1";
}

TEST_F(DrivingAidsTest, ABrakedCarComesToRestEvenOnAlmostNoGrip)
{
    BuildTestCar();
    Frames(30);
    Mover->gripFactor = 0.15f;  // the tyres' grip scaled to 0.13: mu just above 0.1
    Mover->rigidBody->momentum = bVector3(5.0f * Mover->rigidBody->mass, 0.0f, 0.0f);
    Driver.SetBrake(1.0f);
    Frame();
    EXPECT_GT(Body().speed, 4.5f);
    int frames = 1;
    while (Body().speed > 0.05f && frames < 60 * 20)
    {
        Frame();
        frames++;
    }
    EXPECT_LT(Body().speed, 0.05f);
    EXPECT_GT(frames, 60) << "slowly, on so little grip";
    Driver.SetBrake(0.0f);
    Frames(60);
    EXPECT_EQ(Mover->GetRestState(), REST_AT_REST);
}

TEST_F(DrivingAidsTest, AWheelInTheAirSpinsFreely)
{
    BuildTestCar();
    RigidBody *b = Mover->rigidBody;
    b->position.z += 5.0f;
    b->momentum = bVector3(0.0f, 0.0f, -0.5f * b->mass);
    Frame();
    ASSERT_EQ(Body().wheelsOnGround, 0);
    EXPECT_EQ(Mover->suspensions[0]->compression, GetTestTuning()->Suspension[0].MaxExtension);
    EXPECT_EQ(Mover->suspensions[0]->springForce, 0.0f);
    Mover->wheels[0]->spinSpeed = 50.0f;
    Frame();
    EXPECT_GT(Mover->wheels[0]->spinSpeed, 49.0f) << "only rolling resistance slows it";
    EXPECT_LT(Mover->wheels[0]->spinSpeed, 50.0f);
}

TEST_F(DrivingAidsTest, SurfaceDragFromTheWheelsOnTheGround)
{
    FlatTrackDesc grass;
    grass.HalfSize = 100.0f;
    grass.GroundSurface = SURFACE_GRASS;
    ASSERT_TRUE(Track.Load(grass));
    BuildTestCar();
    Frames(2);
    ASSERT_EQ(Body().wheelsOnGround, 4);
    Frame();
    EXPECT_FLOAT_EQ(Mover->aerodynamics->dragScale2, GetSurfaceDrag(SURFACE_GRASS));
    // In a drag race every wheel runs on road.
    TestRace().DragRace = true;
    Frames(2);
    EXPECT_EQ(Body().wheelSurface[0], SURFACE_ROAD);
    EXPECT_FLOAT_EQ(Mover->aerodynamics->dragScale2, 1.0f);
}

TEST_F(DrivingAidsTest, HydraulicsRiseAndKickOnlyWhileTheCarTouchesNothing)
{
    BuildTestCar();
    Frames(30);
    Driver.HydraulicPressurize[0] = 1.0f;
    TheCar->CollisionCount = 1;
    Frames(12);
    EXPECT_EQ(Body().hydraulicHeight[0], 0.0f) << "nothing while touching";
    TheCar->CollisionCount = 0;
    Frames(12);
    EXPECT_NEAR(Body().hydraulicHeight[0], 0.1f, 0.01f) << "0.5 per second";
    EXPECT_EQ(Mover->hydraulicState[0], 2);
    EXPECT_EQ(Mover->GetRestState(), REST_MOVING) << "a rising wheel keeps the car awake";
    Frames(30);
    EXPECT_FLOAT_EQ(Body().hydraulicHeight[0], 0.2f);
    EXPECT_EQ(Mover->hydraulicState[0], 1) << "held up";

    // Kicking the front pair raises the rear, then throws the front up.
    Driver.HydraulicPressurize[0] = 0.0f;
    Driver.HydraulicBounce[0] = Driver.HydraulicBounce[1] = 1.0f;
    bool jumped = false;
    for (int f = 0; f < 60 && !jumped; f++)
    {
        Frame();
        jumped = Body().hydraulicJump[0] != 0;
    }
    EXPECT_TRUE(jumped);
    EXPECT_GE(Body().hydraulicHeight[2], 0.2f);
    EXPECT_GT(Mover->rigidBody->velocity.z, 0.0f);
}

TEST_F(DrivingAidsTest, OnTheDynoTheCarKeepsItsHeightAndTheRoadTurnsItsFreeWheels)
{
    BuildTestCar();
    Frames(60);
    const float height = Body().position.z;
    Mover->SetOnDyno(true);
    Mover->dynoVirtualVelocity = bVector3(10.0f, 0.0f, 0.0f);
    Frames(20);
    const float s = bDot(Mover->rigidBody->GetForward(), Mover->dynoVirtualVelocity);
    ASSERT_GT(bAbs(s), 0.03f);
    const float radius = GetTestTuning()->Wheels[0].Radius;
    EXPECT_FLOAT_EQ(Body().wheelSpinSpeed[0], s / radius) << "the front wheels of a rear-driven car";
    EXPECT_FLOAT_EQ(Body().wheelSpinSpeed[1], s / radius);
    EXPECT_EQ(Mover->rigidBody->position.x, Mover->dynoVirtualPosition.x);
    EXPECT_NEAR(Body().position.z, height, 0.01f);
    EXPECT_EQ(Body().wheelGripUsage[0], 0.0f);
    // The virtual road springs back towards the anchor.
    Frames(600);
    EXPECT_NEAR(Mover->dynoVirtualPosition.x, Mover->dynoAnchorPosition.x, 0.05f);
}

TEST_F(DrivingAidsTest, ALandingHitsTheBumpStops)
{
    BuildTestCar();
    // Dropped from 0.6 m: a car at rest lifted without motion would stay asleep.
    RigidBody *b = Mover->rigidBody;
    b->position.z += 0.6f;
    b->momentum = bVector3(0.0f, 0.0f, -1.0f * b->mass);
    float impulses = 0.0f;
    for (int f = 0; f < 120; f++)
    {
        Frame();
        for (int i = 0; i < 4; i++)
            impulses += Body().bumpStopImpulse[i];
    }
    EXPECT_GT(impulses, 0.0f);
    EXPECT_EQ(Body().wheelsOnGround, 4);
    EXPECT_GT(Body().matrix.v2.z, 0.999f) << "lands upright";
}

TEST_F(DrivingAidsTest, AHardLaunchWhileRacingMakesTheWheelsHop)
{
    BuildTestCar();
    Frames(30);
    TheCar->Racing = true;
    Mover->gripFactor = 0.3f;  // a slippery start: the rear tyres spin
    Driver.SetGas(1.0f);
    int most = 0;
    bool alternated = false;
    for (int f = 0; f < 120; f++)
    {
        Frame();
        most = bMax(most, (int)Body().wheelHopCount);
        if (Body().wheelHopCount != 0 && Mover->wheels[0]->gripScale != Mover->wheels[1]->gripScale) alternated = true;
    }
    EXPECT_GT(most, 0);
    EXPECT_TRUE(alternated) << "the grip moves between the diagonals";
}

TEST_F(DrivingAidsTest, ASettlingCarCarriesItsCentreOfMassHigher)
{
    gPhysicsLinks.GetSettleState = [](Car *) { return 1; };
    gPhysicsLinks.GetCollisionExtents = [](Car *, float *below, float *above) {
        *below = 0.2f;
        *above = 1.1f;
        return true;
    };
    BuildTestCar();
    RigidBody *b = Mover->rigidBody;
    b->position.z += 1.0f;
    b->momentum = bVector3(0.0f, 0.0f, -1.0f * b->mass);
    Body().wheelsOnGround = 0;
    Frame();
    EXPECT_EQ(Mover->comShifted, 1);
    EXPECT_NEAR(Mover->rigidBody->centreOfMassOffset.z, 0.2f + 0.9f * 0.33f, 1e-5f);
    EXPECT_EQ(Mover->rigidBody->gravity, 11.0f) << "falling harder";
    gPhysicsLinks.GetSettleState = [](Car *) { return 0; };
    Frame();
    EXPECT_EQ(Mover->comShifted, 0);
    EXPECT_FLOAT_EQ(Mover->rigidBody->centreOfMassOffset.z, GetTestTuning()->CentreOfMass[2]);
}

TEST_F(DrivingAidsTest, ARearDrivenCarAlongAWallDrivesItsFrontToo)
{
    gPhysicsLinks.GetWallContacts = [](Car *) { return 1; };
    BuildTestCar();
    Frame();
    EXPECT_EQ(Mover->driveTrain->rearShare, 0.65f);
    gPhysicsLinks.GetWallContacts = [](Car *) { return 0; };
    Frame();
    EXPECT_EQ(Mover->driveTrain->rearShare, 1.0f);
}

} // namespace
} // namespace physicstest
