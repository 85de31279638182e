// The time-sliced pathfinder: requests and their refusal, seeding (its bound
// on start nodes), the junction decisions of a found route, the answers the
// requesting car's controller gets, cancelling, and the fixed per-frame cost
// that makes a route arrive on the same frame every run.
#include "ai/tests/goals/RoadGraphSupport.h"

#include "ai/AIPools.h"
#include "ai/AIRaceLinks.h"
#include "ai/controllers/RealController.h"
#include "ai/goals/Pathfinder.h"
#include "base/SlotPool.h"
#include "platform/Clock.h"
#include "race/RaceLinks.h"

namespace aitest
{
namespace
{

// Runs the global ThePathfinder tick by tick on small flat tracks and checks what it reports, both
// in its own fields and to the car that asked. A test first adds its roads to Desc, then calls
// Load, which builds the track, the node pools and the requesting car, then files a request with
// Ask and ticks until the answer. The result ends up in LastResult, while the car's controller
// receives a RouteState and a RouteRecord. Since the pathfinder takes its nodes from shared pools,
// many tests also check that every slot has come back.
class PathfinderTest : public AITest
{
  protected:
    FlatTrackDesc Desc;
    Car *Requester = nullptr;

    void SetUp() override
    {
        AITest::SetUp();
        // Keeps the machine's real speed out of the tick counts that the tests compare.
        PlatformUseVirtualClock(100);
    }

    void TearDown() override
    {
        // Cancelling comes first, while the pools and the requesting car still exist: a pending
        // request holds nodes from those pools and reports to that car's controller.
        ThePathfinder.Cancel();
        DeleteAIPools();
        PlatformUseRealClock();
        AITest::TearDown();
    }

    RoadNetworkDesc &Roads() { return Desc.Roads; }

    // The track, the AI's pools and a player's car at the origin to ask.
    void Load()
    {
        LoadTrack(Desc);
        CreateAIPools();
        Requester = AddCar(1, DRIVER_KIND_HUMAN, 0, 0, CONTROLLER_KIND_REAL);
        GetWorld()->RebuildCarArray();
        // Ask goes straight to the pathfinder, so the waiting state is set by hand; the tests then
        // see the answer replace it.
        Controller()->RouteState = ROUTE_STATE_SEARCHING;
    }

    // The cast holds only while the car keeps its CONTROLLER_KIND_REAL controller; do not call
    // this after SetController has given it another kind.
    RealController *Controller() { return static_cast<RealController *>(Requester->Controller); }

    bool Ask(bVector3 start, bVector3 goal, int mode = PATHFINDING_MODE_AI)
    {
        // The heading is always +x and the run flag 1. False means that another request is still
        // running.
        return ThePathfinder.Request(start, bVector2(1, 0), goal, mode, 1, Requester);
    }

    // Ticks until the answer; the number of ticks, or -1 after too many.
    int TicksToAnswer()
    {
        // Counting from 1 makes an answer in the very first tick return 1. The cap turns a search
        // that never ends into -1, which the callers' checks for more than 0 catch.
        for (int ticks = 1; ticks <= 1000; ticks++)
        {
            ThePathfinder.Tick();
            if (!ThePathfinder.IsBusy()) return ticks;
        }
        return -1;
    }

    static bool PoolsFull()
    {
        // Full means that every slot is free, so a single node kept by a finished or cancelled
        // search makes this false.
        const SlotPool *nodes = GetAIPool(AI_POOL_PATHFINDING_NODES);
        const SlotPool *lite = GetAIPool(AI_POOL_PATHFINDING_LITE);
        return nodes->CountFree() == nodes->CountTotal() && lite->CountFree() == lite->CountTotal();
    }
};

TEST_F(PathfinderTest, AGoalOnTheStartSegmentIsFoundAfterSeedingWithNothingTravelled)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(-50, 0), bVector2(1, 0), 10));
    Load();
    // The road starts at x = -50 in 10 m segments, so x = 6 and x = 8 both fall in segment 5,
    // which covers 0 to 10.
    ASSERT_TRUE(Ask(bVector3(6, 1, 0), bVector3(8, -1, 0)));
    // Request only files the work; seeding begins with the first Tick.
    EXPECT_EQ(ThePathfinder.State, PATHFINDER_SEEDING);
    EXPECT_EQ(ThePathfinder.Result, PATHFINDER_PENDING);
    EXPECT_EQ(TicksToAnswer(), 1);
    EXPECT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    EXPECT_EQ(Controller()->RouteState, ROUTE_REQUEST_FOUND);
    const RouteRecord &route = Controller()->Route;
    EXPECT_EQ(route.Valid, 1);
    EXPECT_EQ(route.StartSegment, SegmentAt(1, 5));
    // Start and goal are about 3 m apart, but distance inside the shared segment is not counted.
    EXPECT_FLOAT_EQ(route.Length, 0.0f);
    EXPECT_EQ(route.ChoiceCount, 0);
    EXPECT_FLOAT_EQ(route.Target.x, 8.0f);
    EXPECT_TRUE(PoolsFull());
}

