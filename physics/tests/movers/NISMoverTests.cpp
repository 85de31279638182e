// The scripted-scene mover on the flat test track: the teleport thresholds and
// the hand-over to the new mover, driving to the target by velocity and by
// impulse, the shown steering, the scene's wheel spins, no air, the dyno
// rollers, frames without length, and no snapshot.
#include "base/SnapshotStream.h"
#include "physics/vehicle/Aerodynamics.h"
#include "physics/RigidBody.h"
#include "physics/tests/LightRig.h"

#include <cmath>

namespace physicstest
{
namespace
{

// Puts a car with the scene mover on the test ground, gives it targets or settings by hand and
// compares the outcome with worked numbers. A test makes the car through Build or Stand and Make,
// may hand targets to FollowSceneTarget, and then advances with Step or calls the scene behaviour
// directly to look at one stage alone. Results are read on two sides: from the mover and its rigid
// body, and from the car state the mover publishes into. A teleport replaces the mover, so the
// current one has to be fetched again through Scene() afterwards.
class NISMoverTest : public LightTest
{
  protected:
    // The speed goes into the car state before Make, so the mover is created for a car that
    // already rolls along +x. The time step is set here because the steering rate is checked
    // against it.
    NISMover *Build(float speed = 0.0f, const TuningRecord *tuning = GetTestTuning())
    {
        Stand(0.0f, 0.0f, 0, tuning);
        State().SetVelocity(bVector3(speed, 0.0f, 0.0f));
        State().forwardSpeed = speed;
        Make(MOVER_KIND_NIS);
        gWorldTime.TimeStep = 1.0f / 60.0f;
        return Scene();
    }

    // The shown steering of the scene behaviour in degrees, -180..180.
    float Steering()
    {
        // The stored angle is an unsigned 16-bit turn, so a small left or right lock can read as
        // nearly 360: 350 degrees comes back as -10.
        float s = bAngToDeg(Scene()->mellovator->steering);
        return s >= 180.0f ? s - 360.0f : s;
    }

