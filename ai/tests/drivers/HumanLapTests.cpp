// A human's car on the demo circuit, under the player's controller and driver
// on the full physics of a demo car, driven by a scripted gamepad through the
// joystick event pump: it completes a lap, and a second run gives the same
// world hash every frame.
#include "ai/tests/ScriptedPad.h"

#include "ai/controllers/CarControllers.h"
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
};

class HumanLapTest : public ::testing::Test
{
  protected:
    LoadedTrees Trees;

    void SetUp() override
    {
        RegisterCarControllers();
        InstallCarPerformanceLinks();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        Load(BuildDemoCarChunks());
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(false))
            Load(data);
        ASSERT_TRUE(TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false));
        new Race;
    }

    void TearDown() override
    {
        EXPECT_TRUE(Trees.UnloadAll());
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        delete TheRace;
    }

    void Load(const std::vector<uint8_t> &tree)
    {
        ASSERT_TRUE(Trees.Load(tree));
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
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        delete TheRace;
        (new Race)->Stage = RACE_STAGE_COUNTDOWN;
        std::unique_ptr<World> world(new World);
        RideInfo ride;
        ride.Init(0, 0, 0, 0);
        ride.SetStockParts(false);
        DriverInfo driver(1, DRIVER_KIND_HUMAN, &ride, "HUMAN", 0, 0);
        const bVector3 start = GetDemoStartPositions()[0];
        const float startAlong = NearestDistance(start, DEMO_TRACK_LENGTH - 10.0f);
        const bVector2 direction = GetDemoTrackDirection(startAlong);
        const int heading = bATan(direction.x, direction.y);
        CarStartPosition grid = {start, (uint16_t)heading};
        Car *car = world->AddCar(&grid, &driver, CONTROLLER_KIND_REAL, nullptr);
        EXPECT_NE(car, nullptr);
        if (car == nullptr) return run;
        car->SetupFromRideInfo(driver.GetRide());
        world->RebuildCarArray();
        car->Place(bVector3(start.x, start.y, 0.6f), 0.0f, heading);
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
    const LapRun second = Run();
    ASSERT_EQ(first.Hashes.size(), second.Hashes.size());
    for (size_t i = 0; i < first.Hashes.size(); i++)
        ASSERT_EQ(first.Hashes[i], second.Hashes[i]) << "frame " << i;
    EXPECT_NE(first.Hashes.front(), first.Hashes.back());
}

} // namespace
} // namespace aitest