TEST_F(PathfinderTest, ARequestWhileAnotherRunsIsRefusedAndChangesNothing)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(-50, 0), bVector2(1, 0), 10));
    Load();
    ASSERT_TRUE(Ask(bVector3(0, 1, 0), bVector3(30, 0, 0)));
    // Goal, run flag and requester all differ from the running request's, so a refused call that
    // still wrote any of them would show below.
    EXPECT_FALSE(ThePathfinder.Request(bVector3(9, 9, 9), bVector2(0, 1), bVector3(1, 2, 3), 2, 0, nullptr));
    EXPECT_FLOAT_EQ(ThePathfinder.Goal.x, 30.0f);
    EXPECT_EQ(ThePathfinder.Mode, PATHFINDING_MODE_AI);
    EXPECT_EQ(ThePathfinder.RunFlag, 1);
    EXPECT_EQ(ThePathfinder.GetRequester(), Requester);
}

TEST_F(PathfinderTest, NoStartSegmentAndNoRouteAreBothToldAsNotFound)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(-50, 0), bVector2(1, 0), 10));
    Load();
    const struct
    {
        bVector3 Start, Goal;
        int Result;
    } cases[] = {
        {bVector3(0, 40, 0), bVector3(30, 0, 0), PATHFINDER_OFF_NETWORK},
        {bVector3(0, 0, 10), bVector3(30, 0, 0), PATHFINDER_OFF_NETWORK},  // 10 m above the road
        {bVector3(0, 0, 0), bVector3(30, 300, 0), PATHFINDER_NOT_FOUND},
    };
    for (const auto &c : cases)
    {
        // Reset for each case, or the answer left by the case before would satisfy the check.
        Controller()->RouteState = ROUTE_STATE_SEARCHING;
        ASSERT_TRUE(Ask(c.Start, c.Goal));
        ASSERT_GT(TicksToAnswer(), 0);
        // The pathfinder itself tells a start off the network from a goal it cannot reach, while
        // the controller gets the same ROUTE_REQUEST_NOT_FOUND for both.
        EXPECT_EQ(ThePathfinder.LastResult, c.Result);
        EXPECT_EQ(Controller()->RouteState, ROUTE_REQUEST_NOT_FOUND);
        EXPECT_EQ(Controller()->Route.Valid, 0) << "an empty route";
        EXPECT_FLOAT_EQ(Controller()->Route.Target.y, c.Goal.y) << "with the goal";
        EXPECT_TRUE(PoolsFull());
    }
}

