// A human's car on the demo circuit, under the player's controller and driver
// on the full physics of a demo car, driven by a scripted gamepad through the
// joystick event pump: it completes a lap with its road points laid over the
// look-ahead and its drive target along them at its offset, and a second run
// gives the same world hash every frame.
#include "ai/tests/ScriptedPad.h"
#include "ai/tests/drivers/DemoCircuitTest.h"

#include "ai/AIPools.h"
#include "ai/controllers/CarControllers.h"
#include "ai/controllers/RealController.h"
#include "ai/route/RoadSegmentQueries.h"
#include "ai/drivers/RealDriver.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "race/rules/Race.h"
#include "race/world/World.h"
#include "race/tests/RaceTestSupport.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace aitest
{
namespace
{

// Where a run ended and what it saw on the way.
struct LapRun
{
    std::vector<uint64_t> Hashes;  // the world's hash after every frame
    float Driven = 0.0f;           // metres along the circuit
    float WorstLateral = 0.0f;     // furthest from the centre line
    float TopSpeed = 0.0f;
    int Frames = 0;
    int RouteWraps = 0;            // times the car's distance along the race route went round
    int FewestRoadPoints = 99;     // at speed
    float WorstCoverage = 99999.0f;  // metres the road points reach beyond max(2 x speed, 125 m)
    float WorstTargetSpread = 0.0f;  // largest spread of the target's offsets from the racing line
    float WorstTargetOffset = 0.0f;  // largest gap between the target's offset and the car's
    int TargetFrames = 0;          // frames with a target along the road points
};

class HumanLapTest : public DemoCircuitTest
{
  protected:
    // The road points and the drive target of the player's controller, after a frame.
    static void CheckRoute(const Car *car, LapRun *run)
    {
        const RealController *c = static_cast<const RealController *>(car->Controller);
        const FuturePoints &points = c->RoadPoints;
        const float speed = car->Body.speed;
        if (speed < 10.0f) return;
        run->FewestRoadPoints = bMin(run->FewestRoadPoints, points.GetCount());
        if (points.GetCount() == 0 || points.CurrentIndex < 0) return;
        const float reach = points.GetLast()->RouteDistance - points.Points[points.CurrentIndex]->RouteDistance;
        run->WorstCoverage = bMin(run->WorstCoverage, reach - bMax(2.0f * speed, 125.0f));
        // A target along the road points (the speed may have just reached 10 m/s
        // after a straight target was built).
        const DriveTarget &target = car->Driver->Target;
        if (target.Count < 2 || target.RoadNumbers[0] == DRIVE_TARGET_NO_ROAD) return;
        float low = 99999.0f, high = -99999.0f, d = 0.0f, lateral = 0.0f;
        for (int i = 0; i < target.Count; i++)
        {
            points.RouteQuery(target.Points[i], &d, &lateral, 0);
            low = bMin(low, lateral);
            high = bMax(high, lateral);
        }
        float own = 0.0f;
        points.RouteQuery(car->Body.position, &d, &own, 0);
        run->WorstTargetSpread = bMax(run->WorstTargetSpread, high - low);
        run->WorstTargetOffset = bMax(run->WorstTargetOffset, bAbs(low - own));
        run->TargetFrames++;
    }

    // The distance along the circuit nearest a point, searched near a guess.
    static float NearestDistance(const bVector3 &p, float guess)
    {
        return FindDemoTrackDistance(bVector2(p.x, p.y), guess);
    }

    // The driver at the pad: the stick steers toward a point on the racing
    // line ahead and holds the throttle to a speed the bends allow.
    static void Drive(ScriptedPad &pad, const Car *car, float along)
    {
        const CarState &b = car->Body;
        const float lookAhead = bMax(10.0f, 0.9f * b.speed);
        const bVector2 aim = GetDemoTrackPoint(along + lookAhead, 0.0f);
        const bVector3 forward = car->GetForwardVector();
        const float dx = aim.x - b.position.x, dy = aim.y - b.position.y;
        // Positive: the aim lies to the left of the car's nose.
        const float turn = std::atan2(forward.x * dy - forward.y * dx, forward.x * dx + forward.y * dy);
        const int x = (int)bClamp(-turn * 40000.0f, -10000.0f, 10000.0f);
        const float wanted = 16.0f;
        const float pedal = bClamp((wanted - b.speed) * 0.5f, -0.4f, 1.0f);
        pad.Set(x, (int)(-pedal * 10000.0f));
    }

    LapRun Run()
    {
        LapRun run;
        ScriptedPad pad;
        pad.Start(false);
        std::unique_ptr<World> world = StartCountdown();
        RideInfo ride;
        StockRide(&ride);
        DriverInfo driver(1, DRIVER_KIND_HUMAN, &ride, "HUMAN", 0, 0);
        float startAlong = 0.0f;
        Car *car = AddGridCar(world.get(), &driver, CONTROLLER_KIND_REAL, &startAlong);
        EXPECT_NE(car, nullptr);
        if (car == nullptr) return run;
        const bVector3 start = car->Body.position;
        EXPECT_EQ(car->MoverKind, MOVER_KIND_PHYSICS);
        car->Driver->SetJoystickPort(0);
        car->Driver->SetTransmissionMode(TRANSMISSION_AUTOMATIC);
        car->Driver->AttachInput();

        const float dt = 1.0f / 60.0f;
        float along = startAlong;
        // The countdown: the car settles on its wheels, held.
        for (int f = 0; f < 60; f++)
        {
            pad.Frame();
            world->Update(dt);
            racetest::AdvanceWorldClock(dt);
            run.Hashes.push_back(world->ComputeDebugHash() ^ world->ComputeHash());
        }
        EXPECT_EQ(static_cast<RealDriver *>(car->Driver)->Held, 1);
        EXPECT_LT(car->Body.speed, 0.5f) << "held at the line";
        TheRace->SetState(RACE_STAGE_RACING);
        const float lap = TheTrackPathManager.TrackLength;
        TrackPathCoordinate route(bVector2(start.x, start.y));
        for (int f = 0; f < 60 * 150 && run.Driven < DEMO_TRACK_LENGTH + 10.0f; f++)
        {
            const float next = NearestDistance(car->Body.position, along);
            run.Driven += next - along;
            along = next;
            const bVector2 centre = GetDemoTrackPoint(along, 0.0f);
            run.WorstLateral = bMax(run.WorstLateral, std::sqrt((centre.x - car->Body.position.x) * (centre.x - car->Body.position.x) +
                                                                (centre.y - car->Body.position.y) * (centre.y - car->Body.position.y)));
            run.TopSpeed = bMax(run.TopSpeed, car->Body.speed);
            Drive(pad, car, along);
            pad.Frame();
            world->Update(dt);
            const float routeBefore = route.Distance;
            route.Update(bVector2(car->Body.position.x, car->Body.position.y));
            if (route.Distance < routeBefore - 0.5f * lap) run.RouteWraps++;
            racetest::AdvanceWorldClock(dt);
            run.Hashes.push_back(world->ComputeDebugHash() ^ world->ComputeHash());
            run.Frames++;
            CheckRoute(car, &run);
        }
        car->Driver->DetachInput();
        world.reset();
        pad.Stop();
        return run;
    }
};

TEST_F(HumanLapTest, AScriptedPadDrivesALapTheSameWayTwice)
{
    const LapRun first = Run();
    EXPECT_GE(first.Driven, DEMO_TRACK_LENGTH) << "a whole lap in " << first.Frames << " frames";
    EXPECT_LT(first.WorstLateral, 6.0f) << "on the road all the way";
    EXPECT_GT(first.TopSpeed, 12.0f);
    EXPECT_EQ(first.RouteWraps, 2) << "along the race route: over the line from the grid, and again a lap later";
    EXPECT_GE(first.FewestRoadPoints, 10);
    EXPECT_GE(first.WorstCoverage, -1.0f) << "the road points reach max(2 x speed, 125 m) ahead";
    EXPECT_GT(first.TargetFrames, first.Frames / 2);
    EXPECT_LT(first.WorstTargetSpread, 0.01f) << "the target keeps one offset along the road";
    EXPECT_LT(first.WorstTargetOffset, 1.0f) << "the car's own offset";
    const LapRun second = Run();
    ASSERT_EQ(first.Hashes.size(), second.Hashes.size());
    for (size_t i = 0; i < first.Hashes.size(); i++)
        ASSERT_EQ(first.Hashes[i], second.Hashes[i]) << "frame " << i;
    EXPECT_NE(first.Hashes.front(), first.Hashes.back());
}

} // namespace
} // namespace aitest
