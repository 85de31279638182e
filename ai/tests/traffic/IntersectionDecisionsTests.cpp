// A traffic car at the demo region's yield: which cars threaten it there (two
// traffic cars registered on different approaches are the intersection's to
// sort out), the value drawn for its approach, and the traffic goals' test
// that proposes obeying the intersection.
#include "ai/tests/goals/GoalTestSupport.h"

#include "ai/actions/TrafficActions.h"
#include "ai/goals/AIGoal.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/traffic/IntersectionDecisions.h"
#include "ai/traffic/TrafficIntersection.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"


namespace aitest
{
namespace
{

// Places a traffic car at the demo roads' yield and checks the decisions made there, from single
// functions up to the action that drives the car. The first fixture lays a short route by hand
// from the side road onto the course, and the tests pass the controller's DrivingInfo straight to
// the threat test, the intersection test and a traffic goal. The second fixture adds the car's own
// entry, so the action can be updated at chosen distances from the stop line. The tests share one
// intersection's registrations, kind and holder and change them freely, so the order of steps
// within a test matters.
const int kCourse = 0, kSide = 1;

class IntersectionDecisionsTest : public GoalControllerTest
{
  protected:
    Car *Own = nullptr;
    Car *Crossing = nullptr;
    Car *Racer = nullptr;
    TrafficIntersection *Yield = nullptr;

    void SetUp() override
    {
        GoalControllerTest::SetUp();
        LoadDemoRoads();
        InstallAIWorldLinks();
        Own = AddCar(50, DRIVER_KIND_TRAFFIC, 60.0f, -20.0f, CONTROLLER_KIND_TRAFFIC);
        Crossing = AddCar(51, DRIVER_KIND_TRAFFIC, 40.0f, 0.0f, CONTROLLER_KIND_TRAFFIC);
        Racer = AddCar(101, DRIVER_KIND_RACER, 20.0f, 0.0f, CONTROLLER_KIND_NULL);
        GetWorld()->RebuildCarArray();
        UseController(Own);
        Yield = GetTrafficIntersection(0);
        ASSERT_NE(Yield, nullptr);
        // Approaches are numbered by their place in Roads, so the side road is approach 1 in the
        // tests below.
        ASSERT_EQ(Yield->Roads[1], kSide);
        // The route comes up the side road onto the course: its first point
        // lies on the side road's segment at the yield.
        Controller->SetLane(2);
        FuturePoints &points = Controller->DrivingInfo.Points;
        points.AddPoint(kSide, 0, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr, true);
        points.AddPoint(kCourse, 7, nullptr, nullptr, nullptr, 10.0f, 0.0f, nullptr, false);
        points.AddPoint(kCourse, 8, nullptr, nullptr, nullptr, 20.0f, 0.0f, nullptr, false);
        points.CurrentIndex = 0;
        // The scan sets FirstIntersectionIndex from the points, so it must come after they are
        // laid. Without that index the threat test would not see the yield.
        points.ScanLineEnds();
        ASSERT_EQ(points.FirstIntersectionIndex, 0);
    }

