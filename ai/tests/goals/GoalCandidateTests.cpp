// The goals' candidate tests: a car overturned.
#include "ai/tests/AITestSupport.h"

#include "ai/goals/GoalDecisions.h"

namespace aitest
{
namespace
{

class GoalCandidateTest : public AITest
{
  protected:
    Car *TheCar = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        TheCar = AddCar(40, DRIVER_KIND_RACER, 0.0f, 0.0f, CONTROLLER_KIND_NULL);
    }
};

TEST_F(GoalCandidateTest, ACarIsOverturnedWithFewerThanTwoWheelsDownAndLeaningPast45Degrees)
{
    // UpHeight is the cosine of the lean, and cos 45° is about 0.7071: 0.707 is just past the
    // limit, 0.708 just short of it. Two wheels down rule it out even on its side, and four even
    // with the up axis pointing down.
    const struct
    {
        int Wheels;
        float UpHeight;
        bool Overturned;
    } cases[] = {{0, 0.707f, true}, {1, -1.0f, true}, {2, 0.0f, false}, {1, 0.708f, false}, {4, -1.0f, false}};
    for (const auto &c : cases)
    {
        TheCar->Body.wheelsOnGround = c.Wheels;
        TheCar->Body.matrix.v2.z = c.UpHeight;
        EXPECT_EQ(OverturnedTest(TheCar), c.Overturned) << c.Wheels << " " << c.UpHeight;
    }
}

} // namespace
} // namespace aitest
