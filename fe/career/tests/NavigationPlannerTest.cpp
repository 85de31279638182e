// The navigation target's route planner on a loaded road: a target on the road is planned and
// reached once the car is within the arrival radius; one off every road reads "no route"; the
// arrow's bearing and distance from the car.
#include "fe/career/NavigationPlanner.h"
#include "fe/career/NavigationTarget.h"
#include "tools/FlatTestTrack.h"

#include <gtest/gtest.h>

namespace
{

class NavigationPlannerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FlatTrackDesc desc;
        // 30 segments of 10 m along +x from the origin.
        desc.Roads.Roads.push_back(MakeFlatTrackRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
        ASSERT_TRUE(Track.Load(desc));
        InstallNavigationPlannerLinks();
        TheNavigationPlanner.Reset();
    }
    void TearDown() override
    {
        gNavigationPlannerLinks = NavigationPlannerLinks{};
        TheNavigationPlanner.Reset();
    }
    FlatTestTrack Track;
};

TEST_F(NavigationPlannerTest, ATargetOnTheRoadIsPlannedAndReachedWithinTheArrivalRadius)
{
    NavigationPlanner &p = TheNavigationPlanner;
    const bVector3 forward(1, 0, 0);
    p.PlanTo(bVector3(15, 0, 0), forward, bVector3(250, 0, 0));
    ASSERT_EQ(p.Result, 0);
    ASSERT_EQ(p.State, NAV_PLANNER_DRIVING);
    // Facing away from it the road still leads there.
    p.PlanTo(bVector3(15, 0, 0), bVector3(-1, 0, 0), bVector3(250, 0, 0));
    ASSERT_EQ(p.State, NAV_PLANNER_DRIVING);

    struct Step
    {
        float X;
        int State;
    } steps[] = {{100, NAV_PLANNER_DRIVING}, {229, NAV_PLANNER_DRIVING}, {231, NAV_PLANNER_ARRIVED},
                 {100, NAV_PLANNER_ARRIVED}};
    for (const Step &s : steps)
    {
        const bVector3 car(s.X, 0, 0);
        EXPECT_EQ(p.Update(&car), s.State) << s.X;
    }
    p.Reset();
    EXPECT_EQ(p.State, NAV_PLANNER_IDLE);
}

TEST_F(NavigationPlannerTest, AStartOffEveryRoadReadsNoRouteAndTheTargetShowsIt)
{
    NavigationPlanner &p = TheNavigationPlanner;
    p.PlanTo(bVector3(15, 400, 0), bVector3(1, 0, 0), bVector3(250, 0, 0));
    EXPECT_EQ(p.Result, NAV_PLANNER_NO_ROUTE);
    const bVector3 car(250, 0, 0);
    EXPECT_EQ(p.Update(&car), NAV_PLANNER_IDLE) << "nothing planned, nothing reached";

    // Without a car in the world the installed links plan nothing either.
    NavigationTarget t{};
    t.Active = 1;
    gNavigationPlannerLinks.PlanTo(250, 0, 0);
    EXPECT_EQ(t.GetStatus(), NAV_STATUS_NO_ROUTE);
}

TEST_F(NavigationPlannerTest, TheArrowGivesTheBearingFromTheCarsHeadingAndTheDistance)
{
    NavigationPlanner &p = TheNavigationPlanner;
    p.Target = bVector3(10, 10, 0);
    struct Case
    {
        bVector3 Forward;
        float Angle;
    } cases[] = {{bVector3(1, 0, 0), 45.0f}, {bVector3(0, 1, 0), -45.0f}, {bVector3(-1, 0, 0), -135.0f},
                 {bVector3(0, -1, 0), 135.0f}};
    for (const Case &c : cases)
    {
        float angle = 0, distance = 0;
        p.GetArrow(bVector3(0, 0, 0), c.Forward, &angle, &distance);
        EXPECT_NEAR(angle, c.Angle, 1e-3f) << c.Forward.x << "," << c.Forward.y;
        EXPECT_NEAR(distance, 14.1421f, 1e-3f);
    }
}

} // namespace
