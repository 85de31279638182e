// The clear-path search: the cars a path is tested against, the offsets and
// rates the search tries on a line (its step by the line's room), the jump
// beside an obstacle when none is clear and the half second it is trusted,
// and the lines a car may change to, with the drag strips' windows.
#include "ai/actions/ClearPath.h"
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "base/WorldTime.h"
#include "race/rules/RacingCar.h"
#include "race/world/Avoidable.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class ClearPathTest : public ActionTest
{
  protected:
    // A target straight along +x from the car's nose, count points 5 m apart.
    static DriveTarget Straight(const Car *car, int count)
    {
        DriveTarget t;
        t.Clear();
        for (int k = 1; k <= count && k <= DRIVE_TARGET_MAX_POINTS; k++)
            t.AddPoint(car->Body.position + bVector3(5.0f * (float)k, 0, 0), DRIVE_TARGET_NO_ROAD,
                       DRIVE_TARGET_NO_ROAD, DRIVE_TARGET_NO_LINE, false, nullptr);
        t.Count = (int8_t)count;
        return t;
    }
};

TEST_F(ClearPathTest, TargetsOfNoPointsOrMoreThanTwentyMeetNothing)
{
    LoadRoad();
    Car *car = Racer(1, 0, 0, 15.0f);
    Racer(2, 30, 0, 0.0f);
    DrivingInformation *info = Look(car);
    float time = 0.0f;
    EXPECT_NE(FindFirstContact(info, Straight(car, 10), 5.0f, &time), nullptr) << "a car standing in the way";
    EXPECT_LT(time, 5.0f);
    for (int count : {0, 21})
    {
        EXPECT_EQ(FindFirstContact(info, Straight(car, count), 5.0f, &time), nullptr) << count;
        EXPECT_EQ(time, NO_OBSTACLE);
    }
}

TEST_F(ClearPathTest, ACarEntirelyBehindIsNeverEvaluated)
{
    LoadRoad();
    Car *car = Racer(1, 0, 0, 15.0f);
    Car *behind = Racer(2, -12, 0, 30.0f);
    Car *level = Racer(3, -2, 3, 15.0f);
    DrivingInformation *info = Look(car);
    ASSERT_NE(info->GetEntryOf(behind), nullptr);
    EXPECT_FALSE(IsRelevantCar(info->GetEntryOf(behind), *info)) << "12 m behind: more than both half-lengths";
    EXPECT_TRUE(IsRelevantCar(info->GetEntryOf(level), *info));
    EXPECT_FALSE(IsRelevantCar(info->GetOwnEntry(), *info));
    EXPECT_FALSE(IsRelevantCar(nullptr, *info));
    const int before = GetWorld()->AiQueryCounter;
    float time;
    FindFirstContact(info, Straight(car, 10), 3.0f, &time);
    EXPECT_EQ(GetWorld()->AiQueryCounter, before + 1) << "only the car level with it";
}

TEST_F(ClearPathTest, TheOffsetSearchStepsByATenthOfTheRoomButAtLeastAMetre)
{
    const struct
    {
        float HalfWidth;
        float Step;
    } roads[] = {{2.5f, 1.0f}, {15.0f, 3.0f}};
    for (const auto &r : roads)
    {
        SCOPED_TRACE(r.HalfWidth);
        Infos.clear();
        TheTestWorld.reset();
        LoadRoad(10.0f, 120, r.HalfWidth);
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        Car *car = Racer(1, 0, 0, 15.0f);
        // A car standing ahead, a little left of the racing line.
        Racer(2, 30, 1.5f, 0.0f);
        DrivingInformation *info = Look(car);
        const FuturePoint *at = info->Points.GetPoint(GetCarFuturePointIndex(info));
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(0.1f * (at->RightRooms[0] - at->LeftRooms[0]), r.Step, 0.6f) << "the road's room";
        DrivingChoice c;
        c.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        DriveTarget t;
        t.Clear();
        Avoidable *obstacle;
        float time;
        ASSERT_FALSE(IsPathClear(c, &t, info, 3.0f, &obstacle, &time)) << "blocked on the line";
        EXPECT_TRUE(SearchOffset(&c, &t, info, 3.0f, false, false));
        const float step = bMax(0.1f * (at->RightRooms[0] - at->LeftRooms[0]), 1.0f);
        EXPECT_FLOAT_EQ(c.Offset, step) << "the first step to the right";
        EXPECT_FLOAT_EQ(c.Rate, 0.05f);
        EXPECT_EQ(c.Stamp, 0);
    }
}