    bool Threat(const Car *other) { return IsThreat(other->AvoidableRecord, &Controller->DrivingInfo); }
};

TEST_F(IntersectionDecisionsTest, TwoTrafficCarsRegisteredOnDifferentApproachesAreNoThreatToEachOther)
{
    // A null record counts as a threat, so a missing one would let the checks on this car pass for
    // the wrong reason.
    ASSERT_NE(Crossing->AvoidableRecord, nullptr);
    EXPECT_TRUE(Threat(Racer)) << "no traffic car";
    EXPECT_TRUE(IsThreat(nullptr, &Controller->DrivingInfo));
    EXPECT_TRUE(Threat(Crossing)) << "neither registered";
    Yield->Register(51, DRIVER_KIND_TRAFFIC, kCourse, 20.0f, 2.0f);
    EXPECT_TRUE(Threat(Crossing)) << "only the other registered";
    Yield->Register(50, DRIVER_KIND_TRAFFIC, kSide, 15.0f, 3.0f);
    EXPECT_FALSE(Threat(Crossing)) << "the intersection arbitrates";
    // Registering the same car again replaces its entry, here moving it from the course to the
    // side road.
    Yield->Register(51, DRIVER_KIND_TRAFFIC, kSide, 25.0f, 4.0f);
    EXPECT_TRUE(Threat(Crossing)) << "the same approach";
    // Road 3 is neither of the yield's roads, so car 51 ends up unregistered and the case is again
    // that of a single registered car.
    Yield->Register(51, DRIVER_KIND_TRAFFIC, 3, 25.0f, 4.0f);
    EXPECT_TRUE(Threat(Crossing)) << "off both roads its entry goes";

    // Without an intersection ahead every car threatens.
    Yield->Register(51, DRIVER_KIND_TRAFFIC, kCourse, 20.0f, 2.0f);
    // Confirms the arbitrated state is back, so that the missing intersection alone explains the
    // change below.
    ASSERT_FALSE(Threat(Crossing));
    Controller->DrivingInfo.Points.FirstIntersectionIndex = -1;
    EXPECT_TRUE(Threat(Crossing));
    Yield->ResetTraffic();
}

TEST_F(IntersectionDecisionsTest, ACarThatIsNoTrafficCarTakesNoTrafficCarForAThreatAtAnIntersection)
{
    GoalTestController racerController(Racer);
    // Declared after the controller and so destroyed before it: the racer has its own controller
    // back by the time this one is gone.
    SwappedController swap(Racer, &racerController);
    // The racer gets the same route, and with it the same yield ahead.
    racerController.DrivingInfo.Points.CopyFrom(Controller->DrivingInfo.Points);
    // Nothing is registered at the yield here. For a traffic car the same state gives a threat, so
    // the difference comes from the asking car's kind.
    EXPECT_FALSE(IsThreat(Crossing->AvoidableRecord, &racerController.DrivingInfo));
    EXPECT_FALSE(IsThreat(Own->AvoidableRecord, &racerController.DrivingInfo));
}

TEST_F(IntersectionDecisionsTest, TheIntersectionAheadIsProposedWithItsValueFromOneDraw)
{
    TrafficIntersection *found = nullptr;
    int value = -1;
    const uint32_t seed = TheWorld->RandomSeed;
    // One draw is made to learn the seed it leaves, then the seed is put back. If the test below
    // drew twice or not at all, its seed would not match.
    TheWorld->RandomFloat(1.0f);
    const uint32_t afterOne = TheWorld->RandomSeed;
    TheWorld->RandomSeed = seed;
    EXPECT_EQ(IntersectionTest(&Controller->DrivingInfo, &found, &value), 600);
    EXPECT_EQ(found, Yield);
    EXPECT_EQ(value, 1) << "a draw below 1 never passes the negative bounds";
    EXPECT_EQ(TheWorld->RandomSeed, afterOne);
    // The outermost lane of the side road (its only one) gives 1 as well.
    EXPECT_EQ(DrawIntersectionValue(&Controller->DrivingInfo, Yield), 1);

    Controller->DrivingInfo.Points.Clear();
    // The first call left the yield in here, which would hide whether the second one finds
    // nothing.
    found = nullptr;
    // Read anew, since the draws above have moved the seed on.
    const uint32_t before = TheWorld->RandomSeed;
    EXPECT_EQ(IntersectionTest(&Controller->DrivingInfo, &found, &value), AI_CANDIDATE_NONE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(TheWorld->RandomSeed, before) << "no draw";
}

TEST_F(IntersectionDecisionsTest, ATrafficGoalProposesObeyingTheIntersectionAheadOverItsLane)
{
    AIGoal *goal = CreateGoal(AI_GOAL_BE_TRAFFIC_CAR);
    ASSERT_NE(goal, nullptr);
    // The last two arguments are the action now running and its priority. With no action running,
    // -1 lies below even the lane default's 0.
    AIAction *a = goal->ChooseAction(&Controller->DrivingInfo, AI_ACTION_CHOOSE, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS);
    EXPECT_EQ(a->Priority, AI_INTERSECTION_PRIORITY);
    EXPECT_EQ(static_cast<AIActionObeyTrafficIntersections *>(a)->Intersection, Yield);
    // The caller owns the returned action, so it is deleted before the pointer is used again.
    delete a;
    // Already obeying it: the lane's default, which does not replace it.
    a = goal->ChooseAction(&Controller->DrivingInfo, AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS, AI_INTERSECTION_PRIORITY);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Type, AI_ACTION_DRIVE_TRAFFIC_LANE);
    EXPECT_EQ(a->Priority, 0);
    delete a;
    delete goal;
}

// Which approach may enter a free or held crossing: the yield rule, which
// every kind of intersection follows once a car may go at all.
TEST_F(IntersectionDecisionsTest, AtAFreeCrossingApproachOneWaitsForApproachZerosCarUnderThreeSeconds)
{
    for (int kind : {INTERSECTION_YIELD, INTERSECTION_2_WAY_STOP, INTERSECTION_4_WAY_STOP, INTERSECTION_TRAFFIC_LIGHT})
    {
        // The pass before ends with approach 1 holding the crossing and car 51 registered; both
        // must go before the next kind is tried.
        Yield->ResetTraffic();
        Yield->Kind = kind;
        EXPECT_TRUE(MayEnter(Yield, 0)) << kind;
        EXPECT_TRUE(MayEnter(Yield, 1)) << kind << ": no holder on approach 0";
        Yield->Register(51, DRIVER_KIND_TRAFFIC, kCourse, 20.0f, 2.9f);
        EXPECT_FALSE(MayEnter(Yield, 1)) << kind << ": approach 0's car 2.9 s away";
        // The bound is strict: 2.9 s blocks approach 1, exactly 3.0 s does not.
        Yield->Register(51, DRIVER_KIND_TRAFFIC, kCourse, 20.0f, 3.0f);
        EXPECT_TRUE(MayEnter(Yield, 1)) << kind;
        // Car 51 is still registered at 3.0 s, which by itself lets approach 1 in, so the refusal
        // comes from the holder.
        Yield->CurrentApproach = 0;
        EXPECT_FALSE(MayEnter(Yield, 1)) << kind << ": the other approach holds it";
        TakeCrossing(Yield, kSide);
        EXPECT_EQ(Yield->CurrentApproach, 0) << "not taken from the holder";
        Yield->CurrentApproach = INTERSECTION_FREE;
        TakeCrossing(Yield, kSide);
        EXPECT_EQ(Yield->CurrentApproach, 1);
        // Holding the crossing does not shut out the approach that holds it.
        EXPECT_TRUE(MayEnter(Yield, 1));
    }
    Yield->ResetTraffic();
    Yield->Kind = INTERSECTION_YIELD;
}

// Adds what the obeying action reads besides the route: the car's own entry, its line, and two
// reference values, the stop line's distance and the free driving speed.
class ObeyIntersectionTest : public IntersectionDecisionsTest
{
  protected:
    float StopLine0 = 0.0f;  // the stop line's distance with the car's centre at route distance 0
    float Cruise = 0.0f;

