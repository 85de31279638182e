// The goals' speed commands: traffic slows before a crest and keeps to the
// route's caps at and ahead of the car; a racer's speed by its skill's
// factor, the noted link's lane speed and the catch-up scale; no segment
// commands 0; an offset pursuit closes on its place by its end stamp and then
// drops back.
#include "ai/tests/goals/GoalTestSupport.h"
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/AITuning.h"
#include "ai/goals/AIGoals.h"
#include "ai/route/FuturePoints.h"
#include "tools/DemoAITuning.h"
#include "world/paths/TrackPathManager.h"


namespace aitest
{
namespace
{

const float kTrafficLimit = 24.5865f;

class GoalSpeedTest : public GoalControllerTest
{
  protected:
    Car *TheCar = nullptr;
    Car *Target = nullptr;

    void SetUp() override
    {
        GoalControllerTest::SetUp();
        // Road 1 east: 10 m segments climbing at 0.1 up to x = 100, then
        // falling at 0.1: a crest at the start of segment 10.
        FlatTrackDesc track;
        RoadDesc road = StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30);
        for (size_t i = 0; i < road.Segments.size(); i++)
        {
            road.Segments[i].Grade = i < 10 ? 0.1f : -0.1f;
            road.Segments[i].LaneSpeeds = {20, 20, 13, 14, 15, 16, 17, 18, 19, 21};
        }
        track.Roads.Roads.push_back(road);
        RoadDesc other = StraightRoad(2, bVector2(300, 0), bVector2(1, 0), 10);
        for (RoadSegmentDesc &seg : other.Segments)
            seg.LaneSpeeds = {30, 30, 11, 12, 13, 14, 15, 16, 17, 18};
        track.Roads.Roads.push_back(other);
        AddRoadLink(&track.Roads, 1, 29, 2, 0, LINK_CONNECTION);
        LoadTrack(track);
        TheCar = AddCar(51, DRIVER_KIND_TRAFFIC, 0.0f, 0.0f, CONTROLLER_KIND_TRAFFIC);
        Target = AddCar(7, DRIVER_KIND_RACER, 200.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        UseController(TheCar);
        Controller->CurrentSegment = SegmentAt(1, 0);
        Controller->SetLane(2);
        LoadTuning(BuildDemoAITuning());
        LayPoints(30.0f);
    }

    void TearDown() override
    {
        TheTrackPathManager.RaceRouteActive = 0;
        GoalControllerTest::TearDown();
    }

