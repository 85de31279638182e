// Avoid Avoidable's update: a racer steers round a car predicted in its way
// when the road leaves room; with none it presses on past a racer that will
// stay clear, else it holds back behind a car ahead at that car's speed; a
// car held on the grid only follows its line.
#include "ai/actions/ClearPath.h"
#include "ai/actions/TrafficActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoals.h"
#include "ai/tests/actions/ActionTestSupport.h"
#include "race/rules/Race.h"
#include "race/world/Car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace aitest
{
namespace
{

class AvoidAvoidableTest : public ActionTest
{
  protected:
    // A racer of the road race with its driving information, the route laid.
    DrivingInformation *RaceLook(Car *car)
    {
        AICarController *c = GetAIController(car);
        if (c->Goal == nullptr) c->Goal = CreateGoal(AI_GOAL_WIN_ROAD_RACE);
        return Look(car);
    }
};

TEST_F(AvoidAvoidableTest, APressOnNeedsTheThreatStillThreeMetresClearAtTheContact)
{
    LoadRoad();
    Car *own = Racer(20, 0.0f, 0.0f, 20.0f);
    Car *other = Racer(21, 10.0f, 0.0f, 20.0f);
    DrivingInformation *info = Look(own);
    ASSERT_NE(info->GetEntryOf(other), nullptr);
    NearbyCar threat = *info->GetEntryOf(other);
    const float gap = info->GetGap(threat);
    ASSERT_NEAR(gap, 10.0f, 0.5f);
    const struct
    {
        float Along, Contact;
        bool PressOn;
    } rows[] = {
        {0.0f, 0.0f, true},     // contact under way, the threat ahead
        {-10.0f, 0.5f, true},   // 10 - 5 = 5 m clear
        {-15.0f, 0.5f, false},  // 10 - 7.5 = 2.5 m: too close
        {-20.0f, 0.5f, false},  // would be level
        {2.0f, 1.0f, true},     // pulling away
    };
    for (const auto &row : rows)
    {
        threat.Along = row.Along;
        EXPECT_EQ(AvoidPressesOn(threat, *info, row.Contact), row.PressOn) << row.Along << " " << row.Contact;
    }
    // A threat behind at a contact under way is not pressed on past.
    threat.RouteDistance -= 20.0f;
    EXPECT_FALSE(AvoidPressesOn(threat, *info, 0.0f));
}

TEST_F(AvoidAvoidableTest, OnAWideRoadTheRacerSteersRoundASlowCarAhead)
{
    LoadRoad(10.0f, 120, 12.0f);
    Car *own = Racer(20, 0.0f, 0.0f, 30.0f);
    Car *slow = Racer(21, 25.0f, 0.0f, 10.0f);
    DrivingInformation *info = RaceLook(own);
    info->Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.15f);
    // Straight on, it meets the slow car within the horizon.
    DriveTarget straight;
    straight.Clear();
    Avoidable *hit = nullptr;
    float time = 0.0f;
    ASSERT_FALSE(IsPathClear(info->Choice, &straight, info, 3.0f, &hit, &time));
    AIActionAvoidAvoidable action(300, -1.0f, slow->AvoidableRecord, 2.0f, time);
    action.Update(info);
    EXPECT_EQ(FindFirstContact(info, action.Target, 3.0f, &time), nullptr) << "the path taken is clear";
    EXPECT_GT(std::abs(info->Choice.Offset), 1.0f) << "the choice moved off the slow car's line";
    EXPECT_EQ(action.UseRouteSpeed, 1);
    EXPECT_EQ(action.Go, 1);
}

TEST_F(AvoidAvoidableTest, WithNoWayRoundTheRacerHoldsBackBehindACarItWouldMeet)
{
    // A road too narrow to pass on.
    LoadRoad(10.0f, 120, 1.5f);
    Car *own = Racer(20, 0.0f, 0.0f, 30.0f);
    Car *slow = Racer(21, 12.0f, 0.0f, 10.0f);
    DrivingInformation *info = RaceLook(own);
    info->Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.15f);
    AIActionAvoidAvoidable action(300, -1.0f, slow->AvoidableRecord, 2.0f, 0.6f);
    action.Update(info);
    // Holding back matches the car ahead's speed, never its own 30 m/s.
    EXPECT_EQ(action.UseRouteSpeed, 0);
    EXPECT_EQ(action.ThirdValue, 0.0f);
    EXPECT_NEAR(action.TargetSpeed, 10.0f, 0.01f);
    EXPECT_GE(action.HoldTime, 0.1f);

    // A car that will stay well clear is pressed on past at no less than 20 m/s.
    info->Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.15f);
    AIActionAvoidAvoidable past(300, -1.0f, slow->AvoidableRecord, 2.0f, 0.0f);
    past.Update(info);
    EXPECT_EQ(past.UseRouteSpeed, 0);
    EXPECT_GE(past.TargetSpeed, 20.0f);
    EXPECT_EQ(past.HoldTime, 0.0f) << "the hold is the contact time";
}

TEST_F(AvoidAvoidableTest, ARacerHeldOnTheGridOnlyFollowsItsLine)
{
    LoadRoad(10.0f, 120, 1.5f);
    Car *own = Racer(100, 0.0f, 0.0f, 0.0f);
    Car *ahead = Racer(21, 8.0f, 0.0f, 0.0f);
    DrivingInformation *info = RaceLook(own);
    info->Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.15f);
    TheRace->Stage = RACE_STAGE_COUNTDOWN;
    ASSERT_TRUE(IsRacerHeldAtStart(own)) << "the staggered start holds racer 100 for its first 12 s";
    AIActionAvoidAvoidable action(300, -1.0f, ahead->AvoidableRecord, 2.0f, 0.0f);
    action.Update(info);
    EXPECT_EQ(action.UseRouteSpeed, 1) << "no press-on, no hold-back";
    EXPECT_EQ(info->Choice.Offset, 0.0f);
}

} // namespace
} // namespace aitest
