// The player's navigation on the demo circuit: a route to the side road at
// 520 (reached going round against the course) is found by the pathfinder,
// the route's points take its junction choice into the side road, and
// arriving at the target ends the route.
#include "ai/tests/AITestSupport.h"

#include "ai/controllers/RealController.h"
#include "ai/goals/Pathfinder.h"
#include "platform/Clock.h"
#include "tools/DemoTrack.h"

namespace aitest
{
namespace
{

const int kCourse = 0, kSideRoad = 4;

class NavigationTest : public AITest
{
  protected:
    Car *TheCar = nullptr;
    RealController *Controller = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        PlatformUseVirtualClock(100);
        LoadDemoRoads();
        CreateAIPools();
        // On the course at 600, driving round against it toward the side road.
        const bVector2 at = GetDemoTrackPoint(600.0f, 0.0f);
        TheCar = AddCar(1, DRIVER_KIND_HUMAN, at.x, at.y, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        Controller = static_cast<RealController *>(TheCar->Controller);
        const bVector2 d = GetDemoTrackDirection(600.0f);
        MoveBody(TheCar, TheCar->Body.position, bVector3(-15.0f * d.x, -15.0f * d.y, 0.0f));
    }

    void TearDown() override
    {
        ThePathfinder.Cancel();
        PlatformUseRealClock();
        AITest::TearDown();
    }

    // The world's route service until the answer; false after too many frames.
    static bool RunUntilAnswered()
    {
        for (int frame = 0; frame < 100; frame++)
        {
            RunRouteService();
            if (!ThePathfinder.IsBusy()) return true;
        }
        return false;
    }
};

TEST_F(NavigationTest, ARouteToTheSideRoadIsFoundItsPointsTakeItsTurnAndArrivingEndsIt)
{
    Controller->Update(1.0f / 60.0f);
    ASSERT_NE(Controller->CurrentSegment, nullptr);
    ASSERT_EQ(Controller->CurrentSegment->GetRoadId(), kCourse);
    ASSERT_EQ(Controller->TravelDirection, 0) << "against the course";

    const RoadSegment *goal = SegmentAt(kSideRoad, 3);
    const bVector3 target(goal->X, goal->Y, 0.0f);
    Controller->RouteState = ROUTE_STATE_SEARCHING;
    Controller->Route.Target = target;
    ASSERT_TRUE(RequestRouteForCar(TheCar, target));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    ASSERT_EQ(Controller->RouteState, ROUTE_REQUEST_FOUND);
    const RouteRecord &route = Controller->Route;
    ASSERT_EQ(route.Valid, 1);
    // The turn into the side road is the route's taken choice.
    const RoadLink *turn = nullptr;
    for (int i = 0; i < route.ChoiceCount; i++)
        if (route.Choices[i] & ROUTE_CHOICE_TAKE) turn = TheRoadNetwork.GetLink(route.Choices[i] & ROUTE_CHOICE_LINK_MASK);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->GetOwnRoad()->Id, kSideRoad);

    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->RouteState, ROUTE_STATE_FOLLOWING);
    const FuturePoints &points = Controller->RoutePoints;
    ASSERT_GT(points.GetCount(), 0);
    int onSide = -1;
    for (int i = 0; i < points.GetCount() && onSide < 0; i++)
        if (points.GetPoint(i)->RoadIndex == kSideRoad) onSide = i;
    ASSERT_GT(onSide, 0) << "the points follow the route into the side road";
    EXPECT_EQ(points.GetLink(onSide), turn);
    EXPECT_NE(Controller->GetGpsRoute(), nullptr);

    // Arriving within 30 m of the target ends the route.
    MoveBody(TheCar, bVector3(target.x, target.y + 10.0f, 0.0f), bVector3(0.0f, -5.0f, 0.0f));
    Controller->Update(1.0f / 60.0f);
    EXPECT_EQ(Controller->RouteState, ROUTE_STATE_NONE);
    EXPECT_EQ(Controller->GetGpsRoute(), nullptr);
    EXPECT_FALSE(ThePathfinder.IsBusy());
}

} // namespace
} // namespace aitest