    // A point at every segment start of road 1, every line capped at cap.
    void LayPoints(float cap)
    {
        FuturePoints &points = Controller->DrivingInfo.Points;
        points.Clear();
        for (int i = 0; i < 30; i++)
        {
            FuturePoint *p = points.AddPoint(1, i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
            for (float &c : p->SpeedCaps)
                c = cap;
        }
        points.CurrentIndex = 0;
    }

    // The car at route distance d on road 1, moving at speed.
    void PlaceCar(float d, float speed) { MoveBody(TheCar, bVector3(d, 0.0f, 0.0f), bVector3(speed, 0.0f, 0.0f)); }

    float Commanded(AIGoal *goal)
    {
        goal->CommandSpeed(&Controller->DrivingInfo);
        return Controller->Commanded()->Speed;
    }
};

TEST_F(GoalSpeedTest, ATrafficCarSlowsTowardTenBeforeACrestAndNotFortyMetresBefore)
{
    AIGoalTraffic traffic(AI_GOAL_BE_TRAFFIC_CAR);
    const struct
    {
        float Before, Speed, Expected;
    } cases[] = {
        {5.0f, 10.0f, 10.0f},
        {25.0f, 20.0f, (kTrafficLimit - 10.0f) * 0.5f + 10.0f},
        {40.0f, 31.0f, kTrafficLimit},   // within the look-ahead, outside the graph
        {40.0f, 10.0f, kTrafficLimit},   // beyond the look-ahead of 20 m
        {-10.0f, 10.0f, kTrafficLimit},  // past the crest
    };
    for (const auto &c : cases)
    {
        PlaceCar(100.0f - c.Before, c.Speed);
        EXPECT_NEAR(Commanded(&traffic), c.Expected, 1e-4f) << c.Before;
        EXPECT_EQ(Controller->Commanded()->Hold, 0.0f);
        EXPECT_TRUE(Controller->Commanded()->Go);
    }
}

TEST_F(GoalSpeedTest, TrafficKeepsToTheRoutesCapsAtAndAheadOfTheCarAndStopsWhenFinished)
{
    AIGoalTraffic traffic(AI_GOAL_BE_TRAFFIC_CAR);
    Controller->SpeedLimit = 200.0f;
    FuturePoints &points = Controller->DrivingInfo.Points;
    PlaceCar(150.0f, 10.0f);
    // Lane 2's cap 13 m ahead (max(1.3 x 10, 8)) is lower than at the car;
    // the racing line's is not read.
    for (int i = 17; i < 30; i++)
    {
        points.GetPoint(i)->SpeedCaps[1] = 12.0f;
        points.GetPoint(i)->SpeedCaps[0] = 5.0f;
    }
    EXPECT_NEAR(Commanded(&traffic), 12.0f, 1e-4f);
    points.GetPoint(15)->SpeedCaps[1] = 14.0f;
    EXPECT_NEAR(Commanded(&traffic), 12.0f, 1e-4f);
    points.GetPoint(15)->SpeedCaps[1] = 11.0f;
    EXPECT_NEAR(Commanded(&traffic), 11.0f, 1e-4f) << "the cap at the car";
    Controller->Finished = 1;
    EXPECT_EQ(Commanded(&traffic), 0.0f);
    Controller->Finished = 0;
    LayPoints(30.0f);
    Controller->SpeedLimit = 20.0f;
    EXPECT_NEAR(Commanded(&traffic), 20.0f, 1e-4f) << "the controller's limit";
}

TEST_F(GoalSpeedTest, ARacerDrivesItsSkillsShareOfTheRouteCapScaledByItsCatchUp)
{
    AIGoalWinRoadRace race;
    PlaceCar(150.0f, 20.0f);
    float factor = 0.0f;
    ASSERT_TRUE(GetAISkillField(0, 2, &factor));
    EXPECT_NEAR(Commanded(&race), 30.0f * factor, 1e-4f);
    Controller->Skill = 9;
    ASSERT_TRUE(GetAISkillField(9, 2, &factor));
    EXPECT_NEAR(Commanded(&race), 30.0f * factor, 1e-4f);
    Controller->LastCatchUpScale = 1.5f;
    EXPECT_NEAR(Commanded(&race), 45.0f * factor, 1e-4f);
    Controller->LastCatchUpScale = 1.0f;
    // A route without a cap gives 30 m/s.
    LayPoints(0.0f);
    EXPECT_NEAR(Commanded(&race), 30.0f * factor, 1e-4f);
    // In the get-away mode a rival keeps to 0.84 of the cap, every other car to all of it.
    LayPoints(25.0f);
    TheRaceParameters.GameMode = RACE_MODE_GET_AWAY;
    RacingCar racing;
    TheCar->Racing = &racing;
    EXPECT_NEAR(Commanded(&race), 25.0f, 1e-4f);
    racing.RivalMark = 1;
    EXPECT_NEAR(Commanded(&race), 25.0f * 0.84f, 1e-4f);
    TheCar->Racing = nullptr;
}

TEST_F(GoalSpeedTest, ANotedLinkGivesItsLaneSpeedAndAPassedOneNoLimit)
{
    AIGoalWinRoadRace race;
    PlaceCar(150.0f, 20.0f);
    // Link 0 leads onto road 2, whose lane 2 is posted at 11 m/s (slot 6 at 15).
    Controller->NotedConnection = 0;
    EXPECT_NEAR(Commanded(&race), 11.0f, 1e-4f);
    Controller->TravelDirection = 0;
    EXPECT_NEAR(Commanded(&race), 15.0f, 1e-4f) << "against the road: slot 6";
    Controller->LastCatchUpScale = 2.0f;
    EXPECT_NEAR(Commanded(&race), 30.0f, 1e-4f);
    Controller->LastCatchUpScale = 1.0f;
    Controller->NotedConnection = 77;   // no such link
    Controller->ConnectionTimer.SetTime(2.5f);
    EXPECT_EQ(Commanded(&race), 99999.0f);
    Controller->ConnectionTimer.Ticks = 0;
    TheRaceParameters.DragRace = 1;
    EXPECT_LT(Commanded(&race), 99999.0f) << "only a racer drives a drag race unlimited";
    Controller->Racer = true;
    EXPECT_EQ(Commanded(&race), 99999.0f);
    AIGoalPark park;
    EXPECT_LT(Commanded(&park), 1.0f) << "the park goal's cap";
}

TEST_F(GoalSpeedTest, WithoutASegmentEveryGoalCommandsZero)
{
    Controller->CurrentSegment = nullptr;
    PlaceCar(150.0f, 20.0f);
    for (int type : {1, 2, 3, 5, 6, 9, 11})
    {
        AIGoal *goal = CreateGoal(type);
        EXPECT_EQ(Commanded(goal), 0.0f) << type;
        EXPECT_EQ(Controller->Commanded()->Hold, 0.0f) << type;
        EXPECT_TRUE(Controller->Commanded()->Go) << type;
        delete goal;
    }
}

TEST_F(GoalSpeedTest, APursuitPastItsEndStampDrivesTenBelowItsTargetAndNeverBackwards)
{
    TheTrackPathManager.RaceRouteActive = 1;
    AIGoalOffsetPursuit pursuit(Target, 5.0f, 2.0f, 2.0f);
    DrivingInformation *info = &Controller->DrivingInfo;
    TheCar->RoadPosition.Distance = 100.0f;
    Target->RoadPosition.Distance = 175.0f;   // 40 m short of its place (5 + 30 behind)
    Target->Body.speed = 60.0f;
    EXPECT_NEAR(pursuit.GetSpeedCap(info), 60.0f - 40.0f / 2.0f, 1e-3f) << "closing on its place by the end stamp";
    Target->Body.speed = 25.0f;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 17.88109f) << "not below the base behind an AI racer 200 m off";
    pursuit.EndStamp = gWorldTime.Ticks4000 - 1;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 15.0f);
    Target->Body.speed = 4.0f;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 0.0f);
    Target->RoadPosition.Distance = 120.0f;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 1e9f) << "at its place: no cap";
    // Off a race route the target's speed is scaled by the distance (200 m
    // apart: 0.1), never below the base.
    TheTrackPathManager.RaceRouteActive = 0;
    Target->Body.speed = 40.0f;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 17.88109f) << "behind an AI racer beyond 100 m";
    Target->Body.position = TheCar->Body.position;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 1.1f * 40.0f);
    Target->Body.position.x += 20.0f;
    EXPECT_FLOAT_EQ(pursuit.GetSpeedCap(info), 40.0f);
}

} // namespace
} // namespace aitest
