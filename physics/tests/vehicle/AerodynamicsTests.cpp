/*
 * Applies the air to a moving body once at a time and checks drag, downforce and the reset of the
 * per-step inputs. ApplyAt sets the velocity, clears the body's force and torque sums and returns
 * the downforce; drag is read from Aero and the total from the body. Throttle, ground fraction and
 * the scales are written straight into Aero and stay set between calls, so a test that compares
 * two calls changes just the input it is about.
 */
#include "physics/vehicle/Aerodynamics.h"
#include "physics/RigidBody.h"
#include "physics/tests/PhysicsTestSupport.h"

#include <cmath>

namespace physicstest
{
namespace
{

class AerodynamicsTest : public PhysicsTest
{
  protected:
    RigidBody *Body = nullptr;
    Aerodynamics *Aero = nullptr;

    void SetUp() override
    {
        PhysicsTest::SetUp();
        Body = new RigidBody(&GetTestTuning()->Body);
        Body->gravity = 0.0f;
        Aero = Aerodynamics::Create(&GetTestTuning()->Aero, Body);
    }
    void TearDown() override
    {
        // Destroyed before the body, whose pointer it was given.
        Aerodynamics::Destroy(Aero);
        delete Body;
        PhysicsTest::TearDown();
    }

    // Moves the body at v and applies the air once; returns the downforce.
    float ApplyAt(const bVector3 &v, bool drift = false)
    {
        Body->velocity = v;
        // Cleared so that the sums hold the result of one call and two calls can be compared
        // directly.
        Body->forceAccumulator = Body->torqueAccumulator = bVector3(0, 0, 0);
        // A start value that none of the tests expects, so an Apply that leaves the downforce
        // unwritten fails even where 0 is the right answer.
        float down = -1.0f;
        Aero->Apply(&down, drift);
        return down;
    }
};

TEST_F(AerodynamicsTest, AtRestNoDragOrDownforce)
{
    EXPECT_EQ(ApplyAt(bVector3(0, 0, 0)), 0.0f);
    EXPECT_EQ(Body->forceAccumulator, bVector3(0, 0, 0));
    EXPECT_EQ(Aero->speedScale, 1.0f);
    EXPECT_EQ(Aero->forceScale, 1.0f);
}

TEST_F(AerodynamicsTest, DragDoublesWhenTheThrottleIsReleased)
{
    const AeroTuning &c = GetTestTuning()->Aero;
    Aero->groundFraction = 1.0f;
    Aero->throttle = 1.0f;
    ApplyAt(bVector3(40, 0, 0));
    EXPECT_FLOAT_EQ(Aero->dragForce.x, -c.DragCoefficient * 40.0f * 40.0f);
    Aero->throttle = 0.0f;
    ApplyAt(bVector3(40, 0, 0));
    EXPECT_FLOAT_EQ(Aero->dragForce.x, -2.0f * c.DragCoefficient * 40.0f * 40.0f);
    EXPECT_GT(Body->torqueAccumulator.y, 0.0f) << "below the centre with the throttle off, drag pitches the nose down";
}

TEST_F(AerodynamicsTest, DownforceFallsWithTheForwardShare)
{
    const AeroTuning &c = GetTestTuning()->Aero;
    // Downforce grows with speed, not with its square as drag does: both axles' coefficients are
    // added and multiplied by 40.
    const float straight = (c.Downforce[0] + c.Downforce[1]) * 40.0f;
    Aero->groundFraction = 1.0f;
    EXPECT_FLOAT_EQ(ApplyAt(bVector3(40, 0, 0)), straight);
    const float angle = 0.6f;  // cos 0.6 = 0.825: squared 0.681, fourth power 0.464
    const bVector3 v(40.0f * std::cos(angle), 40.0f * std::sin(angle), 0);
    const float share = std::cos(angle);
    EXPECT_NEAR(ApplyAt(v), straight * share * share, 0.01f);
    EXPECT_NEAR(ApplyAt(v, true), straight * share * share * share * share, 0.01f);
    // The squared share meets the floor of 0.4 at about 51 degrees of slide; the 0.6 rad above,
    // with 0.681, is still clear of it.
    EXPECT_NEAR(ApplyAt(bVector3(0, 40, 0)), straight * 0.4f, 0.01f) << "sideways: never below 0.4";
    EXPECT_NEAR(ApplyAt(bVector3(0, 40, 0), true), 0.0f, 1e-4f) << "no floor in drift races";
    // The sum is that of the last call, sideways in a drift, where the downforce is about zero;
    // the margin allows for rounding but not for lift.
    EXPECT_LT(Body->forceAccumulator.z, 1e-4f);
}

TEST_F(AerodynamicsTest, AirborneDownforceFollowsTheUpAxis)
{
    const AeroTuning &c = GetTestTuning()->Aero;
    Aero->groundFraction = 0.0f;
    const float upright = ApplyAt(bVector3(40, 0, 0));
    EXPECT_NEAR(upright, 0.81f * 40.0f * (c.Downforce[0] + c.Downforce[1]), 1e-4f);
    // Rolled onto the roof: the up axis points down.
    Body->orientation.v1 = bVector4(0, -1, 0, 0);
    // Side and up axes are both turned over, a half turn about the forward axis, so the matrix
    // stays a rotation and the car still faces its travel.
    Body->orientation.v2 = bVector4(0, 0, -1, 0);
    EXPECT_EQ(ApplyAt(bVector3(40, 0, 0)), 0.0f);
    EXPECT_EQ(Body->forceAccumulator.z, 0.0f);
}

TEST_F(AerodynamicsTest, ASpeedScaleOfZeroCountsAsOne)
{
    Aero->groundFraction = 1.0f;
    Aero->speedScale = 1.0f;
    const float reference = ApplyAt(bVector3(30, 5, 0));
    const bVector3 force = Body->forceAccumulator;
    for (float scale : {0.0f, -2.0f})
    {
        Aero->speedScale = scale;
        EXPECT_EQ(ApplyAt(bVector3(30, 5, 0)), reference) << scale;
        EXPECT_EQ(Body->forceAccumulator, force);
        EXPECT_TRUE(std::isfinite(Body->forceAccumulator.x));
    }
    const float drag = bLength(Aero->dragForce);
    Aero->speedScale = 2.0f;
    ApplyAt(bVector3(30, 5, 0));
    // Drag goes with the square of speed, yet a scale of 2 halves it rather than quartering it, as
    // if just one of the two speed factors were divided.
    EXPECT_FLOAT_EQ(bLength(Aero->dragForce), drag * 0.5f) << "a higher scale sees a slower car";
}

TEST_F(AerodynamicsTest, TransientsResetAsASnapshotLeavesThem)
{
    // Each input gets a value other than the one it resets to, so a field that the reset leaves
    // out shows up.
    Aero->speedScale = 1.3f;
    Aero->throttle = 0.7f;
    Aero->groundFraction = 0.75f;
    Aero->forceScale = 0.0f;
    Aero->dragScale2 = 1.4f;
    Aero->dragScale = 0.5f;
    ApplyAt(bVector3(30, 0, 0));
    Aero->ResetTransients();
    EXPECT_EQ(Aero->speedScale, 1.0f);
    EXPECT_EQ(Aero->throttle, 0.0f);
    EXPECT_EQ(Aero->groundFraction, 0.0f);
    EXPECT_EQ(Aero->dragForce, bVector3(0, 0, 0));
    EXPECT_EQ(Aero->forceScale, 1.0f);
    EXPECT_EQ(Aero->dragScale2, 1.0f);
    EXPECT_EQ(Aero->dragScale, 0.5f) << "set by the mover every frame, not reset";
}

} // namespace
} // namespace physicstest