    // The mask wraps negative angles into 16 bits: -90 degrees becomes 0xC000, the same direction
    // as 270.
    static int Angle(float degrees) { return bDegToAng(degrees) & 0xFFFF; }
};

TEST_F(NISMoverTest, AFarOrTurnedTargetTeleportsTheCarAndTheNewMoverTakesOver)
{
    struct Case
    {
        float dx;
        float degrees;
        bool teleports;
    };
    // The pairs bracket the limits: somewhere between 1.0 and 1.2 m, and between 14 and 16 degrees
    // to either side.
    const Case cases[] = {{1.2f, 0.0f, true}, {0.0f, 16.0f, true}, {0.0f, -16.0f, true},
                          {1.0f, 0.0f, false}, {0.0f, 14.0f, false}, {0.0f, -14.0f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << " m, " << c.degrees << " degrees");
        NISMover *m = Build(5.0f);
        ASSERT_NE(m, nullptr);
        const bVector3 goal = m->rigidBody->position + bVector3(c.dx, 0.0f, 0.0f);
        const int heading = Angle(c.degrees);
        m->FollowSceneTarget(goal, heading, 7);
        EXPECT_EQ(Light->Teleports, c.teleports ? 1 : 0);
        ASSERT_NE(Light->Mover, nullptr);
        // After a teleport m belongs to the replaced mover, so the checks below go through a
        // freshly fetched pointer.
        NISMover *now = Scene();
        EXPECT_EQ(now->frameCount, 7);
        if (c.teleports)
        {
            EXPECT_EQ(State().speed, 0.0f) << "put there at rest";
            EXPECT_EQ(now->target, goal);
            EXPECT_EQ(now->previousTarget, goal);
            // The target heading is kept in degrees from 0 to 360, so a turn of -16 is expected as
            // about 344.
            EXPECT_EQ(now->targetHeading, (float)heading * 360.0f / 65536.0f);
            EXPECT_EQ(State().heading, (uint16_t)heading);
        }
        else
            EXPECT_EQ(now, m) << "the same mover drives there";
    }
}

TEST_F(NISMoverTest, TheFirstFramesSetTheVelocityAndLaterOnesBlendAndPush)
{
    NISMover *m = Build();
    ASSERT_NE(m, nullptr);
    RigidBody *b = m->rigidBody;
    const float dt = 1.0f / 60.0f;
    const bVector3 start = b->position;
    const bVector3 a = start + bVector3(0.5f, 0.1f, 0.0f);
    m->FollowSceneTarget(a, 0, 3);
    EXPECT_EQ(m->target, a) << "frames 0..3 take the target as it is";
    m->GetSceneBehaviour()->DriveTowards(dt, m->target, m->targetHeading, false);
    // With the last argument false the whole gap is to be closed in one frame: 0.5 m in 1/60 s
    // needs 30 m/s, and 0.1 m needs 6 m/s.
    EXPECT_NEAR(b->velocity.x, 0.5f / dt, 1e-3f);
    EXPECT_NEAR(b->velocity.y, 0.1f / dt, 1e-3f);
    Step(dt);
    EXPECT_NEAR(State().position.x, a.x, 0.05f) << "there in one frame";
    EXPECT_NEAR(State().position.y, a.y, 0.05f);

    const bVector3 c = a + bVector3(0.4f, 0.0f, 0.0f);
    m->FollowSceneTarget(c, 0, 4);
    // From frame 4 on, a quarter of the previous target is mixed in: x ends 0.3 m past a instead
    // of 0.4 m. The unblended target is what gets remembered for the next blend.
    const bVector3 blended = a * 0.25f + c * 0.75f;
    EXPECT_NEAR(m->target.x, blended.x, 1e-5f);
    EXPECT_EQ(m->previousTarget, c);
    const bVector3 before = b->momentum;
    const float want = (m->target.x - b->position.x) / dt;
    m->GetSceneBehaviour()->DriveTowards(dt, m->target, m->targetHeading, true);
    // The push is the missing velocity times the mass, measured against the blended target.
    EXPECT_NEAR(b->momentum.x - before.x, (want - b->velocity.x) * b->mass, 1e-3f) << "an impulse, not a set velocity";
    EXPECT_EQ(b->momentum.z, before.z);
}

TEST_F(NISMoverTest, TheSameTargetAndHeadingLeaveTheSteeringAlone)
{
    NISMover *m = Build();
    const bVector3 goal = m->rigidBody->position + bVector3(0.3f, 0.0f, 0.0f);
    m->FollowSceneTarget(goal, Angle(5.0f), 1);
    EXPECT_NE(Steering(), 0.0f);
    // A value the steering would not reach by itself is planted, so that any recalculation shows.
    m->mellovator->steering = (uint16_t)Angle(-3.0f);
    // Shifts of 0.0009 m on two axes still count as the same target, while the 0.002 m below does
    // not.
    m->FollowSceneTarget(goal + bVector3(0.0009f, -0.0009f, 0.0f), Angle(5.0f), 2);
    EXPECT_NEAR(Steering(), -3.0f, 0.01f);
    m->FollowSceneTarget(goal + bVector3(0.002f, 0.0f, 0.0f), Angle(5.0f), 3);
    EXPECT_GT(Steering(), -3.0f) << "a new target steers again";
}

TEST_F(NISMoverTest, TheSteeringTurnsAtSixtyFiveDegreesASecondWithinItsLock)
{
    NISMover *m = Build();
    // At 60 frames a second this is about 1.083 degrees a frame, so 45 degrees takes 42 of the 60
    // frames.
    const float u = gWorldTime.TimeStep * 65.0f;
    bVector3 goal = m->rigidBody->position;
    float last = 0.0f;
    for (int f = 0; f < 60; f++)
    {
        // The target must move each frame or the steering is left alone. The body is not stepped,
        // and 60 x 0.01 = 0.6 m stays short of a teleport.
        goal.x += 0.01f;
        m->FollowSceneTarget(goal, Angle(12.0f), f);
        EXPECT_LE(Steering() - last, u + 0.01f) << f;
        EXPECT_LE(Steering(), 45.0f);
        last = Steering();
    }
    EXPECT_NEAR(last, 45.0f, 0.01f) << "25 x 12 degrees wanted, held at the lock";

    // Above 3.2 m/s it follows the angle between travel and the body's axis.
    NISMover *fast = Build(8.0f);
    State().SetVelocity(bVector3(8.0f * 0.9848f, 8.0f * 0.1736f, 0.0f));  // 10 degrees off the axis
    goal = fast->rigidBody->position;
    for (int f = 0; f < 40; f++)
    {
        goal.x += 0.02f;
        fast->FollowSceneTarget(goal, Angle(-12.0f), f);
    }
    EXPECT_NEAR(Steering(), 10.0f, 0.05f) << "never negative, whatever the heading error";
}

TEST_F(NISMoverTest, TheSceneSpinsTheWheels)
{
    // A rear-driven car at rest with two extra turns a second.
    NISMover *m = Build();
    // Two turns a second are 2 x 2 pi, about 12.57 rad/s, expected on the driven rear wheels 2 and
    // 3.
    m->SetExtraSpin(2.0f);
    Step();
    const float *spin = m->mellovator->spin;
    EXPECT_NEAR(spin[2], 4.0f * bPI, 1e-4f);
    EXPECT_NEAR(spin[3], 4.0f * bPI, 1e-4f);
    EXPECT_EQ(spin[0], 0.0f);
    EXPECT_EQ(spin[1], 0.0f);
    EXPECT_NEAR(State().wheelSpinSpeed[2], 4.0f * bPI, 1e-4f) << "published";

    // Rolling forwards, a front spin factor of 0 holds the front wheels.
    m->SetExtraSpin(0.0f);
    m->SetFrontSpinFactor(0.0f);
    m->rigidBody->velocity = bVector3(6.0f, 0.0f, 0.0f);
    // Velocity and momentum are set together so that the body stays consistent without a step in
    // between.
    m->rigidBody->momentum = m->rigidBody->velocity * m->rigidBody->mass;
    gPhysicsSubStep = 0.0f;
    m->mellovator->Update();
    EXPECT_EQ(spin[0], 0.0f);
    EXPECT_EQ(spin[1], 0.0f);
    EXPECT_NEAR(spin[2], 6.0f / GetTestTuning()->Wheels[2].Radius, 1e-3f);

    // An all-wheel-drive car gets the extra spin only while rolling forwards.
    static TuningRecord awd;
    // Static storage keeps the changed record alive beyond the test body, while the fixture still
    // holds the car.
    awd = *GetTestTuning();
    awd.Drivetrain.RearDriveShare = 0.5f;
    NISMover *all = Build(0.0f, &awd);
    all->SetExtraSpin(2.0f);
    Step();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(all->mellovator->spin[i], 0.0f) << i;
}

TEST_F(NISMoverTest, NoAirActsWhateverTheSpeed)
{
    NISMover *m = Build(45.0f);
    for (int f = 0; f < 8; f++)
    {
        // A target 0.75 m ahead at 60 frames a second asks for 45 m/s, the starting speed. The
        // speed check below makes sure the absent drag is not just that of a standing car.
        m->FollowSceneTarget(m->rigidBody->position + bVector3(0.75f, 0.0f, 0.0f), 0, f);
        Step();
    }
    EXPECT_GT(State().speed, 20.0f);
    EXPECT_EQ(m->aerodynamics->forceScale, 0.0f);
    EXPECT_EQ(m->rigidBody->onGroundInertia, 0);
    // The drag the record last applied: none.
    EXPECT_EQ(bLength(m->aerodynamics->dragForce), 0.0f);
}

TEST_F(NISMoverTest, BeforeTheFirstCommandTheCarIsHeldWhereItStands)
{
    Stand(300.0f, -200.0f, 0x2000);
    ASSERT_NE(Make(MOVER_KIND_NIS), nullptr);
    const bVector3 start = State().position;
    for (int f = 0; f < 10; f++)
        Step();
    EXPECT_LT(bDistBetween(State().position, start), 0.05f);
    // The start heading 0x2000 is an eighth of a turn, so the untouched target heading is 45
    // degrees.
    EXPECT_NEAR(Scene()->targetHeading, 45.0f, 0.01f);
}

TEST_F(NISMoverTest, OnTheDynoTheWheelsStandOnTheRollers)
{
    NISMover *m = Build();
    Light->RollerHeight = 0.07f;
    Step();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m->mellovator->groundOffset[i], 0.0f) << "not in the dyno mode";
    TestRace().GameMode = 8;
    Step();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(m->mellovator->groundOffset[i], 0.07f) << i;
    TestRace().GameMode = 0;
}

TEST_F(NISMoverTest, AFrameWithoutLengthDrivesNothingAndNothingIsSaved)
{
    NISMover *m = Build();
    RigidBody *b = m->rigidBody;
    m->FollowSceneTarget(b->position + bVector3(0.5f, 0.0f, 0.0f), 0, 1);
    const bVector3 velocity = b->velocity, momentum = b->momentum;
    // Closing a gap divides by the frame length, so zero would give an infinite speed and a
    // negative length a reversed one. Both ways of driving must leave the body untouched.
    for (const float dt : {0.0f, -0.01f})
    {
        m->GetSceneBehaviour()->DriveTowards(dt, m->target, m->targetHeading, false);
        m->GetSceneBehaviour()->DriveTowards(dt, m->target, m->targetHeading, true);
        EXPECT_EQ(b->velocity, velocity);
        EXPECT_EQ(b->momentum, momentum);
    }
    Step(0.0f);
    EXPECT_TRUE(std::isfinite(State().position.x) && std::isfinite(State().velocity.x));

    static uint8_t image[64];
    SnapshotStream s;
    s.SetBuffer(image, sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    m->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(s.Size, 0) << "a scene car is not recorded";
}

} // namespace
} // namespace physicstest
