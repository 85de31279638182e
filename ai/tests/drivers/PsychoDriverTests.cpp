// The AI driver: the pedals it gives the countdown, slow and reverse targets
// and a car in the air; its aim without a target; how fast its steering may
// move in each steering mode; and the turn away from a wall it keeps touching.
#include "ai/controllers/RaceCarController.h"
#include "ai/drivers/PsychoDriver.h"
#include "race/world/CarControllerTable.h"
#include "ai/tests/AITestSupport.h"
#include "control/CarDriver.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/Collision.h"
#include "tools/FlatTestTrack.h"
#include "tools/TrackDataWriter.h"
#include "world/surfaces/SurfaceType.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

// A racer's controller that leaves its driver to the test.
class QuietRacer : public RaceCarController
{
  public:
    explicit QuietRacer(Car *owner) : RaceCarController(owner) {}
    void Update(float) override {}
    // The car keeps the mover the test gives it, contacts or not.
    void ChooseMover(Car *, bool) override {}
};

CarController *MakeQuietRacer(Car *car)
{
    return new QuietRacer(car);
}

class PsychoDriverTest : public AITest
{
  protected:
    Car *TheCar = nullptr;
    PsychoDriver *Driver = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        static const CarControllerRow kQuietRow = {CONTROLLER_KIND_RACE_CAR, MakeQuietRacer};
        RegisterCarControllerRows(&kQuietRow, 1);
    }

    void TearDown() override
    {
        AITest::TearDown();
        RegisterCarControllers();
    }

    // An AI racer at the origin facing +x on the mover, wheels down, whose
    // target runs straight ahead (or to the side when side is set).
    void Make(int moverKind, float side = 0.0f)
    {
        TheCar = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_RACE_CAR);
        ASSERT_NE(TheCar, nullptr);
        GetWorld()->RebuildCarArray();
        TheCar->SetMover(MOVER_KIND_NONE);
        TheCar->SetMover(moverKind);
        ASSERT_EQ(TheCar->MoverKind, moverKind);
        Driver = static_cast<PsychoDriver *>(TheCar->Driver);
        for (int w = 0; w < CAR_WHEELS; w++)
            TheCar->Body.wheelOnGround[w] = 1;
        TheCar->Body.wheelsOnGround = 4;
        SetLine(side);
    }

    void SetLine(float side)
    {
        DriveTarget t;
        t.Clear();
        for (int k = 1; k <= 10; k++)
            t.AddPoint(bVector3(10.0f * (float)k, side, 0), DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_ROAD,
                       DRIVE_TARGET_NO_LINE, false, nullptr);
        Driver->SetDriveTarget(t);
    }

    // The car moving along +x at a signed forward speed.
    void Moving(float forward)
    {
        MoveBody(TheCar, TheCar->Body.position, bVector3(forward, 0, 0));
        TheCar->Body.forwardSpeed = forward;
    }

    // The steering angle in degrees.
    float Degrees() const { return (float)(int16_t)Driver->Steering * 360.0f / 65536.0f; }
};

TEST_F(PsychoDriverTest, InTheCountdownGasAndBrakeAreBothDown)
{
    Make(MOVER_KIND_PHYSICS);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    Driver->Update(0.01f);
    EXPECT_EQ(Driver->Gas, 1.0f);
    EXPECT_EQ(Driver->Brake, 1.0f);
    EXPECT_EQ(Driver->GearRequest, 1);
}

TEST_F(PsychoDriverTest, ATargetUnderTwoMetresASecondBrakes)
{
    Make(MOVER_KIND_PHYSICS);
    Moving(5.0f);
    Driver->SetSpeedCommand(1.5f, 0.0f, 0.0f, true);
    Driver->Update(0.01f);
    EXPECT_EQ(Driver->Gas, 0.0f);
    EXPECT_EQ(Driver->Brake, 1.0f);
    // The go flag cleared keeps both pedals up.
    Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, false);
    Driver->Update(0.01f);
    EXPECT_EQ(Driver->Gas, 0.0f);
    EXPECT_EQ(Driver->Brake, 0.0f);
}

TEST_F(PsychoDriverTest, RollingBackItBrakesUntilSlowerThanTwoMetresASecondThenDrives)
{
    Make(MOVER_KIND_PHYSICS);
    Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    for (const float v : {-8.0f, -5.0f, -2.5f})
    {
        Moving(v);
        Driver->Update(0.01f);
        EXPECT_EQ(Driver->Brake, 0.9f) << v;
        EXPECT_EQ(Driver->Gas, 0.0f) << v;
    }
    Moving(-1.5f);
    for (int i = 0; i < 10; i++)
        Driver->Update(0.01f);
    EXPECT_EQ(Driver->Brake, 0.0f);
    EXPECT_GT(Driver->Gas, 0.0f) << "drives again";
    EXPECT_EQ(Driver->GearRequest, -1);
}

