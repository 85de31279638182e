// Route search to a point: the bounded search from one segment (its budget,
// its branches, the ring of open states and the choices a state can hold) and
// the planner that keeps the shortest route of the roads under a start point.
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/goals/RouteSearch.h"
#include "ai/route/RouteRecord.h"
#include "world/paths/TrackPathManager.h"

namespace aitest
{
namespace
{

class RouteSearchTest : public AITest
{
  protected:
    FlatTrackDesc Desc;

    RoadNetworkDesc &Roads() { return Desc.Roads; }
    void Load() { LoadTrack(Desc); }
    static bVector3 Point(float x, float y) { return bVector3(x, y, 0.0f); }
};

TEST_F(RouteSearchTest, ATargetOnTheStartSegmentGivesARouteWithoutChoices)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 10));
    Load();
    RouteRecord route;
    route.Clear();
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 2), Point(25, 1), 100.0f, true, false));
    EXPECT_EQ(route.Valid, 1);
    EXPECT_EQ(route.StartSegment, SegmentAt(1, 2));
    EXPECT_EQ(route.StartDirection, 1);
    EXPECT_EQ(route.ChoiceCount, 0);
    EXPECT_FLOAT_EQ(route.Length, 10.0f) << "the start segment's length";
    EXPECT_FLOAT_EQ(route.Target.x, 25.0f);
}

TEST_F(RouteSearchTest, ATargetBeyondTheBudgetIsFoundOnlyWithALargerOne)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
    Load();
    RouteRecord route;
    route.Clear();
    EXPECT_FALSE(FindRouteFrom(&route, SegmentAt(1, 0), Point(205, 0), 150.0f, true, false));
    EXPECT_EQ(route.Valid, 0) << "untouched";
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(205, 0), 300.0f, true, false));
    EXPECT_FLOAT_EQ(route.Length, 210.0f);
    // Against the road the start segment's own length is given on top.
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 20), Point(5, 0), 200.0f, false, false));
    EXPECT_EQ(route.StartDirection, 0);
    EXPECT_FALSE(FindRouteFrom(&route, SegmentAt(1, 20), Point(5, 0), 150.0f, false, false));
}

// Road 1 runs +x; at the end of its fourth segment a link turns onto road 2
// (+y), which holds the target. Road 3 is a spur off road 1's second segment.
TEST_F(RouteSearchTest, TheRouteRecordsEveryConnectionItPassesAndTheOneItTakes)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 10));
    Roads().Roads.push_back(StraightRoad(2, bVector2(40, 10), bVector2(0, 1), 10));
    Roads().Roads.push_back(StraightRoad(3, bVector2(20, -10), bVector2(0, -1), 3));
    const int spur = AddRoadLink(&Roads(), 1, 1, 3, 0, 0);
    const int turn = AddRoadLink(&Roads(), 1, 3, 2, 0, 0);
    Load();
    RouteRecord route;
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(40, 45), 500.0f, true, false));
    ASSERT_EQ(route.ChoiceCount, 2);
    EXPECT_EQ(route.Choices[0], (uint16_t)spur) << "passed by";
    EXPECT_EQ(route.Choices[1], (uint16_t)(turn | ROUTE_CHOICE_TAKE)) << "taken";

    // A road marked as a junction entry follows a forced link at once and
    // passes blocked ones without a choice.
    TheRoadNetwork.GetRoad(1)->Flags |= 0x2000000u;
    TheRoadNetwork.Links[spur].SetType(0, LINK_BLOCKED);
    TheRoadNetwork.Links[turn].SetType(0, LINK_CONNECTION);
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(40, 45), 500.0f, true, false));
    EXPECT_EQ(route.ChoiceCount, 0);
    EXPECT_FALSE(FindRouteFrom(&route, SegmentAt(1, 0), Point(85, 0), 500.0f, true, false))
        << "the forced link leaves road 1 for good";
    // Restricted searches read the segment's own junction mark instead.
    TheRoadNetwork.GetRoad(1)->Flags &= ~0x2000000u;
    TheRoadNetwork.Links[spur].SetType(0, 0);
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(40, 45), 500.0f, true, false));
    EXPECT_EQ(route.ChoiceCount, 2) << "the forced link is a choice like any other";
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(40, 45), 500.0f, true, true));
    EXPECT_EQ(route.ChoiceCount, 1) << "only the spur is a choice";
}

