// A traffic car's test for a car close ahead in its lane, the goal's
// avoidance it proposes, and the horn a human's car there hears.
#include "ai/tests/goals/GoalTestSupport.h"

#include "ai/actions/TrafficActions.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/traffic/TrafficController.h"
#include "race/world/Avoidable.h"

#include <memory>

namespace aitest
{
namespace
{

class TrafficObstacleFixture : public GoalControllerTest
{
  protected:
    Car *TheCar = nullptr;
    Car *Human = nullptr;

    void SetUp() override
    {
        GoalControllerTest::SetUp();
        TheCar = AddCar(50, DRIVER_KIND_TRAFFIC, 0.0f, 0.0f, CONTROLLER_KIND_TRAFFIC);
        Human = AddCar(1, DRIVER_KIND_HUMAN, 20.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        UseController(TheCar);
        MoveBody(TheCar, bVector3(0, 0, 0), bVector3(10, 0, 0));
        Controller->DrivingInfo.Choice.SetLine(DRIVING_LINE_RACING);
    }

    static NearbyCar Entry(const Car *car, float route, float along)
    {
        bVector3 min, max;
        car->GetLocalBounds(&min, &max);
        NearbyCar e{};
        e.HalfLength = (max.x - min.x) * 0.5f;
        e.HalfWidth = (max.y - min.y) * 0.5f;
        e.RouteDistance = route;
        e.Along = along;
        e.AvoidableId = (int16_t)car->AvoidableRecord->Id;
        return e;
    }

    // The human's car ahead at a bumper gap, closing at 5 m/s, and this car.
    void HumanAhead(float bumperGap)
    {
        const NearbyCar own = Entry(TheCar, 0.0f, 0.0f);
        NearbyCar human = Entry(Human, 0.0f, -5.0f);
        human.RouteDistance = own.HalfLength + human.HalfLength + bumperGap;
        MoveBody(Human, bVector3(human.RouteDistance, 0, 0), bVector3(5, 0, 0));
        DrivingInformation &info = Controller->DrivingInfo;
        info.Nearby[0] = human;
        info.Nearby[1] = own;
        info.NearbyCount = 2;
        info.OwnIndex = 1;
    }
};

TEST_F(TrafficObstacleFixture, ACarWithinFiveMetresAheadIsAvoidedAndAHumanThereHearsTheHorn)
{
    Avoidable *obstacle = nullptr;
    float gap = -1.0f, time = -1.0f;
    HumanAhead(12.0f);
    EXPECT_EQ(TrafficObstacleTest(&Controller->DrivingInfo, &obstacle, &gap, &time), AI_CANDIDATE_NONE);
    EXPECT_EQ(obstacle, nullptr);

    HumanAhead(3.0f);
    EXPECT_EQ(TrafficObstacleTest(&Controller->DrivingInfo, &obstacle, &gap, &time), AI_TRAFFIC_OBSTACLE_PRIORITY);
    EXPECT_EQ(obstacle, Human->AvoidableRecord);
    EXPECT_LE(gap, 5.0f);

    // The goal proposes keeping clear of it; the human closing on a traffic
    // car hears the horn for sure.
    std::unique_ptr<AIGoal> goal(CreateGoal(AI_GOAL_BE_TRAFFIC_CAR));
    ASSERT_NE(goal, nullptr);
    TheCar->HonkStartTime = 0;
    AIAction *a = goal->ChooseAction(&Controller->DrivingInfo, AI_ACTION_CHOOSE, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_AVOID_AS_TRAFFIC);
    EXPECT_EQ(a->Priority, AI_TRAFFIC_OBSTACLE_PRIORITY);
    EXPECT_EQ(static_cast<AIActionAvoidAvoidableAsTraffic *>(a)->Threat.Get(), Human->AvoidableRecord);
    delete a;
    EXPECT_NE(TheCar->HonkStartTime, 0);
    EXPECT_EQ(TheCar->HonkPattern[1], 1) << "the horn is wanted";
    EXPECT_GE(TheCar->HonkTimes[0], 0.1f);
    EXPECT_LT(TheCar->HonkTimes[0], 0.5f);

    // A cue still sounding is kept.
    const int32_t started = TheCar->HonkStartTime;
    gWorldTime.Ticks4000 += 40;
    ReactToCar(Human, &Controller->DrivingInfo);
    EXPECT_EQ(TheCar->HonkStartTime, started);

    // Already avoiding: the lane's default, which does not replace it.
    a = goal->ChooseAction(&Controller->DrivingInfo, AI_ACTION_AVOID_AS_TRAFFIC, AI_TRAFFIC_OBSTACLE_PRIORITY);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_DRIVE_TRAFFIC_LANE);
    delete a;
}

// A racer faster than 20 m/s ahead is no obstacle to an ambient traffic car (it keeps to the
// alternate roads); plain traffic, or a slower racer, is avoided as any car.
TEST_F(TrafficObstacleFixture, AnAmbientTrafficCarLetsAFastRacerGo)
{
    Car *racer = AddCar(2, DRIVER_KIND_RACER, 40.0f, 0.0f, CONTROLLER_KIND_NULL);
    GetWorld()->RebuildCarArray();
    // The car's own traffic controller answers for its goal.
    Swap.reset();
    TrafficController *t = GetTrafficController(TheCar);
    ASSERT_NE(t, nullptr);
    const struct
    {
        int Goal;
        float RacerSpeed;
        bool Avoided;
    } cases[] = {{AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, 25.0f, false},
                 {AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, 19.0f, true},
                 {AI_GOAL_BE_TRAFFIC_CAR, 25.0f, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "goal " << c.Goal << ", racer at " << c.RacerSpeed << " m/s");
        t->SetGoal(c.Goal);
        t->DrivingInfo.Choice.SetLine(DRIVING_LINE_RACING);
        MoveBody(TheCar, bVector3(0, 0, 0), bVector3(c.RacerSpeed + 8.0f, 0, 0));
        const NearbyCar own = Entry(TheCar, 0.0f, 0.0f);
        NearbyCar ahead = Entry(racer, 0.0f, -8.0f);
        ahead.RouteDistance = own.HalfLength + ahead.HalfLength + 3.0f;
        MoveBody(racer, bVector3(ahead.RouteDistance, 0, 0), bVector3(c.RacerSpeed, 0, 0));
        DrivingInformation &info = t->DrivingInfo;
        info.Nearby[0] = ahead;
        info.Nearby[1] = own;
        info.NearbyCount = 2;
        info.OwnIndex = 1;
        Avoidable *obstacle = nullptr;
        float gap = -1.0f, time = -1.0f;
        EXPECT_EQ(TrafficObstacleTest(&info, &obstacle, &gap, &time),
                  c.Avoided ? AI_TRAFFIC_OBSTACLE_PRIORITY : AI_CANDIDATE_NONE);
        EXPECT_EQ(obstacle, c.Avoided ? racer->AvoidableRecord : nullptr);
    }
}

TEST_F(TrafficObstacleFixture, OnlyAHumansCarHearsTheHorn)
{
    Car *racer = AddCar(2, DRIVER_KIND_RACER, 40.0f, 0.0f, CONTROLLER_KIND_NULL);
    TheCar->HonkStartTime = 0;
    ReactToCar(racer, &Controller->DrivingInfo);
    ReactToCar(nullptr, &Controller->DrivingInfo);
    EXPECT_EQ(TheCar->HonkStartTime, 0);
}

} // namespace
} // namespace aitest
