// An AI racer on the demo circuit under the full physics of a demo car: each
// step its route ahead is laid on, a drive target is built along the racing
// line from the route's points, and the driver is told the speed the route's
// caps allow ahead. The AI driver laps the circuit without a reset, and a
// second run gives the same world hash every frame.
#include "ai/actions/DriveTargetBuilding.h"
#include "ai/actions/DrivingInformation.h"
#include "ai/controllers/AICarController.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/goals/AIGoal.h"
#include "ai/route/FuturePoint.h"
#include "ai/route/NearestRoadSegment.h"
#include "ai/tests/drivers/DemoCircuitTest.h"
#include "base/bRandom.h"
#include "cars/ride/RideInfo.h"
#include "race/rules/RaceParameters.h"
#include "race/tests/RaceTestSupport.h"
#include "race/world/CarControllerTable.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/RoadNetwork.h"
#include "world/sections/TrackStreamer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace aitest
{
namespace
{

// The racer's controller as the lap needs it: a goal would keep the route
// on the circuit (over the loop at the finish line); this one takes the
// junctions that stay on the road they leave.
class LapController : public RaceCarController
{
  public:
    explicit LapController(Car *owner) : RaceCarController(owner) {}
    // The lap drives the car itself.
    void Update(float) override {}
    bool WantsConnection(RoadLink *link) override
    {
        const RoadSegment *to = link != nullptr ? link->GetOwnSegment() : nullptr;
        const RoadSegment *from = link != nullptr ? link->GetFarSegment() : nullptr;
        return to != nullptr && from != nullptr && to->GetRoad() == from->GetRoad();
    }
};

CarController *MakeLapController(Car *car)
{
    return new LapController(car);
}

static const float kLapTopSpeed = 20.0f;

struct AILap
{
    std::vector<uint64_t> Hashes;
    float Driven = 0.0f;
    float WorstLateral = 0.0f;
    float TopSpeed = 0.0f;
    int Frames = 0;
    int Resets = 0;
};

class AILapTest : public DemoCircuitTest
{
  protected:
    void SetUp() override
    {
        DemoCircuitTest::SetUp();
        static const CarControllerRow kLapRow = {CONTROLLER_KIND_RACE_CAR, MakeLapController};
        RegisterCarControllerRows(&kLapRow, 1);
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
    }

    void TearDown() override
    {
        DemoCircuitTest::TearDown();
        RegisterCarControllers();
        TheRaceParameters.SetDefaults();
    }

    // The lowest speed cap of the racing line from the car's point over the
    // distance the car covers in the next seconds (30 m/s without caps),
    // held to 20 m/s: below what the demo circuit posts in its bends, so the
    // lap shows the driver's line, not the posted speeds.
    static float SpeedAhead(const FuturePoints &points, int from, float speed)
    {
        const FuturePoint *start = points.GetPoint(from);
        if (start == nullptr) return 0.0f;
        float cap = 99999.0f;
        for (int i = from; i < points.GetCount(); i++)
        {
            const FuturePoint *p = points.GetPoint(i);
            if (p->RouteDistance - start->RouteDistance > 30.0f + 3.0f * speed) break;
            if (p->SpeedCaps[0] > 0.0f) cap = bMin(cap, p->SpeedCaps[0]);
        }
        return bMin(cap < 99999.0f ? cap : 30.0f, kLapTopSpeed);
    }

    AILap Run()
    {
        AILap lap;
        gWorldTime.Reset();
        std::unique_ptr<World> world = StartCountdown();
        RideInfo ride;
        StockRide(&ride);
        DriverInfo driver(1, DRIVER_KIND_RACER, &ride, "AI", 0, 0);
        float startAlong = 0.0f;
        Car *car = AddGridCar(world.get(), &driver, CONTROLLER_KIND_RACE_CAR, &startAlong);
        EXPECT_NE(car, nullptr);
        if (car == nullptr) return lap;
        car->SetMover(MOVER_KIND_PHYSICS);
        EXPECT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
        const bVector2 direction = GetDemoTrackDirection(startAlong);

        DrivingInformation &info = GetAIController(car)->DrivingInfo;
        info.Choice.Set(DRIVING_LINE_RACING, 0.0f, 0.05f);
        RoadSegment *segment = FindNearestRoadSegment(car, 1024, 0.0f);
        EXPECT_NE(segment, nullptr);
        const bVector2 along0 = segment != nullptr ? segment->GetDirection() : bVector2(1.0f, 0.0f);
        bool reversed = along0.x * direction.x + along0.y * direction.y < 0.0f;
        const float dt = 1.0f / 100.0f;
        float along = startAlong;
        DriveTarget target;
        target.Clear();
        for (int f = 0; f < 100 * 180 && lap.Driven < DEMO_TRACK_LENGTH + 10.0f; f++)
        {
            if (f == 100) TheRace->SetState(RACE_STAGE_RACING);
            // The route ahead from the car's place on it, the target along the racing line.
            FuturePoints &points = info.Points;
            float distance = 0.0f, lateral = 0.0f;
            int at = points.GetCount() > 0 ? points.RouteQuery(car->Body.position, &distance, &lateral, 0) : -1;
            if (at >= 0)
            {
                segment = points.GetSegment(at);
                reversed = points.IsReversed(at);
            }
            const int current = points.UpdateRoute(car, at, segment, reversed, bMax(3.0f * car->Body.speed, 125.0f));
            info.ScanNearbyCars(points, DRIVING_LINE_RACING);
            BuildFromChoice(info.Choice, &target, &info);
            car->Driver->SetDriveTarget(target);
            const float speed = SpeedAhead(points, current, car->Body.speed);
            car->Driver->SetSpeedCommand(speed, 0.0f, 0.0f, true);
            lap.Resets += car->ResetRequest != 0 ? 1 : 0;

            world->Update(dt);
            racetest::AdvanceWorldClock(dt);
            lap.Hashes.push_back(world->ComputeDebugHash() ^ world->ComputeHash());
            const float next = FindDemoTrackDistance(bVector2(car->Body.position.x, car->Body.position.y), along);
            if (f >= 100) lap.Driven += next - along;
            along = next;
            const bVector2 centre = GetDemoTrackPoint(along, 0.0f);
            lap.WorstLateral = bMax(lap.WorstLateral, std::sqrt((centre.x - car->Body.position.x) * (centre.x - car->Body.position.x) +
                                                                (centre.y - car->Body.position.y) * (centre.y - car->Body.position.y)));
            lap.TopSpeed = bMax(lap.TopSpeed, car->Body.speed);
            lap.Frames++;
        }
        world.reset();
        return lap;
    }
};

TEST_F(AILapTest, TheAIDriverLapsTheDemoCircuitTheSameWayTwice)
{
    const AILap first = Run();
    EXPECT_GE(first.Driven, DEMO_TRACK_LENGTH) << "a whole lap in " << first.Frames << " frames, top speed "
                                               << first.TopSpeed << ", worst lateral " << first.WorstLateral;
    EXPECT_LT(first.WorstLateral, 8.0f) << "on the road all the way";
    EXPECT_EQ(first.Resets, 0);
    EXPECT_GT(first.TopSpeed, kLapTopSpeed - 1.0f) << "at the speed it is given";
    const AILap second = Run();
    ASSERT_EQ(first.Hashes.size(), second.Hashes.size());
    for (size_t i = 0; i < first.Hashes.size(); i++)
        ASSERT_EQ(first.Hashes[i], second.Hashes[i]) << "frame " << i;
}

// The demo circuit's course is one road whose last segment links back to its
// first at the finish line. Built for the race, the course stays open to the
// racers across that link: a racer out to win the race lays its route from
// the end of the lap on into the next one.
class LoopSeamTest : public DemoCircuitTest
{
  protected:
    void TearDown() override
    {
        TheTrackStreamer.DestroyArena();
        TheRoadNetwork.RouteLoaded = 0;
        DemoCircuitTest::TearDown();
        TheRaceParameters.SetDefaults();
    }
};

TEST_F(LoopSeamTest, ARacersRouteRunsOnPastTheFinishLineIntoTheNextLap)
{
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRoadNetwork.RouteLoaded = 1;
    BuildRoadNetwork(DEMO_TRACK_NUMBER);
    Road *course = TheRoadNetwork.GetRoad(0);
    ASSERT_NE(course, nullptr);
    const int last = course->GetSegmentCount() - 1;
    const RoadLink *seam = course->GetSegment(last)->GetLink(0);
    ASSERT_NE(seam, nullptr);
    ASSERT_EQ(seam->GetOwnSegment(), course->GetSegment(0));
    EXPECT_EQ(seam->GetType(0), LINK_CONNECTION) << "the racers' class keeps the loop closed";
    EXPECT_TRUE(course->GetSegment(5)->IsOnRaceRoute());

    std::unique_ptr<World> world = StartCountdown();
    RideInfo ride;
    StockRide(&ride);
    DriverInfo driver(1, DRIVER_KIND_RACER, &ride, "AI", 0, 0);
    float along = 0.0f;
    Car *car = AddGridCar(world.get(), &driver, CONTROLLER_KIND_RACE_CAR, &along);
    ASSERT_NE(car, nullptr);
    AICarController *ai = GetAIController(car);
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->SetGoal(AI_GOAL_WIN_ROAD_RACE), nullptr);
    FuturePoints &points = ai->DrivingInfo.Points;
    points.Clear();
    points.UpdateRoute(car, -1, course->GetSegment(last - 4), false, 150.0f);
    ASSERT_GT(points.GetCount(), 0);
    int pastSeam = 0;
    for (int i = 0; i < points.GetCount(); i++)
    {
        const RoadSegment *s = points.GetSegment(i);
        ASSERT_NE(s, nullptr) << i;
        if (s->GetRoad() == course && s->GetIndexInRoad() < 10 && !points.IsReversed(i)) pastSeam++;
    }
    EXPECT_GT(pastSeam, 0) << "the route ends at the finish line after " << points.GetCount() << " points";
    world.reset();
}

} // namespace
} // namespace aitest
