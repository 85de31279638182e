// The driving information's nearby cars: ordered along the route ahead of
// and behind the car with its own entry among them, their speeds relative to
// the car's along and across the road, and the table's size with and without
// the car's own avoidable.
#include "ai/AIRaceLinks.h"
#include "ai/actions/DriveTargets.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/controllers/AICarController.h"
#include "ai/route/FuturePoints.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "race/RaceLinks.h"

#include <gtest/gtest.h>
#include "race/world/Avoidable.h"

namespace aitest
{
namespace
{

class NearbyCarsTest : public ActionTest
{
  protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        LoadRoad();
    }
};

TEST_F(NearbyCarsTest, CarsAheadComeFirstTheFurthestFirstAndCarsBehindLast)
{
    Car *car = Racer(1, 0, 0, 20.0f);
    Car *ahead1 = Racer(2, 15, 1, 25.0f);
    Car *ahead2 = Racer(3, 40, -1, 18.0f);
    Car *ahead3 = Racer(4, 70, 0, 20.0f);
    Car *behind1 = Racer(5, -12, 0, 22.0f);
    Car *behind2 = Racer(6, -30, 2, 30.0f);
    // Moving sideways too.
    MoveBody(ahead1, ahead1->Body.position, bVector3(25.0f, 3.0f, 0.0f));
    DrivingInformation *info = Look(car);
    ASSERT_EQ(info->NearbyCount, 6);
    const Car *order[6] = {ahead3, ahead2, ahead1, car, behind1, behind2};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(info->Nearby[i].GetCar(), order[i]) << i;
    EXPECT_EQ(info->OwnIndex, 3);
    // Relative to this car, along and across the road (to the right of +x is -y).
    const struct
    {
        const Car *Other;
        float Along;
        float Sideways;
    } speeds[] = {{ahead1, 5.0f, -3.0f}, {ahead2, -2.0f, 0.0f}, {ahead3, 0.0f, 0.0f},
                  {behind1, 2.0f, 0.0f}, {behind2, 10.0f, 0.0f}, {car, 0.0f, 0.0f}};
    for (const auto &c : speeds)
    {
        const NearbyCar *e = info->GetEntryOf(c.Other);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->Along, c.Along, 1e-3f);
        EXPECT_NEAR(e->Sideways, c.Sideways, 1e-3f);
    }
    EXPECT_NEAR(info->GetGap(*info->GetEntryOf(ahead2)), 40.0f, 0.5f);
    EXPECT_NEAR(info->GetRelativeLateral(*info->GetEntryOf(ahead1), DRIVING_LINE_RACING), -1.0f, 0.05f) << "to the left";
    EXPECT_NEAR(info->GetEntryOf(ahead1)->HalfLength, HalfLength(ahead1), 1e-3f);
    EXPECT_EQ(info->GetEntryOf(ahead1)->GetAvoidable(), ahead1->AvoidableRecord);
}

TEST_F(NearbyCarsTest, TheRouteGapOfAnAIControllerComesFromItsNearbyCars)
{
    Car *car = Racer(1, 0, 0, 20.0f);
    Car *ahead = Racer(2, 15, 1, 25.0f);
    auto *controller = static_cast<AICarController *>(car->Controller);
    Refresh(&controller->DrivingInfo);
    ASSERT_NE(controller->DrivingInfo.GetEntryOf(ahead), nullptr);
    ASSERT_NE(controller->DrivingInfo.GetOwnEntry(), nullptr);
    controller->SetLane(DRIVING_LINE_RACING);
    // With its route gone, only the table can measure the other car.
    controller->DrivingInfo.Points.Clear();
    float gap = 0.0f, lateral = 0.0f;
    EXPECT_TRUE(RouteGap(controller, ahead, &gap, &lateral));
    EXPECT_NEAR(gap, -15.0f, 0.5f) << "own minus other: the car ahead gives a negative gap";
    EXPECT_NEAR(lateral, 1.0f, 0.05f) << "the other car is 1 m to the left";
    // A car the table does not list is measured as before.
    controller->DrivingInfo.ClearNearby();
    EXPECT_FALSE(RouteGap(controller, ahead, &gap, &lateral));
    EXPECT_EQ(lateral, 0.0f);
}

TEST_F(NearbyCarsTest, TheTableHoldsFifteenOthersAndTheCarsOwnEntry)
{
    for (bool own : {true, false})
    {
        SCOPED_TRACE(own ? "with its own avoidable" : "without");
        Infos.clear();
        TheTestWorld.reset();
        TheTestWorld.reset(new World);
        // The others first in the registry, so that the car's own comes last.
        for (int i = 0; i < 18; i++)
            Racer(10 + i, 5.0f + 4.0f * (float)i, 0.0f, 20.0f);
        Car *car = Racer(1, 0, 0, 20.0f);
        if (!own) delete car->AvoidableRecord;
        DrivingInformation *info = Look(car);
        EXPECT_EQ(info->NearbyCount, own ? 16 : 15);
        if (own)
        {
            ASSERT_LT(info->OwnIndex, 16);
            EXPECT_EQ(info->Nearby[info->OwnIndex].GetCar(), car);
        }
        else
            EXPECT_EQ(info->OwnIndex, NEARBY_NO_ENTRY);
    }
}

TEST_F(NearbyCarsTest, ACarBeyondTheLookAheadIsTakenOnlyWhenItIsCaughtWithinThreeSeconds)
{
    Car *car = Racer(1, 0, 0, 10.0f);
    Car *far = Racer(2, 300, 0, 0.0f);
    DrivingInformation *info = Look(car);
    EXPECT_EQ(info->GetEntryOf(far), nullptr) << "300 m ahead, 125 m of look-ahead";
    MoveBody(far, far->Body.position, bVector3(-100.0f, 0.0f, 0.0f));
    Refresh(info);
    EXPECT_NE(info->GetEntryOf(far), nullptr) << "closing at 110 m/s";
    // What the race asks: the radius is the look-ahead, the reach the catch test.
    EXPECT_FLOAT_EQ(gRaceAILinks.GetAvoidanceRadius(car->Controller), LookAheadDistance(car));
    EXPECT_TRUE(gRaceAILinks.CanReachAvoidable(far->AvoidableRecord, car, 280.0f, -100.0f));
    EXPECT_FALSE(gRaceAILinks.CanReachAvoidable(far->AvoidableRecord, car, 280.0f, -50.0f));
}

} // namespace
} // namespace aitest