// Road 1 runs +x; a spur (road 3) leaves its fifth segment and road 2 (+y),
// which holds the goal, its tenth.
TEST_F(PathfinderTest, APassedLinkIsRecordedWithoutTheTakeBitAndTheTakenOneWithIt)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 30));
    Roads().Roads.push_back(StraightRoad(2, bVector2(100, 10), bVector2(0, 1), 10));
    Roads().Roads.push_back(StraightRoad(3, bVector2(50, 10), bVector2(0, 1), 10));
    // The returned index matters: a route stores its choices as link indexes, with one more bit
    // set for a link that is taken.
    const int spur = AddRoadLink(&Roads(), 1, 4, 3, 0, 0);
    const int turn = AddRoadLink(&Roads(), 1, 9, 2, 0, 0);
    Load();
    ASSERT_TRUE(Ask(bVector3(5, 0, 0), bVector3(100, 65, 0)));
    ASSERT_GT(TicksToAnswer(), 0);
    ASSERT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    const RouteRecord &route = Controller()->Route;
    EXPECT_EQ(route.StartSegment, SegmentAt(1, 0));
    EXPECT_EQ(route.StartDirection, 1);
    ASSERT_EQ(route.ChoiceCount, 2);
    // Choices follow the order of travel, so the spur at segment index 4 comes before the turn at
    // index 9.
    EXPECT_EQ(route.Choices[0], (uint16_t)spur);
    EXPECT_EQ(route.Choices[1], (uint16_t)(turn | PATHFINDING_DECISION_TAKE));
    // With 10 m segments, ten of road 1 (0 to 9) give 100 and five of road 2 (0 to 4) give 50. The
    // goal at y = 65 lies in road 2's segment 5, which adds nothing.
    EXPECT_NEAR(route.Length, 100.0f + 50.0f, 0.01f) << "along road 1, then up road 2";
    // Asks the controller the way a driver would: the stored route has to answer yes for the turn
    // and no for the spur.
    EXPECT_EQ(Controller()->GetForcedDecision(&TheRoadNetwork.Links[turn], true), true);
    EXPECT_EQ(Controller()->GetForcedDecision(&TheRoadNetwork.Links[spur], true), false);
}

// 70 spurs off road 1 before the goal at its end.
TEST_F(PathfinderTest, BeyondSixtyThreeDecisionsTheFirstSixtyThreeStay)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 80));
    Roads().Roads.push_back(StraightRoad(2, bVector2(0, -100), bVector2(0, -1), 1));
    std::vector<int> links;
    for (int i = 0; i < 70; i++)
        links.push_back(AddRoadLink(&Roads(), 1, i, 2, 0, 0));
    Load();
    ASSERT_TRUE(Ask(bVector3(5, 0, 0), bVector3(795, 0, 0)));
    ASSERT_GT(TicksToAnswer(), 0);
    ASSERT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    const RouteRecord &route = Controller()->Route;
    // The start is in segment 0 and the goal in segment 79, so all 70 links are passed. The last
    // seven, from index 63 on, are dropped and the route still counts as found.
    ASSERT_EQ(route.ChoiceCount, PATHFINDING_MAX_DECISIONS);
    for (int i = 0; i < PATHFINDING_MAX_DECISIONS; i++)
        EXPECT_EQ(route.Choices[i], (uint16_t)links[i]) << i;
    // The entry just past the last kept decision can be read and must be untouched.
    EXPECT_EQ(route.Choices[PATHFINDING_MAX_DECISIONS], 0);
}

// 100 roads lie over the start: two start nodes each would be 200.
TEST_F(PathfinderTest, SeedingStopsAtTheOpenListAndThePoolsBound)
{
    for (int i = 0; i < 100; i++)
        Roads().Roads.push_back(StraightRoad(1 + i, bVector2(-50, 0.01f * i), bVector2(1, 0), 10));
    Load();
    ASSERT_TRUE(Ask(bVector3(0, 0, 0), bVector3(0, 500, 0)));
    ThePathfinder.Tick();
    // The count is final only once seeding is over, so this has to hold before it is compared.
    ASSERT_NE(ThePathfinder.State, PATHFINDER_SEEDING);
    EXPECT_EQ(ThePathfinder.StartNodeCount, PATHFINDER_MAX_OPEN);
    ASSERT_GT(TicksToAnswer(), 0);
    EXPECT_EQ(ThePathfinder.LastResult, PATHFINDER_NOT_FOUND);
    EXPECT_TRUE(PoolsFull());

    // With all but five node slots taken, five start nodes.
    SlotPool *nodes = GetAIPool(AI_POOL_PATHFINDING_NODES);
    std::vector<void *> taken;
    // Leaves exactly five slots for the search. Five is odd, so one road gets only one of its two
    // start nodes.
    while (nodes->CountFree() > 5)
        taken.push_back(SlotPool::Malloc(nodes));
    ASSERT_TRUE(Ask(bVector3(0, 0, 0), bVector3(0, 500, 0)));
    ThePathfinder.Tick();
    EXPECT_EQ(ThePathfinder.StartNodeCount, 5);
    ASSERT_GT(TicksToAnswer(), 0);
    // The search returns the five it used, and the slots held by the test stay taken.
    EXPECT_EQ(nodes->CountFree(), 5);
    for (void *slot : taken)
        SlotPool::Free(nodes, slot);
}

