/*
 * Sets the inputs of a single rear wheel by hand and checks the tyre forces, brakes, ground
 * search, skid marks, spin and snapshot that come out. Most force tests go through Roll, which
 * gives the contact velocity and spin and runs ComputeTyreForces; the difference between spin
 * times radius and ground speed is the slip that decides between gripping and sliding.
 * GetDerivative and ApplyFrictionCircle then work on the state this leaves in the wheel. Tests
 * change the fixture's own copy of the tuning, which the wheel reads through pointers.
 */
#include "physics/vehicle/Wheel.h"

#include "base/SnapshotStream.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/vehicle/SurfaceFactors.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "world/surfaces/SurfaceType.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SkidMarks.h"
#include "world/surfaces/WorldCollider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace physicstest
{
namespace
{

// Wheel 2 (rear left) of the test car standing upright on flat ground,
// loaded with its share of the weight, its axes the world's.
class WheelTest : public ::testing::Test
{
  protected:
    // A copy, so that a test can change a tyre without touching the shared record. It is declared
    // before State, which keeps its address, as the wheel keeps the addresses of its parts.
    TuningRecord Tuning = *GetTestTuning();
    CarState State{nullptr, &Tuning};
    Wheel *W = nullptr;

    void SetUp() override
    {
        gPhysicsSubStep = 1.0f / 240.0f;
        W = MakeWheel(2);
    }
    void TearDown() override
    {
        Destroy(W);
        // The sub-step is a global, so it is put back for tests outside this fixture.
        gPhysicsSubStep = 1.0f;
    }

    Wheel *MakeWheel(int i)
    {
        // Wheels 0 and 1 use the front tyre and 2 and 3 the rear one: i / 2 is the axle.
        Wheel *w = Construct<Wheel>(&Tuning.Wheels[i], &Tuning.Tyres[i / 2], &Tuning.Brakes, &State);
        w->worldMatrix.v3 = bVector4(0, 0, 0.32f, 1);
        w->groundNormal = bVector3(0, 0, 1);
        w->surface = SURFACE_ROAD;
        w->inertia = 0.01f;
        w->performanceGrip = w->gripScale = 1.0f;
        // Comes after the matrix and the ground normal, because the load is reduced by the tilt
        // between them.
        w->SetLoad(1, 3.4f);
        return w;
    }

    // The ground moves past the wheel at (vx, vy) while it spins at spin.
    void Roll(float vx, float vy, float spin)
    {
        W->contactVelocity = bVector3(vx, vy, 0);
        W->spinSpeed = spin;
        // ComputeTyreForces adds the brake torque to driveTorque, so without this reset a second
        // Roll would start from the brakes of the first.
        W->driveTorque = 0.0f;
        W->ComputeTyreForces(false);
    }
    float Radius() const { return Tuning.Wheels[2].Radius; }
};

TEST_F(WheelTest, WithoutGroundSpeedOrSlipItGripsAndPassesItsTorque)
{
    W->contactVelocity = bVector3(0, 0, 0);
    W->spinSpeed = 0.0f;
    // With no slip the torque goes straight to the road as torque over radius: 0.3 / 0.32 =
    // 0.9375.
    W->driveTorque = 0.3f;
    W->ComputeTyreForces(false);
    EXPECT_EQ(W->sliding, 0);
    EXPECT_FLOAT_EQ(W->forceX, 0.3f / Radius());
    EXPECT_EQ(W->forceY, 0.0f) << "no ground velocity, no slip angle, no lateral force";
    EXPECT_EQ(W->slipAngle, 0.0f);
}

TEST_F(WheelTest, RollingBackwardsHasASmallSlipAngleAndTheLateralSignOfItsTravel)
{
    for (float vy : {0.5f, -0.5f})
    {
        SCOPED_TRACE(vy);
        // The ground velocity (-10, 0.5) points almost straight back. Its slip angle must be about
        // 0.5 / 10 = 0.05, where a plain atan2 of the two would give nearly pi.
        Roll(-10.0f, vy, -10.0f / Radius());
        EXPECT_EQ(W->sliding, 0);
        EXPECT_LT(std::fabs(W->slipAngle), 0.06f) << "near 0, not near pi";
        EXPECT_LT(W->forceY * vy, 0.0f) << "the force opposes the sideways travel";
        Roll(10.0f, vy, 10.0f / Radius());
        EXPECT_LT(W->forceY * vy, 0.0f) << "forwards too";
    }
}

TEST_F(WheelTest, AtExactlyTheMaximumSlipAngleItStillGrips)
{
    // The sliding test reads the maximum in radians.
    Roll(10.0f, 1.5f, 10.0f / Radius());
    const float angle = std::fabs(W->slipAngle);
    ASSERT_GT(angle, 0.1f);
    // The limit is set to the very angle just measured, about atan(1.5 / 10) = 0.149, so equality
    // must still count as grip. Lowering it by a thousandth tips the same motion into sliding.
    Tuning.Tyres[1].MaxSlipAngle = angle;
    Roll(10.0f, 1.5f, 10.0f / Radius());
    EXPECT_EQ(W->sliding, 0);
    Tuning.Tyres[1].MaxSlipAngle = angle * 0.999f;
    Roll(10.0f, 1.5f, 10.0f / Radius());
    EXPECT_EQ(W->sliding, 1);
    EXPECT_FLOAT_EQ(W->slipOut[1], 1.5f);
}

TEST_F(WheelTest, TheHandbrakeAloneNeverTriggersTheBrakeRelief)
{
    // The wheel turns far slower than the ground: slip -4.68.
    W->handbrakeInput = 1.0f;
    Roll(5.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(W->driveTorque, -Tuning.Brakes.HandbrakeTorque * 10.0f) << "the full handbrake torque";
    W->handbrakeInput = 0.0f;
    W->brakeInput = 1.0f;
    // Cleared so that a lock left by the handbrake run cannot decide the result of the brake run.
    W->locked = 0;
    Roll(5.0f, 0.0f, 1.0f);
    const float slip = Radius() * 1.0f - 5.0f;
    // The slip is 0.32 * 1 - 5 = -4.68, so the relief leaves 0.5 / 4.68, about 0.107, of the brake
    // torque.
    EXPECT_FLOAT_EQ(W->driveTorque, -Tuning.Brakes.Torque * 4.0f * 0.5f / -slip) << "the brake alone is relieved";
    // In a collision the brakes are not relieved.
    W->locked = 0;
    // Set by hand because Roll passes false for the collision flag; the contact velocity is still
    // that of the last Roll.
    W->spinSpeed = 1.0f;
    W->driveTorque = 0.0f;
    W->ComputeTyreForces(true);
    EXPECT_FLOAT_EQ(W->driveTorque, -Tuning.Brakes.Torque * 4.0f);
}

TEST_F(WheelTest, BelowOneMphTheSlidingForcesDoNotFadeWithTheGrip)
{
    W->gripScale = 0.2f;
    const float mu = GetSurfaceSlidingGrip(SURFACE_ROAD) * 0.2f * Tuning.Tyres[1].GripB;
    State.forwardSpeed = 5.0f;
    Roll(0.4f, 0.0f, 5.0f);
    ASSERT_EQ(W->sliding, 1);
    const float moving = W->forceX;
    // One mph is about 0.447 m/s, so 0.4 is just below it. The contact velocity and spin stay the
    // same, which leaves the car's speed as the only difference: the force is no longer scaled by
    // the grip mu.
    State.forwardSpeed = 0.4f;
    Roll(0.4f, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ(W->forceX, moving / mu);
    // A grip of 0.1 or less is not divided by.
    W->gripScale = 0.1f;
    Roll(0.4f, 0.0f, 5.0f);
    const float slippery = W->forceX;
    State.forwardSpeed = 5.0f;
    Roll(0.4f, 0.0f, 5.0f);
    EXPECT_FLOAT_EQ(W->forceX, slippery);
}

TEST_F(WheelTest, BrakesLockAWheelTheRoadCannotTurn)
{
    W->brakeInput = 2.0f;
    // The wheel turns only 0.1 m/s slower than the road, yet the brakes are stronger than what the
    // road can pass on, so the spin is set to 0 and the contact slides.
    Roll(1.0f, 0.0f, 0.9f / Radius());
    EXPECT_EQ(W->locked, 1);
    EXPECT_EQ(W->spinSpeed, 0.0f);
    EXPECT_EQ(W->sliding, 1);
    float out[2];
    W->GetDerivative(out);
    EXPECT_EQ(out[1], 0.0f) << "a locked wheel does not spin up";
    W->brakeInput = 0.0f;
    // The lock is decided again in ComputeTyreForces, so a wheel at rest is released as soon as
    // the brake is off.
    Roll(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(W->locked, 0);
}

TEST_F(WheelTest, AGrippingWheelFollowsTheGroundWithinOneSubStep)
{
    // One rad/s too fast is a slip of 0.32 m/s, still within grip. The derivative has to remove it
    // in a single step of 1/240 s, an acceleration of about -240 rad/s^2.
    Roll(10.0f, 0.0f, 10.0f / Radius() + 1.0f);
    ASSERT_EQ(W->sliding, 0);
    float out[2];
    W->GetDerivative(out);
    const float spin = W->spinSpeed + out[1] * gPhysicsSubStep;
    EXPECT_NEAR(spin * Radius(), 10.0f, 0.05f);
}

TEST_F(WheelTest, FrictionCircleBoundsTheForces)
{
    Roll(10.0f, 0.0f, 10.0f / Radius());
    W->driveTorque = 10.0f;
    // A force of 10 / 0.32 = 31.25 is far over the limit, so it is cut to the limit and the usage
    // stops at 1.
    W->forceX = 10.0f / Radius();
    W->ApplyFrictionCircle();
    const float limit = GetSurfaceGripLimit(SURFACE_ROAD) * Tuning.Tyres[1].GripA * W->load;
    EXPECT_NEAR(W->forceX, limit, 1e-4f);
    EXPECT_EQ(W->gripUsage, 1.0f);
    EXPECT_FLOAT_EQ(W->tyreForce.z, W->load);

    // A driving force within two thirds of the limit passes unchanged.
    W->forceX = 0.5f * limit;
    W->forceY = 0.0f;
    W->ApplyFrictionCircle();
    EXPECT_FLOAT_EQ(W->forceX, 0.5f * limit);
    // Usage is measured against two thirds of the limit: 0.5 / (2 / 3) = 0.75.
    EXPECT_FLOAT_EQ(W->gripUsage, 0.75f);
    W->onGround = 0;
    W->ApplyFrictionCircle();
    EXPECT_EQ(W->gripUsage, 0.0f);
}

TEST_F(WheelTest, LateralCurveNeedsASlipRangeAndANominalLoad)
{
    // 57.295776 is the number of degrees in a radian. The curve takes its angle in radians but
    // reads MaxSlipAngle as degrees, so 4 degrees is half of the maximum of 8.
    const float angle = 4.0f / 57.295776f;
    EXPECT_GT(W->GetLateralForce(3.4f, angle), 0.0f);
    EXPECT_GT(W->GetLateralForce(3.4f, 2.0f * angle), W->GetLateralForce(3.4f, angle));
    EXPECT_FLOAT_EQ(W->GetLateralForce(3.4f, 3.0f), W->GetLateralForce(3.4f, 8.0f / 57.295776f)) << "held past the maximum";
    // NaN is in the list because each ordered comparison with it is false: a guard written as "0
    // or less" would let it through.
    for (float bad : {0.0f, -1.0f, NAN})
    {
        SCOPED_TRACE(bad);
        Tuning.Tyres[1].MaxSlipAngle = bad;
        EXPECT_EQ(W->GetLateralForce(3.4f, angle), 0.0f);
        // Put back before the load is spoiled, so that each bad value is tested alone.
        Tuning.Tyres[1].MaxSlipAngle = 8.0f;
        Tuning.Tyres[1].NominalLoad = bad;
        EXPECT_EQ(W->GetLateralForce(3.4f, angle), 0.0f);
        Tuning.Tyres[1].NominalLoad = 2.0f;
    }
}

TEST_F(WheelTest, ATiltedTyreCarriesLess)
{
    W->SetLoad(1, 4.0f);
    EXPECT_FLOAT_EQ(W->load, 4.0f);
    // The axle turned 45 degrees towards the ground normal.
    W->worldMatrix.v1 = bVector4(0, 0.70710677f, 0.70710677f, 0);
    // The upright tyre carried the full 4; at this tilt the factor is 0.3, which leaves 1.2.
    W->SetLoad(1, 4.0f);
    EXPECT_FLOAT_EQ(W->load, 4.0f * 0.3f);
    W->SetLoad(0, -1.0f);
    EXPECT_EQ(W->load, 0.0f);
    EXPECT_EQ(W->onGround, 0);
}

TEST_F(WheelTest, FindsTheGroundAlongAnAxis)
{
    FlatTrackDesc grass;
    grass.HalfSize = 10.0f;
    grass.GroundHeight = 2.0f;
    grass.GroundSurface = SURFACE_GRASS;
    FlatTestTrack track;
    ASSERT_TRUE(track.Load(grass));
    WorldCollider collider;
    State.worldCollider = &collider;
    // The distance runs along the axis from the point to the ground: 2.0 - 2.5 = -0.5, raised by
    // the bump noise at the same x and y.
    const float distance = W->FindGround(bVector3(1.3f, 1.6f, 2.5f), bVector3(0, 0, 1));
    EXPECT_EQ(W->surface, SURFACE_GRASS);
    EXPECT_EQ(W->bumpHeight, SurfaceBumpNoise(1.3f, 1.6f, SURFACE_GRASS));
    EXPECT_NE(W->bumpHeight, 0.0f) << "grass is bumpy";
    EXPECT_FLOAT_EQ(distance, -0.5f + W->bumpHeight);
    W->roadOnly = 1;
    W->FindGround(bVector3(1, 1, 2.5f), bVector3(0, 0, 1));
    EXPECT_EQ(W->surface, SURFACE_ROAD) << "a drag race runs on road";
    // An axis lying in the ground plane never meets it, so the result is the -100 that stands for
    // no ground, and the surface found by the call before is cleared.
    EXPECT_EQ(W->FindGround(bVector3(1, 1, 2.5f), bVector3(1, 0, 0)), -100.0f);
    EXPECT_EQ(W->surface, 0);
    // Off the track the collider finds nothing and gives a downward normal:
    // no ground along the axis, as for a wall.
    EXPECT_EQ(W->FindGround(bVector3(50, 1, 2.5f), bVector3(0, 0, 1)), -100.0f) << "no ground off the section";
    EXPECT_EQ(W->surface, 0);
}

TEST_F(WheelTest, SkidMarks)
{
    WheelSkidMark mark;
    // Ten rad/s more than rolling is a slip of 3.2 m/s, enough to slide.
    Roll(5.0f, 0.0f, 5.0f / Radius() + 10.0f);
    ASSERT_EQ(W->sliding, 1);
    ASSERT_TRUE(W->GetSkidMark(&mark));
    EXPECT_FLOAT_EQ(mark.Intensity, 1.0f) << "sliding straight ahead, the mark across the whole tyre";
    EXPECT_NEAR(bLength(mark.Sideways), Tuning.Wheels[2].Width * 0.5f, 1e-6f);

    W->surface = 13;
    ASSERT_TRUE(W->GetSkidMark(&mark));
    EXPECT_EQ(mark.Intensity, 0.0f) << "no mark on a puddle";
    W->surface = SURFACE_ROAD;
    // The length of (0.6, 0.8) is 1, right on the threshold, which must not yet leave a mark.
    W->contactVelocity = bVector3(0.6f, 0.8f, 0.0f);
    EXPECT_FALSE(W->GetSkidMark(&mark)) << "a contact speed of 1 leaves none";
    // Fast enough again, so that losing the ground is the only reason left for having no mark.
    W->contactVelocity = bVector3(5.0f, 0.0f, 0.0f);
    W->onGround = 0;
    EXPECT_FALSE(W->GetSkidMark(&mark));
}

// A skidding wheel extends a set of the track world's skid marks through its
// car's skid record; the set forgets the wheel when the skid ends or the wheel goes.
TEST_F(WheelTest, ASkidLaysASkidSetThatForgetsTheWheel)
{
    InitSkidCells();
    InitSkids(4);
    // Static, so that the lambda below can return its address without a capture.
    static SkidCar sCar;
    sCar = {bVector3(0.0f, 0.0f, 0.32f), 0, 0xFFFFFFFFu};
    gPhysicsLinks.GetSkidCar = [](Car *) -> const SkidCar * { return &sCar; };

    Roll(5.0f, 0.0f, 5.0f / Radius() + 10.0f);
    W->UpdateSkidMark(0.0f, nullptr);
    ASSERT_EQ(CountSkidSets(), 1);
    SkidSet *set = GetSkidSetList().GetHead();
    EXPECT_EQ(set->Maker, &W->skidTrail);
    EXPECT_EQ(set->Car, &sCar);
    // A contact at rest ends the skid. The set stays in the list, but it and the trail drop their
    // pointers to each other.
    W->contactVelocity = bVector3(0.0f, 0.0f, 0.0f);
    W->UpdateSkidMark(0.0f, nullptr);
    EXPECT_EQ(set->Maker, nullptr) << "the skid ended";
    EXPECT_EQ(W->skidTrail.Current, nullptr);

    Roll(5.0f, 0.0f, 5.0f / Radius() + 10.0f);
    W->UpdateSkidMark(0.0f, nullptr);
    ASSERT_EQ(CountSkidSets(), 2);
    // The second skid opens a new set at the head of the list. Destroying the wheel in mid-skid
    // must clear the set's pointer to it, or the set would point into freed storage.
    set = GetSkidSetList().GetHead();
    Destroy(W);
    // TearDown destroys W, so it needs a live wheel again.
    W = MakeWheel(2);
    EXPECT_EQ(set->Maker, nullptr) << "the wheel went";

    ShutdownSkidCells();
    ShutdownSkids();
    ResetPhysicsLinks();
}

TEST_F(WheelTest, UpdateKeepsTheSpinInRangeAndNeverReversesInAStep)
{
    W->spinAngle = 630.0f;
    W->spinSpeed = 3.0f;
    W->Update();
    // 628.318 is a hundred turns, taken off in one go. The tolerance is smaller than 3 / 240 =
    // 0.0125, so Update wraps the angle without advancing it by the spin.
    EXPECT_NEAR(W->spinAngle, 630.0f - 628.318f, 1e-3f);
    EXPECT_EQ(W->rotationState, WHEEL_ROLLING_FORWARDS);
    // The wheel was rolling forwards in the last Update, so a negative spin now is a reversal and
    // is stopped at 0 first.
    W->spinSpeed = -0.5f;
    W->Update();
    EXPECT_EQ(W->spinSpeed, 0.0f) << "stopped before turning back";
    EXPECT_EQ(W->rotationState, WHEEL_STOPPED);
    // Too far out for one wrap, which would leave about -6372, so the angle starts again from 0.
    W->spinAngle = -7000.0f;
    W->Update();
    EXPECT_EQ(W->spinAngle, 0.0f);
}

TEST_F(WheelTest, SnapshotKeepsTheSpinAndResetsTheRest)
{
    W->spinAngle = 1.5f;
    W->spinSpeed = 40.0f;
    W->surface = -3;
    W->forceX = 7.0f;
    W->gripScale = 0.6f;
    uint8_t image[256];
    SnapshotStream s;
    s.SetBuffer(image, (int)sizeof(image));
    s.Start(SNAPSHOT_WRITE);
    W->DoSnapshot(&s);
    s.Finish();
    EXPECT_EQ(W->forceX, 0.0f) << "writing resets the per-frame values too";
    // MakeWheel gives it a load and a grip scale of 1, so the zeros below show that reading resets
    // them.
    Wheel *other = MakeWheel(3);
    s.Start(SNAPSHOT_READ);
    other->DoSnapshot(&s);
    EXPECT_EQ(s.Position, s.Size);
    EXPECT_EQ(other->spinAngle, 1.5f);
    EXPECT_EQ(other->spinSpeed, 40.0f);
    EXPECT_EQ(other->surface, -3) << "one byte, sign-extended";
    EXPECT_EQ(other->load, 0.0f);
    EXPECT_EQ(other->gripScale, 0.0f);
    EXPECT_EQ(other->longitudinalScale, 1.0f);
    Destroy(other);
}

} // namespace
} // namespace physicstest