TEST_F(ClearPathTest, AfterAJumpBesideAnObstacleSearchesAreClearForHalfASecond)
{
    // A road too narrow to pass a traffic car standing on its line.
    LoadRoad(10.0f, 120, 1.5f);
    Car *car = Racer(1, 0, 0, 15.0f);
    Racer(2, 30, 0, 0.0f, DRIVER_KIND_TRAFFIC);
    DrivingInformation *info = Look(car);
    DrivingChoice c;
    c.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
    DriveTarget t;
    t.Clear();
    EXPECT_FALSE(SearchOffset(&c, &t, info, 3.0f, false, false)) << "nothing clear: the jump";
    EXPECT_TRUE(c.IsJump());
    EXPECT_TRUE(c.IsStampSet());
    EXPECT_LT(c.Offset, -5.0f) << "beside the obstacle, on the left (the lower score)";
    EXPECT_GT(t.Count, 0);
    const DrivingChoice jumped = c;
    gWorldTime.Ticks4000 += 1900;
    EXPECT_TRUE(SearchOffset(&c, &t, info, 3.0f, false, false)) << "trusted for half a second";
    EXPECT_EQ(c.Offset, jumped.Offset);
    gWorldTime.Ticks4000 += 200;
    EXPECT_FALSE(SearchOffset(&c, &t, info, 3.0f, false, false)) << "searched again after it";

    // Two racers do not jump round each other while both race on; round a racer that stands
    // (under 2 m/s) the other jumps as round any obstacle.
    const struct
    {
        float Speed;
        bool Jumps;
    } racers[] = {{3.0f, false}, {0.0f, true}, {1.9f, true}};
    for (const auto &k : racers)
    {
        SCOPED_TRACE(testing::Message() << "the racer ahead at " << k.Speed << " m/s");
        Infos.clear();
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        car = Racer(1, 0, 0, 15.0f);
        Car *other = Racer(2, 15, 0, k.Speed);
        RacingCar records[2] = {};
        car->Racing = &records[0];
        other->Racing = &records[1];
        info = Look(car);
        c = DrivingChoice();
        c.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        EXPECT_FALSE(SearchOffset(&c, &t, info, 3.0f, false, false)) << "nothing clear";
        EXPECT_EQ(c.IsJump(), k.Jumps);
        car->Racing = other->Racing = nullptr;
    }
}

TEST_F(ClearPathTest, OnDragStrip4211AnAIRacerMayNotChangeLanesInAWindowEightyMetresSooner)
{
    // From lane 2 to 3 in direction 0 between 847 and 874 m.
    EXPECT_FALSE(DragLaneChangeAllowed(2, 3, 780.0f, 0, 4211, true)) << "from 767 m for an AI racer";
    EXPECT_TRUE(DragLaneChangeAllowed(2, 3, 780.0f, 0, 4211, false)) << "a human's car";
    EXPECT_FALSE(DragLaneChangeAllowed(2, 3, 860.0f, 0, 4211, false));
    EXPECT_TRUE(DragLaneChangeAllowed(3, 2, 860.0f, 0, 4211, false)) << "not a row of the table";
    EXPECT_TRUE(DragLaneChangeAllowed(2, 3, 860.0f, 1, 4211, true)) << "the other direction";
    EXPECT_TRUE(DragLaneChangeAllowed(2, 3, 860.0f, 0, 4000, true)) << "no windows elsewhere";
    EXPECT_FALSE(DragLaneChangeAllowed(3, 4, 1000.0f, 0, 4212, false));
    EXPECT_TRUE(DragLaneChangeAllowed(5, 4, 1420.0f, 1, 4213, false)) << "4213 has no such row";
    EXPECT_FALSE(DragLaneChangeAllowed(4, 5, 1420.0f, 1, 4213, false));

    // The same through the line test of a car on a drag strip at 780 m.
    LoadRoad();
    TheRaceParameters.DragRace = 1;
    TheRaceParameters.TrackNumber = 4211;
    TheRaceParameters.Direction = 0;
    for (int kind : {DRIVER_KIND_RACER, DRIVER_KIND_HUMAN})
    {
        SCOPED_TRACE(kind);
        Infos.clear();
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        Car *car = Racer(1, 0, 0, 15.0f, kind);
        DrivingInformation *info = Look(car, 2);
        NearbyCar *own = const_cast<NearbyCar *>(info->GetOwnEntry());
        ASSERT_NE(own, nullptr);
        own->RouteDistance = 780.0f;
        const FuturePoint *at = info->Points.GetPoint(own->FuturePointIndex);
        EXPECT_EQ(CanChangeLine(at, 2, 3, *info), kind != DRIVER_KIND_RACER);
        EXPECT_FALSE(CanChangeLine(at, 2, 7, *info)) << "no line 7";
        EXPECT_FALSE(CanChangeLine(at, 2, 4, *info)) << "lane 4 is not on the road";
    }
}

} // namespace
} // namespace aitest
