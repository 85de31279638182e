// Following a stored route: the car's place on it through the junction
// choices, the point a distance further along, and the GPS route point the
// race asks for.
#include "ai/tests/AITestSupport.h"

#include "ai/controllers/RealController.h"
#include "ai/AIRaceLinks.h"
#include "ai/goals/Pathfinder.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/route/RouteFollowing.h"
#include "race/RaceLinks.h"
#include "world/roads/RoadNetwork.h"

namespace aitest
{
namespace
{

// Road 1 runs +x from the origin, road 2 +y from (50, 0); a connection at the
// end of road 1's fifth segment leads onto road 2. Segments of 10 m.
class RouteFollowingTest : public AITest
{
  protected:
    RouteRecord Taking = {}, Passing = {};

    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 10));
        track.Roads.Roads.push_back(StraightRoad(2, bVector2(50, 0), bVector2(0, 1), 10));
        track.Roads.Roads[0].Segments[4].Links[0] = 0;
        track.Roads.Links.push_back({2, 0, 1, 4, LINK_CONNECTION, LINK_CONNECTION, 0});
        LoadTrack(track);
        RoadSegment *start = SegmentAt(1, 0);
        ASSERT_NE(start, nullptr);
        const int link = TheRoadNetwork.GetLinkIndex(SegmentAt(1, 4)->GetLink(0));
        ASSERT_GE(link, 0);
        for (RouteRecord *r : {&Taking, &Passing})
        {
            r->StartSegment = start;
            r->StartDirection = 1;
            r->Valid = 1;
            r->ChoiceCount = 1;
        }
        Taking.Choices[0] = (uint16_t)(link | ROUTE_CHOICE_TAKE);
        Passing.Choices[0] = (uint16_t)link;
    }
};

TEST_F(RouteFollowingTest, TheCarsPlaceFollowsTheRoutesChoices)
{
    int direction = 0;
    EXPECT_EQ(FollowRoute(&Taking, bVector3(25, 0, 0), ROUTE_TRAVEL_HUMAN, &direction), SegmentAt(1, 2));
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(FollowRoute(&Taking, bVector3(50, 35, 0), ROUTE_TRAVEL_HUMAN, &direction), SegmentAt(2, 3))
        << "the route turns onto road 2";
    EXPECT_EQ(FollowRoute(&Passing, bVector3(50, 35, 0), ROUTE_TRAVEL_HUMAN, &direction), nullptr)
        << "passing the junction by, the route never comes near";
    EXPECT_EQ(FollowRoute(&Passing, bVector3(85, 3, 0), ROUTE_TRAVEL_HUMAN, &direction), SegmentAt(1, 8));
    RouteRecord empty = {};
    EXPECT_EQ(FollowRoute(&empty, bVector3(25, 0, 0), ROUTE_TRAVEL_HUMAN, &direction), nullptr);
}

TEST_F(RouteFollowingTest, ThePointAheadIsMeasuredAlongTheRoute)
{
    const struct
    {
        const RouteRecord *Route;
        float Distance;
        bVector3 Expected;
    } cases[] = {
        {&Taking, 50.0f, bVector3(50, 25, 0)},   // 25 m of road 1, then 25 m up road 2
        {&Passing, 50.0f, bVector3(75, 0, 0)},   // straight on along road 1
        {&Passing, 500.0f, bVector3(100, 0, 0)}, // stops at the end of road 1
    };
    for (const auto &c : cases)
    {
        bVector3 p;
        ASSERT_TRUE(GetRoutePointAhead(c.Route, bVector3(25, 0, 0), ROUTE_TRAVEL_HUMAN, c.Distance, &p));
        EXPECT_NEAR(p.x, c.Expected.x, 1e-3f) << c.Distance;
        EXPECT_NEAR(p.y, c.Expected.y, 1e-3f) << c.Distance;
    }
    bVector3 p;
    EXPECT_FALSE(GetRoutePointAhead(&Taking, bVector3(0, 300, 0), ROUTE_TRAVEL_HUMAN, 50.0f, &p));
}

TEST_F(RouteFollowingTest, TheGpsPointLiesTheNavigationLookAheadAlongThePlayersRoute)
{
    ResetRaceLinks();
    InstallAIRaceLinks();
    ASSERT_NE(gRaceAILinks.GetGpsRoutePoint, nullptr);
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 5, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(car, nullptr);
    RealController *controller = static_cast<RealController *>(car->Controller);
    bVector3 p;
    EXPECT_FALSE(gRaceAILinks.GetGpsRoutePoint(car, &p)) << "no route";
    controller->Route = Taking;
    controller->RouteState = ROUTE_STATE_FOLLOWING;
    car->Body.speed = 0.0f;
    ASSERT_TRUE(gRaceAILinks.GetGpsRoutePoint(car, &p));
    // 130 m ahead of x = 5: 45 m of road 1, then 85 m up road 2.
    EXPECT_NEAR(p.x, 50.0f, 1e-3f);
    EXPECT_NEAR(p.y, 85.0f, 1e-3f);
    EXPECT_EQ(GetNavigationLookAhead(100.0f), 180.0f);
    ResetRaceLinks();
}

// A racer's start on a named route: the road's segment nearest the car, the
// travel direction the car faces, and the traffic lane nearest the car.
TEST_F(RouteFollowingTest, ARacerStartsOnItsRouteOrFindsALaneOfItsOwn)
{
    ResetRaceLinks();
    InstallAIRaceLinks();
    Car *car = AddCar(2, DRIVER_KIND_RACER, 63, 1, CONTROLLER_KIND_RACE_CAR);
    ASSERT_NE(car, nullptr);
    RaceCarController *c = static_cast<RaceCarController *>(car->Controller);
    EXPECT_FALSE(gRaceAILinks.StartOnRoute(car, 7)) << "no road 7";
    ASSERT_TRUE(gRaceAILinks.StartOnRoute(car, 1));
    EXPECT_EQ(c->CurrentSegment, SegmentAt(1, 6));
    EXPECT_EQ(c->TravelDirection, 1);
    EXPECT_GE(c->GetLane(), 2);
    EXPECT_LE(c->GetLane(), 5);
    // Road 2 runs across the car's heading: the car takes it from its start.
    ASSERT_TRUE(gRaceAILinks.StartOnRoute(car, 2));
    EXPECT_EQ(c->CurrentSegment, SegmentAt(2, 0));

    // Without a route: the road position found anew, then a lane of its own;
    // in a drag race only the two drag lanes.
    c->CurrentSegment = nullptr;
    c->SetLane(-1);
    gRaceAILinks.FindStartLane(car, true);
    ASSERT_NE(c->CurrentSegment, nullptr);
    EXPECT_TRUE(c->GetLane() == 2 || c->GetLane() == 3) << c->GetLane();

    // A player's car is no racer: nothing changes.
    Car *human = AddCar(1, DRIVER_KIND_HUMAN, 5, 0, CONTROLLER_KIND_REAL);
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(gRaceAILinks.StartOnRoute(human, 1));
    ResetRaceLinks();
}

} // namespace
} // namespace aitest