// 600 roads far off make seeding take more than one frame.
class PathfinderFramesTest : public PathfinderTest
{
  protected:
    void Build()
    {
        Roads().Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 80));
        Roads().Roads.push_back(StraightRoad(2, bVector2(0, -100), bVector2(0, -1), 1));
        for (int i = 0; i < 70; i++)
            AddRoadLink(&Roads(), 1, i, 2, 0, 0);
        // Ids start at 10, clear of roads 1 and 2. These roads lie 500 m from the start and give
        // it no start nodes, but seeding still has to go through them.
        for (int i = 0; i < 600; i++)
            Roads().Roads.push_back(StraightRoad(10 + i, bVector2(500.0f, 10.0f + i), bVector2(1, 0), 1));
        Load();
    }
};

TEST_F(PathfinderFramesTest, CancellingWhileSeedingTellsTheRequesterAndFreesEveryNode)
{
    Build();
    ASSERT_TRUE(Ask(bVector3(5, 0, 0), bVector3(795, 0, 0)));
    ThePathfinder.Tick();
    // Together with the next check this pins the moment wanted: seeding is unfinished, yet nodes
    // are already held, so Cancel has something to free.
    ASSERT_EQ(ThePathfinder.State, PATHFINDER_SEEDING);
    ASSERT_GT(ThePathfinder.OpenCount, 0) << "the start nodes are made";
    ThePathfinder.Cancel();
    EXPECT_EQ(Controller()->RouteState, ROUTE_REQUEST_CANCELLED);
    EXPECT_FALSE(ThePathfinder.IsBusy());
    EXPECT_EQ(ThePathfinder.RoadCursor, -1);
    EXPECT_EQ(ThePathfinder.GetRequester(), nullptr);
    EXPECT_TRUE(PoolsFull());
}

TEST_F(PathfinderFramesTest, TwoRunsGetTheirRouteOnTheSameFrame)
{
    Build();
    int frames[2];
    for (int &f : frames)
    {
        // Accepted the second time because the first run has ended; the pathfinder takes one
        // request at a time.
        ASSERT_TRUE(Ask(bVector3(5, 0, 0), bVector3(795, 0, 0)));
        f = TicksToAnswer();
        EXPECT_EQ(ThePathfinder.LastResult, PATHFINDER_FOUND);
    }
    // Makes sure the work really spreads over several ticks; two answers in the first tick would
    // be equal without proving anything.
    EXPECT_GT(frames[0], 2);
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(PathfinderTest, ACarGoingAwayTakesItsRequestWithIt)
{
    Roads().Roads.push_back(StraightRoad(1, bVector2(-50, 0), bVector2(1, 0), 10));
    Load();
    ASSERT_TRUE(Ask(bVector3(0, 1, 0), bVector3(30, 0, 0)));
    // Replacing the controller is enough to drop the pending request and free its nodes; the car
    // itself stays in the world.
    Requester->SetController(CONTROLLER_KIND_NULL);
    EXPECT_FALSE(ThePathfinder.IsBusy());
    EXPECT_TRUE(PoolsFull());
    // The race's end cancels whatever is pending.
    InstallAIRaceLinks();
    // Filed without a requester, since the car no longer has a controller that could take the
    // answer.
    ASSERT_TRUE(ThePathfinder.Request(bVector3(0, 1, 0), bVector2(1, 0), bVector3(30, 0, 0), 0, 1, nullptr));
    ThePathfinder.Tick();
    // Goes through the link table that InstallAIRaceLinks has just filled, as the race does,
    // rather than calling the pathfinder directly.
    gRaceAILinks.CancelRouteService();
    EXPECT_FALSE(ThePathfinder.IsBusy());
}

} // namespace
} // namespace aitest
