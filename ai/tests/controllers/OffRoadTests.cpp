// A computer-driven car off its road: how far the racers' and the traffic's
// controllers find themselves beyond the road's edge, the stuck test that
// fires 20 m off the road, the racer's longer reversing when it is very stuck
// off the road, and the ambient traffic car that stops when it leaves its road.
#include "ai/actions/RecoveryActions.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "ai/traffic/TrafficController.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class OffRoadTest : public ActionTest
{
  protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // A 10 m road along +x: 5 m to each side of its centre line.
        LoadRoad(10.0f, 120, 5.0f);
    }

    Car *TrafficCar(int id, float x, float y, float speed)
    {
        Car *car = AddCar(id, DRIVER_KIND_TRAFFIC, x, y, CONTROLLER_KIND_TRAFFIC);
        GetWorld()->RebuildCarArray();
        MoveBody(car, bVector3(x, y, 0.0f), bVector3(speed, 0.0f, 0.0f));
        return car;
    }

    static RoadSegment *SegmentAt(float x) { return TheRoadNetwork.GetRoad(1)->GetSegment((int)((x + 100.0f) / 10.0f)); }
};

TEST_F(OffRoadTest, RaceCarAndTrafficControllersSayHowFarTheyAreBeyondTheRoadsEdge)
{
    Car *racer = Racer(100, 0.0f, 0.0f, 0.0f);
    Car *traffic = TrafficCar(50, 20.0f, 0.0f, 0.0f);
    const struct
    {
        float Lateral, Outside;
    } rows[] = {{0.0f, -5.0f}, {3.0f, -2.0f}, {8.0f, 3.0f}, {25.0f, 20.0f}};
    for (Car *car : {racer, traffic})
    {
        AICarController *c = GetAIController(car);
        ASSERT_NE(c, nullptr);
        const float x = car->Body.position.x + 5.0f;
        for (int direction : {1, 0})
            for (float side : {1.0f, -1.0f})
                for (const auto &row : rows)
                {
                    MoveBody(car, bVector3(x, side * row.Lateral, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
                    c->CurrentSegment = SegmentAt(x);
                    c->TravelDirection = (uint8_t)direction;
                    EXPECT_NEAR(c->GetDistanceOutsideRoad(), row.Outside, 1e-4f)
                        << "controller kind " << car->ControllerKind << ", direction " << direction << ", lateral "
                        << side * row.Lateral;
                }
        c->CurrentSegment = nullptr;
        EXPECT_EQ(c->GetDistanceOutsideRoad(), 0.0f) << "no segment";
    }
}

// A racer fast enough that only the distance counts: 20 m beyond the road's
// edge it is stuck, short of that it is not.
TEST_F(OffRoadTest, TwentyMetresOffTheRoadARacerIsStuck)
{
    // Ids 100 to 105 are the grid's, held at the start for a while.
    Car *car = Racer(90, 0.0f, 0.0f, 0.0f);
    car->LastPlacementTime = 0;
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(car));
    const struct
    {
        float Lateral;
        int Priority;
    } rows[] = {{0.0f, AI_CANDIDATE_NONE}, {24.9f, AI_CANDIDATE_NONE}, {25.0f, AI_STUCK_PRIORITY}, {40.0f, AI_STUCK_PRIORITY}};
    for (const auto &row : rows)
    {
        MoveBody(car, bVector3(5.0f, -row.Lateral, 0.0f), bVector3(30.0f, 0.0f, 0.0f));
        c->CurrentSegment = SegmentAt(5.0f);
        c->TravelDirection = 1;
        EXPECT_EQ(StuckTest(&c->DrivingInfo), row.Priority) << row.Lateral << " m from the centre line";
    }
}

// A racer reverses out for at least 1.3 s; off the road, when its very-stuck
// measure is full and under 0.2 m of progress, for 1.6 s.
TEST_F(OffRoadTest, ARacerVeryStuckOffTheRoadReversesLonger)
{
    Car *car = Racer(100, 0.0f, 0.0f, 0.0f);
    RaceCarController *c = static_cast<RaceCarController *>(GetAIController(car));
    const struct
    {
        float Lateral;
        int Samples;
        float Progress;
        float Factor;
    } rows[] = {{0.0f, 5, 0.1f, 1.3f},  {4.0f, 5, 0.1f, 1.3f}, {6.0f, 5, 0.1f, 1.6f},
                {12.0f, 5, 0.1f, 1.6f}, {12.0f, 4, 0.1f, 1.3f}, {12.0f, 5, 0.3f, 1.3f}};
    for (const auto &row : rows)
    {
        MoveBody(car, bVector3(5.0f, row.Lateral, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        c->CurrentSegment = SegmentAt(5.0f);
        c->TravelDirection = 1;
        c->VeryStuckAverage.Reset(0.0f);
        for (int i = 0; i < row.Samples; i++) c->VeryStuckAverage.Record(row.Progress);
        EXPECT_EQ(c->GetStuckFactor(), row.Factor)
            << row.Lateral << " m aside, " << row.Samples << " samples of " << row.Progress << " m";
    }
}

// The driving information's update tells a car that strays more than its
// width beyond the road's edge; an ambient traffic car stops there, a plain
// traffic car drives on.
TEST_F(OffRoadTest, AnAmbientTrafficCarThatLeavesItsRoadStops)
{
    const struct
    {
        int Goal;
        float Lateral;
        bool Stops;
    } rows[] = {{AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, 1.5f, false},
                {AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, 6.0f, false},
                {AI_GOAL_BE_AMBIENT_TRAFFIC_CAR, 12.0f, true},
                {AI_GOAL_BE_TRAFFIC_CAR, 12.0f, false}};
    int id = 50;
    for (const auto &row : rows)
    {
        Car *car = TrafficCar(id, 10.0f * (float)(id - 50), -row.Lateral, 10.0f);
        id++;
        TrafficController *c = GetTrafficController(car);
        ASSERT_NE(c, nullptr);
        ASSERT_LT(2.0f * car->GetHalfWidth(), 6.0f - 5.0f + 2.0f) << "the car is narrower than the middle case's margin";
        c->SetGoal(row.Goal);
        c->SetLane(2);
        c->TravelDirection = 1;
        c->CurrentSegment = SegmentAt(car->Body.position.x);
        ASSERT_TRUE(c->UpdateDrivingInformation()) << row.Lateral;
        EXPECT_EQ(c->Stopped != 0, row.Stops) << "goal " << row.Goal << ", " << row.Lateral << " m right of the centre";
    }
}

} // namespace
} // namespace aitest