TEST_F(RouteSearchTest, OfTwoStartRoadsTheShorterRouteWins)
{
    // Both roads run +x through the start; road 1 turns onto road 3 after
    // 100 m, road 2 only after 200 m.
    Roads().Roads.push_back(StraightRoad(1, bVector2(-5, 0), bVector2(1, 0), 10));
    Roads().Roads.push_back(StraightRoad(2, bVector2(-5, 2), bVector2(1, 0), 20));
    Roads().Roads.push_back(StraightRoad(3, bVector2(95, 10), bVector2(0, 1), 10));
    AddRoadLink(&Roads(), 1, 9, 3, 0, 0);
    AddRoadLink(&Roads(), 2, 19, 3, 0, 0);
    Load();
    RouteRecord longer;
    ASSERT_TRUE(FindRouteFrom(&longer, SegmentAt(2, 0), Point(95, 55), 1000.0f, true, false));
    RouteRecord route;
    ASSERT_TRUE(PlanRoute(&route, Point(0, 1), bVector2(1, 0), Point(95, 55), 1000.0f, true, false));
    EXPECT_EQ(route.StartSegment, SegmentAt(1, 0));
    EXPECT_LT(route.Length, longer.Length);
    EXPECT_FLOAT_EQ(route.Target.y, 55.0f);

    // Facing the other way nothing leads there; reversed, the same route.
    EXPECT_FALSE(PlanRoute(&route, Point(0, 1), bVector2(-1, 0), Point(95, 55), 1000.0f, true, false));
    ASSERT_TRUE(PlanRoute(&route, Point(0, 1), bVector2(-1, 0), Point(95, 55), 1000.0f, false, false));
    EXPECT_EQ(route.StartSegment, SegmentAt(1, 0));
    EXPECT_FALSE(PlanRoute(&route, Point(0, 1), bVector2(1, 0), Point(95, 55), 1000.0f, true, true)) << "exclusive";
    EXPECT_FALSE(PlanRoute(&route, Point(0, 30), bVector2(1, 0), Point(95, 55), 1000.0f, true, false))
        << "a start on no road";
}

// Road 1 passes 20 spurs (road 2, a dead end); road 3 leaves it at its 11th
// junction and road 4 at its 17th.
TEST_F(RouteSearchTest, AStateHoldingFifteenChoicesOpensNoMoreBranches)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 21));
    Roads().Roads.push_back(StraightRoad(2, bVector2(0, -50), bVector2(0, -1), 1));
    Roads().Roads.push_back(StraightRoad(3, bVector2(0, 50), bVector2(0, 1), 2));
    Roads().Roads.push_back(StraightRoad(4, bVector2(0, 80), bVector2(0, 1), 2));
    for (int i = 0; i < 20; i++)
        AddRoadLink(&Roads(), 1, i, 2, 0, 1);
    AddRoadLink(&Roads(), 1, 10, 3, 0, 1);
    AddRoadLink(&Roads(), 1, 16, 4, 0, 1);
    Load();
    RouteRecord route;
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(205, 0), 5000.0f, true, false));
    EXPECT_EQ(route.ChoiceCount, ROUTE_SEARCH_STATE_CHOICES) << "the later junctions go unrecorded";
    EXPECT_EQ(route.Choices[ROUTE_SEARCH_STATE_CHOICES], 0) << "no 16th choice";
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(0, 55), 5000.0f, true, false));
    EXPECT_EQ(route.ChoiceCount, 12) << "11 spurs passed, then the turn";
    EXPECT_FALSE(FindRouteFrom(&route, SegmentAt(1, 0), Point(0, 85), 5000.0f, true, false))
        << "past 15 choices no branch is opened";
}

// Road 1 has 14 junctions onto roads 10..23; each of those passes 14
// junctions onto a dead end (road 2). With a race route the branches go to
// the ring's back, so the ring fills as the search works through the second
// level. The target on road 4 leaves the first of them, the one on road 5
// the twelfth.
class RouteSearchRingTest : public RouteSearchTest
{
  protected:
    void Build(bool loaded)
    {
        Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 15));
        Roads().Roads.push_back(StraightRoad(2, bVector2(0, -500), bVector2(0, -1), 1));
        Roads().Roads.push_back(StraightRoad(4, bVector2(-300, 0), bVector2(-1, 0), 2));
        Roads().Roads.push_back(StraightRoad(5, bVector2(-400, 0), bVector2(-1, 0), 2));
        for (int i = 0; i < 14; i++)
        {
            const int spur = 10 + i;
            Roads().Roads.push_back(StraightRoad(spur, bVector2(10.0f * i, 20.0f), bVector2(0, 1), 15));
            AddRoadLink(&Roads(), 1, i, spur, 0, 1);
            // The target roads first in their segment's slots.
            if (i == 0) AddRoadLink(&Roads(), spur, 1, 4, 0, 1);
            if (i == 11) AddRoadLink(&Roads(), spur, 1, 5, 0, 1);
            for (int k = 0; k < 14 && (loaded || i == 0 || i == 11); k++)
                AddRoadLink(&Roads(), spur, k, 2, 0, 1);
        }
        Load();
        TheTrackPathManager.RaceRouteActive = 1;
    }

    void TearDown() override
    {
        TheTrackPathManager.RaceRouteActive = 0;
        RouteSearchTest::TearDown();
    }
};

TEST_F(RouteSearchRingTest, AFullRingDropsBranches)
{
    Build(true);
    RouteRecord route;
    EXPECT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(-305, 0), 100000.0f, true, false))
        << "its branch went in early";
    EXPECT_FALSE(FindRouteFrom(&route, SegmentAt(1, 0), Point(-405, 0), 100000.0f, true, false))
        << "its branch found the ring full";
}

TEST_F(RouteSearchRingTest, WithRoomInTheRingTheSameRouteIsFound)
{
    Build(false);
    RouteRecord route;
    ASSERT_TRUE(FindRouteFrom(&route, SegmentAt(1, 0), Point(-405, 0), 100000.0f, true, false));
    EXPECT_EQ(route.Choices[route.ChoiceCount - 1] & ROUTE_CHOICE_TAKE, ROUTE_CHOICE_TAKE);
}

} // namespace
} // namespace aitest
