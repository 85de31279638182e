// The straight targets the controllers build: along a car's motion, along
// another car's nose, and along the path of a car's motion.
#include "ai/actions/DriveTargets.h"
#include "ai/tests/AITestSupport.h"
#include "control/DriveTarget.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class DriveTargetsTest : public AITest
{
};

TEST_F(DriveTargetsTest, StraightTargetsRunAlongAMotionANoseOrAPath)
{
    Car *car = AddCar(1, DRIVER_KIND_RACER, 0, 0, CONTROLLER_KIND_NULL);
    // Sliding sideways along +y while its nose points along +x.
    MoveBody(car, bVector3(0, 0, 0), bVector3(0, 12.0f, 0));
    const float look = LookAheadDistance(car);
    EXPECT_FLOAT_EQ(look, 125.0f) << "at least 125 m";
    DriveTarget t;
    t.Clear();
    BuildCarTarget(&t, car);
    ASSERT_EQ(t.Count, 5);
    EXPECT_NEAR(t.Points[4].y, 0.8f * look, 1e-3f) << "along the velocity";
    BuildOtherCarTarget(&t, car);
    ASSERT_EQ(t.Count, 5);
    EXPECT_NEAR(t.Points[4].x, 0.8f * look, 1e-3f) << "along the forward vector";
    EXPECT_NEAR(t.Points[4].y, 0.0f, 1e-3f);
    // Braking gently along +y: the path stops where the car would.
    car->Body.acceleration = bVector3(0, -6.0f, 0);
    BuildMotionTarget(&t, car);
    ASSERT_GT(t.Count, 3);
    EXPECT_NEAR(t.Points[0].y, 1.2f - 0.06f, 1e-3f);
    EXPECT_LE(t.Points[t.Count - 1].y, 12.0f * 12.0f / (2.0f * 6.0f) + 1.0f);
    EXPECT_EQ(t.FromChoice, 0);
}

} // namespace
} // namespace aitest
