// Drive targets built from a driving choice along the car's route: the
// lateral offset eased toward the chosen one at its rate or taken at once by
// a jump within the room, the part of the driver's target kept ahead of the
// car, and the queries the actions share (the nearest lane, a point ahead,
// whether a target must be built anew).
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/controllers/AICarController.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "control/CarDriver.h"
#include "race/world/Avoidable.h"

#include <gtest/gtest.h>

namespace aitest
{
namespace
{

class DriveTargetBuildingTest : public ActionTest
{
  protected:
    // A racer at the origin on the road at 10 m/s, with its route and its
    // driver's target built from a choice of the racing line.
    Car *Driving(DrivingInformation **info, DrivingChoice *c, DriveTarget *t)
    {
        LoadRoad();
        Car *car = Racer(1, 0, 0, 10.0f);
        *info = Look(car);
        c->Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        t->Clear();
        BuildFromChoice(*c, t, *info);
        car->Driver->SetDriveTarget(*t);
        return car;
    }

    // The lateral offsets from the line of the target's points.
    static std::vector<float> Laterals(const DrivingInformation &info, const DriveTarget &t, int line)
    {
        std::vector<float> out;
        for (int i = 0; i < t.Count; i++)
        {
            const int at = info.Points.FindNearest(t.Points[i], 0, line, 0, 0.0f);
            out.push_back(FuturePoints::LateralFromLine(info.Points.GetPoint(at), t.Points[i], line));
        }
        return out;
    }
};

TEST_F(DriveTargetBuildingTest, AJumpTakesTheOffsetAtTheFirstPointWithinTheRoomLessTheHalfWidth)
{
    LoadRoad();
    Car *car = Racer(1, 0, 0, 10.0f);
    DrivingInformation *info = Look(car);
    ASSERT_GT(info->Points.GetCount(), 5);
    ASSERT_NE(info->GetOwnEntry(), nullptr);
    for (const float offset : {2.0f, -3.0f, 100.0f, -100.0f})
    {
        SCOPED_TRACE(offset);
        DrivingChoice c;
        c.Set(DRIVING_LINE_RACING, offset, DRIVING_RATE_JUMP);
        DriveTarget t;
        t.Clear();
        EXPECT_TRUE(BuildFromChoice(c, &t, info));
        ASSERT_GT(t.Count, 3);
        EXPECT_EQ(t.FromChoice, 1);
        const int at = info->Points.FindNearest(t.Points[0], 0, 0, 0, 0.0f);
        const FuturePoint *p = info->Points.GetPoint(at);
        const float half = info->GetOwnEntry()->HalfWidth;
        const float expected = bClamp(offset, p->LeftRooms[0] + half, p->RightRooms[0] - half);
        EXPECT_NEAR(Laterals(*info, t, 0)[0], expected, 0.01f);
    }
}

TEST_F(DriveTargetBuildingTest, AnOffsetEasesAtItsRateAlongTheRoute)
{
    // Points every 2 m: at 0.1 m a metre, 0.6 m takes three points.
    LoadRoad(2.0f, 600);
    Car *car = Racer(1, 0, 0, 10.0f);
    DrivingInformation *info = Look(car);
    DrivingChoice c;
    c.Set(DRIVING_LINE_RACING, 0.6f, 0.1f);
    DriveTarget t;
    t.Clear();
    BuildFromChoice(c, &t, info);
    const std::vector<float> laterals = Laterals(*info, t, 0);
    ASSERT_GE(laterals.size(), 5u);
    EXPECT_NEAR(laterals[0], 0.2f, 0.01f);
    EXPECT_NEAR(laterals[1], 0.4f, 0.01f);
    EXPECT_NEAR(laterals[2], 0.6f, 0.01f) << "the offset at the third point";
    EXPECT_NEAR(laterals[4], 0.6f, 0.01f);
}

TEST_F(DriveTargetBuildingTest, TheDriversBuiltTargetIsKeptAheadOfTheCarUnlessTheChoiceJumps)
{
    DrivingInformation *info;
    DrivingChoice c;
    DriveTarget first;
    Car *car = Driving(&info, &c, &first);
    // Moved on 12 m: the points behind are dropped, the first kept one is the driver's.
    MoveBody(car, bVector3(12.0f, 0, 0), bVector3(10.0f, 0, 0));
    Refresh(info);
    gWorldTime.Ticks4000 += 100;
    EXPECT_FALSE(NeedsRebuild(GetAIController(car), c, info));
    DriveTarget next;
    next.Clear();
    BuildFromChoice(c, &next, info);
    ASSERT_GT(next.Count, 2);
    EXPECT_GT(next.Points[0].x, 12.0f);
    int same = -1;
    for (int i = 0; i < first.Count && same < 0; i++)
        if (first.Points[i] == next.Points[0]) same = i;
    EXPECT_GE(same, 0) << "begins with a point of the driver's target";

    // A jump, an empty driver's target or a forced rebuild build from nothing.
    DrivingChoice jump;
    jump.Set(DRIVING_LINE_RACING, 1.0f, DRIVING_RATE_JUMP);
    EXPECT_TRUE(NeedsRebuild(GetAIController(car), jump, info));
    GetAIController(car)->ForceRebuild = 1;
    EXPECT_TRUE(NeedsRebuild(GetAIController(car), c, info));
    GetAIController(car)->ForceRebuild = 0;
    DriveTarget empty;
    empty.Clear();
    car->Driver->SetDriveTarget(empty);
    EXPECT_TRUE(NeedsRebuild(GetAIController(car), c, info));
}

TEST_F(DriveTargetBuildingTest, ACarThatStraysFromItsTargetBuildsItAnew)
{
    DrivingInformation *info;
    DrivingChoice c;
    DriveTarget t;
    Car *car = Driving(&info, &c, &t);
    // 3 m to the side of a target on the racing line, more than a racer's
    // 1.5 m, with the target's next point closer ahead than that: built anew.
    ASSERT_GT(t.Count, 3);
    const float x = t.Points[2].x - 1.0f;
    MoveBody(car, bVector3(x, -3.0f, 0), bVector3(10.0f, 0, 0));
    Refresh(info);
    gWorldTime.Ticks4000 += 100;
    EXPECT_TRUE(NeedsRebuild(GetAIController(car), c, info));
    // Within the tolerance, or with the point further ahead than the car is aside: kept.
    MoveBody(car, bVector3(x, -1.0f, 0), bVector3(10.0f, 0, 0));
    Refresh(info);
    gWorldTime.Ticks4000 += 100;
    EXPECT_FALSE(NeedsRebuild(GetAIController(car), c, info));
    MoveBody(car, bVector3(x - 6.0f, -3.0f, 0), bVector3(10.0f, 0, 0));
    Refresh(info);
    gWorldTime.Ticks4000 += 100;
    EXPECT_FALSE(NeedsRebuild(GetAIController(car), c, info));
}

TEST_F(DriveTargetBuildingTest, TheNearestLaneAndMovingIntoIt)
{
    LoadRoad();
    Car *car = Racer(1, 0, -4.0f, 10.0f);
    DrivingInformation *info = Look(car);
    const RoadSegment *segment = car->GetRoadSegment() != nullptr ? car->GetRoadSegment()
                                                                   : info->Points.GetSegment(0);
    ASSERT_NE(segment, nullptr);
    // Lanes 2 and 3 lie 1.5 and 4.5 m right of the centre; 4 m right of it lies nearest lane 3.
    EXPECT_EQ(FindNearestLine(car, car->Body.position, segment, true, 255, 255), 3);
    EXPECT_EQ(FindNearestLine(car, car->Body.position, segment, true, 3, 5), 2) << "lanes 3 to 5 skipped";
    EXPECT_EQ(FindNearestLine(car, bVector3(0, 4.0f, 0), segment, false, 255, 255), 3) << "the other way";

    DrivingChoice c;
    c.SetLine(DRIVING_LINE_RACING);
    DriveTarget t;
    t.Clear();
    car->Controller->CurrentSegment = const_cast<RoadSegment *>(segment);
    EXPECT_TRUE(MoveIntoLane(&c, &t, info));
    EXPECT_EQ(c.Line, 3);
    EXPECT_GT(t.Count, 0);

    EXPECT_TRUE(IsAhead(bVector3(10, -4, 0), car, 0.5f));
    EXPECT_FALSE(IsAhead(bVector3(-10, -4, 0), car, 0.0f));
    EXPECT_FALSE(IsAhead(bVector3(1, 5, 0), car, 0.5f)) << "too far to the side";
}

} // namespace
} // namespace aitest
