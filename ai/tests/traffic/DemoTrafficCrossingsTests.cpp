// The demo region's roads as the AI reads them: the yield where the side road
// meets the course and the two-way stop where the service road crosses it,
// each named by its crossing segments; the two emitters; the junction roads;
// and routes from the course and the side road onto the service road.
#include "ai/tests/AITestSupport.h"

#include "ai/AIPools.h"
#include "ai/controllers/RealController.h"
#include "ai/goals/Pathfinder.h"
#include "ai/goals/RouteSearch.h"
#include "ai/route/RoadSegmentQueries.h"
#include "ai/traffic/CrossTrafficEmitter.h"
#include "ai/traffic/TrafficIntersection.h"
#include "platform/Clock.h"
#include "tools/DemoTrack.h"

namespace aitest
{
namespace
{

const int kCourse = 0, kSide = 1, kService = 3;

class DemoTrafficCrossingsTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        FlatTrackDesc track;
        track.Roads = BuildDemoRoadNetwork();
        LoadTrack(track);
        InstallAIWorldLinks();
    }
};

TEST_F(DemoTrafficCrossingsTest, TheYieldAndTheTwoWayStopAreNamedByTheirCrossingSegments)
{
    ASSERT_EQ(GetTrafficIntersectionCount(), 3) << "and the mouth of the side road at 520";
    const TrafficIntersection *yield = GetTrafficIntersection(0);
    const TrafficIntersection *stop = GetTrafficIntersection(1);
    EXPECT_EQ(yield->Kind, INTERSECTION_YIELD);
    EXPECT_EQ(yield->Roads[0], kCourse) << "the course has way";
    EXPECT_EQ(yield->Roads[1], kSide);
    EXPECT_EQ(stop->Kind, INTERSECTION_2_WAY_STOP);
    EXPECT_EQ(stop->Roads[0], kSide);
    EXPECT_EQ(stop->Roads[1], kService) << "the service road stops";
    for (const TrafficIntersection *t : {yield, stop})
    {
        EXPECT_TRUE(t->IsActive());
        EXPECT_EQ(t->CurrentApproach, INTERSECTION_FREE);
        EXPECT_EQ(t->Holders[0], INTERSECTION_NO_HOLDER);
        for (int road = 0; road < 2; road++)
            EXPECT_EQ(GetSegmentIntersection(SegmentAt(t->Roads[road], t->CrossingSegments[road])), t);
    }
    EXPECT_EQ(GetSegmentIntersection(SegmentAt(kCourse, 5)), nullptr);
    // Coming up the side road, the course's near edge lies 5 m past the side
    // road's first segment start.
    EXPECT_NEAR(yield->DistanceToCrossing(kSide, true), -5.0f, 0.01f);
}

TEST_F(DemoTrafficCrossingsTest, TheEmittersSendTrafficFromTheSideAndServiceRoads)
{
    ASSERT_EQ(GetCrossTrafficEmitterCount(), 3);
    EXPECT_EQ(GetCrossTrafficEmitter(0)->RoadId, kCourse) << "the first record stays as it was";
    const int roads[2] = {kSide, kService};
    for (int i = 0; i < 2; i++)
    {
        const CrossTrafficEmitter *e = GetCrossTrafficEmitter(1 + i);
        EXPECT_EQ(e->RoadId, roads[i]);
        EXPECT_NE(e->GetSideSegment(0), nullptr);
        EXPECT_NE(e->GetSideSegment(1), nullptr);
        EXPECT_FALSE(e->IsEnabled(0, 0, 0)) << "no traffic at level 0";
        EXPECT_TRUE(e->IsEnabled(0, 2, 1));
        EXPECT_FALSE(e->IsEnabled(1, 2, 1)) << "the second side one way";
        const int s = CrossTrafficEmitter::SettingIndex(2, 0);
        EXPECT_LT(e->MinDistance[s], e->MaxDistance[s]);
        EXPECT_LT(e->NearWindow[s], e->FarWindow[s]);
        EXPECT_GT(e->SpeedMph[s], 0.0f);
        EXPECT_GT(e->BaseIntervals[0], e->IntervalJitters[0]);
    }
}

TEST_F(DemoTrafficCrossingsTest, RoadsWithJunctionsAreJunctionEntriesForRouteSearches)
{
    for (int id : {kCourse, kSide, kService})
        EXPECT_NE(TheRoadNetwork.GetRoad(id)->Flags & 0x2000000u, 0u) << id;
    EXPECT_EQ(TheRoadNetwork.GetRoad(2)->Flags & 0x2000000u, 0u);

    // From the side road's first segment, south, onto the service road.
    RoadSegment *start = SegmentAt(kSide, 0);
    const RoadSegment *goal = SegmentAt(kService, 4);
    const bVector3 target(goal->X + 5.0f, goal->Y, 0.0f);
    RouteRecord route;
    ASSERT_TRUE(PlanRoute(&route, bVector3(start->X, start->Y - 2.0f, 0.0f), bVector2(0, -1), target, 500.0f, true,
                          false));
    EXPECT_EQ(route.StartSegment, start);
    ASSERT_EQ(route.ChoiceCount, 1);
    const RoadLink *turn = TheRoadNetwork.GetLink(route.Choices[0] & ROUTE_CHOICE_LINK_MASK);
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(route.Choices[0] & ROUTE_CHOICE_TAKE);
    EXPECT_EQ(turn->GetOwnRoad()->Id, kService);
}

TEST_F(DemoTrafficCrossingsTest, TrafficIsRoutedFromTheCourseOntoTheServiceRoad)
{
    PlatformUseVirtualClock(100);
    CreateAIPools();
    Car *car = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
    RealController *controller = static_cast<RealController *>(car->Controller);
    const RoadSegment *from = SegmentAt(kCourse, 2);
    const RoadSegment *goal = SegmentAt(kService, 4);
    ASSERT_TRUE(ThePathfinder.Request(bVector3(from->X + 5.0f, from->Y, 0.0f), bVector2(1, 0),
                                      bVector3(goal->X + 5.0f, goal->Y, 0.0f), PATHFINDING_MODE_TRAFFIC, 1, car));
    for (int i = 0; i < 10 && ThePathfinder.IsBusy(); i++)
        ThePathfinder.Tick();
    EXPECT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    EXPECT_EQ(controller->RouteState, ROUTE_REQUEST_FOUND);
    // The forced link onto the side road needs no decision; the turn onto the
    // service road is taken.
    ASSERT_EQ(controller->Route.ChoiceCount, 1);
    EXPECT_EQ(TheRoadNetwork.GetLink(controller->Route.Choices[0] & PATHFINDING_DECISION_LINK_MASK)->GetOwnRoad()->Id,
              kService);
    EXPECT_TRUE(controller->Route.Choices[0] & PATHFINDING_DECISION_TAKE);
    DeleteAIPools();
    PlatformUseRealClock();
}

} // namespace
} // namespace aitest