TEST_F(PsychoDriverTest, WithoutATargetItAimsAlongItsHeadingAndStops)
{
    Make(MOVER_KIND_PHYSICS);
    DriveTarget empty;
    empty.Clear();
    Driver->SetDriveTarget(empty);
    Moving(3.0f);
    Driver->SetSpeedCommand(20.0f, 4.0f, 0.0f, true);
    Driver->Update(0.01f);
    EXPECT_GT(Driver->GetAimPoint()[0], 5.0f - 0.01f) << "ahead along the heading";
    EXPECT_NEAR(Driver->GetAimPoint()[1], 0.0f, 1e-4f);
    EXPECT_EQ(Driver->GetTargetSpeed(), 0.0f);
    EXPECT_EQ(Driver->GetHoldTime(), 0.0f);
    EXPECT_EQ(Driver->Brake, 1.0f);
    EXPECT_EQ(Driver->Steering, 0);

    // A target whose count lies outside 0..20 is not taken.
    DriveTarget bad;
    bad.Clear();
    bad.Count = 21;
    Driver->SetDriveTarget(bad);
    EXPECT_EQ(Driver->Target.Count, 0);
}

TEST_F(PsychoDriverTest, WithNoDrivenWheelDownItGivesTheGasFactor)
{
    TheRaceParameters.AiSkill = 0;
    Make(MOVER_KIND_PHYSICS);
    EXPECT_FLOAT_EQ(Driver->GasFactor, 0.93f) << "an AI opponent at difficulty 0";
    for (int w = 0; w < CAR_WHEELS; w++)
        TheCar->Body.wheelOnGround[w] = 0;
    TheCar->Body.wheelsOnGround = 0;
    Driver->SetSpeedCommand(1.0f, 0.0f, 0.0f, true);
    Driver->Update(0.01f);
    EXPECT_FLOAT_EQ(Driver->Gas, 0.93f);
    EXPECT_EQ(Driver->Brake, 0.0f);
}

TEST_F(PsychoDriverTest, OutsideSimpleModeTheSteeringMovesAtMostAHundredLocksASecond)
{
    // On the belt mover the driver steers by the fixed gains, which take a
    // target far to the side to the full lock.
    Make(MOVER_KIND_BELT, 60.0f);
    ASSERT_FALSE(Driver->IsSimpleMode());
    Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    const float dt = 0.004f;
    float before = 0.0f, largest = 0.0f;
    for (int i = 0; i < 6; i++)
    {
        Driver->Update(dt);
        const float now = Degrees();
        // At 0 m/s the lock is 45 degrees.
        EXPECT_LE(bAbs(now - before), dt * 100.0f * 45.0f + 0.01f) << i;
        EXPECT_LE(bAbs(now), 45.0f + 0.01f);
        largest = bMax(largest, bAbs(now));
        before = now;
    }
    EXPECT_GT(largest, 40.0f) << "a target far to the side takes the full lock";
}

TEST_F(PsychoDriverTest, InSimpleModeAtRestTheSteeringMovesFourLocksASecondAndEightBack)
{
    Make(MOVER_KIND_MELLOW, 60.0f);
    ASSERT_TRUE(Driver->IsSimpleMode());
    Driver->SetSpeedCommand(20.0f, 0.0f, 0.0f, true);
    const float dt = 0.01f;
    Driver->Update(dt);
    const float first = Degrees();
    EXPECT_NEAR(bAbs(first), 4.0f * dt * 45.0f, 0.05f);
    // Turned far the other way, it comes back toward the command twice as fast.
    const float start = first > 0.0f ? -30.0f : 30.0f;
    Driver->Steering = (uint16_t)(int16_t)(int)(start * 65536.0f / 360.0f);
    Driver->Update(dt);
    EXPECT_NEAR(bAbs(Degrees() - start), 8.0f * dt * 45.0f, 0.05f);
}

