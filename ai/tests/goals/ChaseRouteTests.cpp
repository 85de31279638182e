// The chase goal's route to its target in the get-away mode: planned at each
// think from the chasing racer's motion (or against it when that finds
// nothing), kept as decisions the route ahead follows through the junction,
// and forgotten when the goal goes.
#include "ai/tests/goals/GoalTestSupport.h"
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/goals/AIGoals.h"
#include "ai/route/FuturePoints.h"


namespace aitest
{
namespace
{

class ChaseRouteTest : public GoalControllerTest
{
  protected:
    Car *Chaser = nullptr;
    Car *Target = nullptr;

    // Road 1 runs east; at the end of its fifth segment an optional link
    // turns onto road 2 (north from (55, 5)), where the target stands. Road 3
    // lies apart from both.
    void SetUp() override
    {
        GoalControllerTest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(55, 5), bVector2(0, 1), 10));
        track.Roads.Roads.push_back(StraightRoad(3, bVector2(0, 400), bVector2(1, 0), 10));
        AddRoadLink(&track.Roads, 1, 4, 2, 0, LINK_NONE);
        LoadTrack(track);
        Chaser = AddCar(40, DRIVER_KIND_RACER, 15.0f, 0.0f, CONTROLLER_KIND_RACE_CAR);
        Target = AddCar(7, DRIVER_KIND_HUMAN, 55.0f, 45.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        UseController(Chaser);
        Controller->CurrentSegment = SegmentAt(1, 0);
        TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
        MoveBody(Chaser, bVector3(15.0f, 0.0f, 0.0f), bVector3(10.0f, 0.0f, 0.0f));
    }

    void Think() { Controller->Goal->OnThink(&Controller->DrivingInfo); }
};

// The route's one step, the link taken, as the controller keeps it.
const uint32_t kTakeLink0 = (0u * 2u + 1u) * 8u | 7u;

TEST_F(ChaseRouteTest, AChasingRacerPlansItsRouteToTheTargetAndItsRouteAheadFollowsIt)
{
    Controller->SetGoalChase(Target);
    Controller->SetLane(0);
    Controller->Decisions[0] = DECISION_IN_USE | DECISION_WRITTEN | 5u << 4;   // an older choice
    FuturePoints &points = Controller->DrivingInfo.Points;
    points.UpdateRoute(Chaser, -1, SegmentAt(1, 1), false, 50.0f);
    ASSERT_GT(points.GetCount(), 0);
    Think();
    EXPECT_EQ(Controller->CurrentSegment, SegmentAt(1, 1));
    EXPECT_EQ(Controller->TravelDirection, 1);
    EXPECT_EQ(points.GetCount(), 0) << "cleared for the new route";
    EXPECT_EQ(Controller->Decisions[0], kTakeLink0) << "the forgotten word holds the step";
    for (int i = 1; i < CONTROLLER_DECISIONS; i++)
        EXPECT_EQ(Controller->Decisions[i] & DECISION_IN_USE, 0u) << i;

    points.UpdateRoute(Chaser, -1, Controller->CurrentSegment, false, 200.0f);
    bool onRoad2 = false;
    for (int i = 0; i < points.GetCount(); i++)
        onRoad2 = onRoad2 || points.GetPoint(i)->RoadIndex == 2;
    EXPECT_TRUE(onRoad2) << "the optional link is taken for the chase";

    // Dropping the goal forgets the route's steps.
    Controller->ClearGoal();
    EXPECT_EQ(Controller->Decisions[0] & 7u, 0u);
}

TEST_F(ChaseRouteTest, ACarHeadingAwayPlansAgainstItsMotion)
{
    MoveBody(Chaser, bVector3(15.0f, 0.0f, 0.0f), bVector3(-10.0f, 0.0f, 0.0f));
    Controller->SetGoalChase(Target);
    Controller->TravelDirection = 0;
    Think();
    EXPECT_EQ(Controller->TravelDirection, 1);
    EXPECT_EQ(Controller->Decisions[0], kTakeLink0);
}

TEST_F(ChaseRouteTest, NothingIsPlannedOutsideTheGetAwayModeForOtherCarsOrWithoutARoute)
{
    const uint32_t before = DECISION_IN_USE | 9u << 4;
    const struct
    {
        int Mode, Goal;
        bVector2 TargetAt;
    } cases[] = {
        {RACE_MODE_RACE, AI_GOAL_CHASE_CAR, {55.0f, 45.0f}},
        {RACE_MODE_GET_AWAY, AI_GOAL_GET_AWAY, {55.0f, 45.0f}},
        {RACE_MODE_GET_AWAY, AI_GOAL_CHASE_CAR, {50.0f, 400.0f}},   // on road 3
    };
    for (const auto &c : cases)
    {
        TheRaceParameters.GameMode = c.Mode;
        Target->Body.position = bVector3(c.TargetAt.x, c.TargetAt.y, 0.0f);
        if (c.Goal == AI_GOAL_CHASE_CAR)
            Controller->SetGoalChase(Target);
        else
            Controller->SetGoalGetAwayFrom(Target);
        Controller->Decisions[0] = before;
        Controller->CurrentSegment = SegmentAt(1, 0);
        Think();
        EXPECT_EQ(Controller->Decisions[0], before) << c.Mode << " " << c.Goal;
        EXPECT_EQ(Controller->CurrentSegment, SegmentAt(1, 0));
    }
    // A traffic car does not plan its chase.
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    Target->Body.position = bVector3(55.0f, 45.0f, 0.0f);
    Car *traffic = AddCar(52, DRIVER_KIND_TRAFFIC, 15.0f, 0.0f, CONTROLLER_KIND_TRAFFIC);
    GoalTestController trafficController(traffic);
    SwappedController swap(traffic, &trafficController);
    trafficController.SetGoalChase(Target);
    trafficController.Decisions[0] = before;
    trafficController.Goal->OnThink(&trafficController.DrivingInfo);
    EXPECT_EQ(trafficController.Decisions[0], before);
    EXPECT_EQ(trafficController.CurrentSegment, nullptr);
}

} // namespace
} // namespace aitest