    void SetUp() override
    {
        IntersectionDecisionsTest::SetUp();
        DrivingInformation &info = Controller->DrivingInfo;
        bVector3 min, max;
        Own->GetLocalBounds(&min, &max);
        info.Nearby[0] = NearbyCar{};
        // Half the body's extent along x, its length, lets the distance be measured from the car's
        // front and not from its centre.
        info.Nearby[0].HalfLength = (max.x - min.x) * 0.5f;
        info.Nearby[0].AvoidableId = (int16_t)Own->AvoidableRecord->Id;
        info.NearbyCount = 1;
        info.OwnIndex = 0;
        info.Choice.SetLine(2);
        // The fresh entry has route distance 0, so this is the line's distance from there. Setting
        // the entry to StopLine0 - 13 later puts the front 13 m before the line.
        StopLine0 = DistanceToStopLine(&info, info.GetOwnEntry());
        Cruise = Controller->GetSpeedLimit();
    }

    void TearDown() override
    {
        // Done while the road data is still loaded, before the base class takes it down.
        Yield->ResetTraffic();
        Yield->Kind = INTERSECTION_YIELD;
        IntersectionDecisionsTest::TearDown();
    }

    // The action's speed with the car's front the distance before the stop
    // line (negative: past it) at a speed.
    float SpeedAt(AIActionObeyTrafficIntersections *a, float beforeLine, float speed)
    {
        DrivingInformation &info = Controller->DrivingInfo;
        // The car is placed by its route distance alone. For -0.5 it becomes StopLine0 + 0.5, half
        // a metre past the line.
        info.Nearby[0].RouteDistance = StopLine0 - beforeLine;
        // The body stays where it is and just gets a speed along +y, the way up the side road.
        MoveBody(Own, Own->Body.position, bVector3(0.0f, speed, 0.0f));
        EXPECT_NEAR(DistanceToStopLine(&info, info.GetOwnEntry()), beforeLine, 0.01f);
        // The action remembers between updates whether it has stopped, so the order of SpeedAt
        // calls on one action is part of a test.
        a->Update(&info);
        return a->TargetSpeed;
    }
};

TEST_F(ObeyIntersectionTest, OnTheStopRoadOfATwoWayStopTheCarHaltsAtTheLineThenGoesOnceItsApproachMay)
{
    Yield->Kind = INTERSECTION_2_WAY_STOP;
    // One action serves the whole test, because the stop it records must carry over to the later
    // steps.
    AIActionObeyTrafficIntersections a(AI_INTERSECTION_PRIORITY, AI_PLAN_NO_TIME_LIMIT, Yield);
    EXPECT_FLOAT_EQ(SpeedAt(&a, 40.0f, 10.0f), Cruise) << "far from the line";
    EXPECT_FLOAT_EQ(SpeedAt(&a, 13.0f, 10.0f), 6.0f) << "near it, creeping";
    EXPECT_FLOAT_EQ(SpeedAt(&a, -0.5f, 3.0f), 0.0f) << "at the line";
    EXPECT_EQ(a.StopReached, 0) << "still moving";
    // The update that records the stop still answers 0; the car can go from the next one on.
    EXPECT_FLOAT_EQ(SpeedAt(&a, -0.5f, 0.0f), 0.0f);
    EXPECT_EQ(a.StopReached, 1);
    EXPECT_EQ(Yield->CurrentApproach, INTERSECTION_FREE) << "nothing taken while stopping";

    // Stopped: it goes when its approach may, taking the crossing.
    Yield->CurrentApproach = 0;
    EXPECT_FLOAT_EQ(SpeedAt(&a, -0.5f, 0.0f), 0.0f) << "the course's car holds the crossing";
    Yield->CurrentApproach = INTERSECTION_FREE;
    // The crossing is free again, so the course car 1 s away is now the one reason to wait.
    Yield->Register(51, DRIVER_KIND_TRAFFIC, kCourse, 20.0f, 1.0f);
    EXPECT_FLOAT_EQ(SpeedAt(&a, -0.5f, 0.0f), 0.0f) << "a course car arrives within 3 s";
    // With its entry gone, approach 0 has no car left to wait for, and the next update both lets
    // the car go and takes the crossing.
    Yield->Leave(51);
    EXPECT_FLOAT_EQ(SpeedAt(&a, -0.5f, 0.0f), Cruise);
    EXPECT_EQ(Yield->CurrentApproach, 1);
}

TEST_F(ObeyIntersectionTest, NoCarWaitsForEverAtAFourWayStopOrATrafficLight)
{
    Yield->Kind = INTERSECTION_TRAFFIC_LIGHT;
    AIActionObeyTrafficIntersections light(AI_INTERSECTION_PRIORITY, AI_PLAN_NO_TIME_LIMIT, Yield);
    // The very first update already gives the cruising speed, so no stop is asked for at a light.
    EXPECT_FLOAT_EQ(SpeedAt(&light, -0.5f, 0.0f), Cruise) << "a free light is passed";

    // The second action must start from a free crossing with no registrations, whatever the first
    // one left.
    Yield->ResetTraffic();
    Yield->Kind = INTERSECTION_4_WAY_STOP;
    AIActionObeyTrafficIntersections stop(AI_INTERSECTION_PRIORITY, AI_PLAN_NO_TIME_LIMIT, Yield);
    EXPECT_FLOAT_EQ(SpeedAt(&stop, 13.0f, 10.0f), 6.0f) << "every approach stops first";
    EXPECT_FLOAT_EQ(SpeedAt(&stop, -0.5f, 0.0f), 0.0f);
    // The same call as the line before gives another answer: the first update recorded the stop,
    // and this one finds it done and the crossing free.
    EXPECT_FLOAT_EQ(SpeedAt(&stop, -0.5f, 0.0f), Cruise) << "then goes by the yield rule";
}

} // namespace
} // namespace aitest