// The car driven at a wall across its way (or, with a negative target speed
// and the wall behind it, reversed into it), its line to one side, until a
// corner touches; the contact then made 0.7 s old. The steering after one
// step, the contact's side (left positive) and the lock the driver takes at
// the car's speed.
class ContactSwerveTest : public PsychoDriverTest
{
  protected:
    float SteerAgainstWall(float lineSide, float *side, float *lock, bVector2 wallFrom = bVector2(3.0f, -5.0f),
                           bVector2 wallTo = bVector2(3.0f, 5.0f), float targetSpeed = 20.0f)
    {
        FlatTrackDesc desc;
        desc.Polygons.push_back(MakeWallPolygon(wallFrom, wallTo, SURFACE_SOLID_WALL));
        LoadTrack(desc);
        Make(MOVER_KIND_PHYSICS, lineSide);
        Driver->SetSpeedCommand(targetSpeed, 0.0f, 0.0f, true);
        const Collision *wall = nullptr;
        // Reversing, the car meets the wall faster and is stepped on until it is held there.
        const bool untilHeld = targetSpeed < 0.0f;
        for (int f = 0; f < 300 && (wall == nullptr || (untilHeld && TheCar->Body.speed >= 1.0f)); f++)
        {
            Step(0.01f);
            wall = nullptr;
            const CarCollisionBody *body = TheCar->CarBody;
            for (int n = 0; body != nullptr && n < body->CollisionCount; n++)
                if (body->GetCollision(n)->IsWithWall()) wall = body->GetCollision(n);
        }
        EXPECT_NE(wall, nullptr);
        if (wall == nullptr) return 0.0f;
        Collision *c = const_cast<Collision *>(wall);
        c->CreatedTime = gWorldTime.Ticks4000 - (int32_t)(0.7f * 4000.0f);
        c->LastImpulseTime = gWorldTime.Ticks4000 - (int32_t)(0.05f * 4000.0f);
        for (int w = 0; w < CAR_WHEELS; w++)
            TheCar->Body.wheelOnGround[w] = 1;
        Driver->Steering = 0;
        Driver->Update(0.01f);
        const float speed = TheCar->Body.speed;
        EXPECT_LT(speed, 1.0f) << "held at the wall";
        *lock = 45.0f - 15.0f * speed / (160.0f / 9.0f);
        *side = bDot(c->LastPoint - TheCar->Body.position, TheCar->Body.matrix.v1.Vec3());
        return Degrees();
    }
};

// Positive steering turns the car left; the contact's side is measured to the
// car's left. A tenth of the lock (0.7 s of touching) turns the nose away
// from the touched side. Turning left toward a line beyond the wall, the car
// meets it with its right front corner.
TEST_F(ContactSwerveTest, AWallTouchedOnTheRightForSevenTenthsOfASecondTurnsTheCarATenthOfTheLockLeft)
{
    float side = 0.0f, lock = 0.0f;
    const float degrees = SteerAgainstWall(2.0f, &side, &lock);
    ASSERT_LT(side, -0.2f) << "the right front corner touches";
    EXPECT_NEAR(degrees, 0.1f * lock, 0.05f);
}

TEST_F(ContactSwerveTest, AWallTouchedOnTheLeftForSevenTenthsOfASecondTurnsTheCarATenthOfTheLockRight)
{
    float side = 0.0f, lock = 0.0f;
    const float degrees = SteerAgainstWall(-2.0f, &side, &lock);
    ASSERT_GT(side, 0.2f) << "the left front corner touches";
    EXPECT_NEAR(degrees, -0.1f * lock, 0.05f);
}

// Reversing, the driver turns its steering round to aim, but not the swerve:
// wheels turned away from the touched side carry the leading rear end away
// from the wall, where the turned-round swerve would press it in.
struct ReverseSwerveCase
{
    bVector2 WallFrom, WallTo;
    bool LeftTouches;
};

class ReverseContactSwerveTest : public ContactSwerveTest, public ::testing::WithParamInterface<ReverseSwerveCase>
{
};

TEST_P(ReverseContactSwerveTest, ReversingIntoAWallTheWheelsTurnAwayFromTheTouchedSide)
{
    const ReverseSwerveCase &k = GetParam();
    float side = 0.0f, lock = 0.0f;
    const float degrees = SteerAgainstWall(0.0f, &side, &lock, k.WallFrom, k.WallTo, -20.0f);
    EXPECT_EQ(Driver->GearRequest, 0) << "in reverse";
    if (k.LeftTouches)
        ASSERT_GT(side, 0.2f) << "a left corner touches";
    else
        ASSERT_LT(side, -0.2f) << "a right corner touches";
    EXPECT_NEAR(degrees, (k.LeftTouches ? -0.1f : 0.1f) * lock, 0.05f);
}

// The wall behind the car slants, nearer on one side: the rear corner on that side touches.
INSTANTIATE_TEST_SUITE_P(BothSides, ReverseContactSwerveTest,
                         ::testing::Values(ReverseSwerveCase{bVector2(-5.0f, 5.0f), bVector2(-3.0f, -5.0f), false},
                                           ReverseSwerveCase{bVector2(-3.0f, 5.0f), bVector2(-5.0f, -5.0f), true}));

} // namespace
} // namespace aitest
