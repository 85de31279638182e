// What the lap tests on the demo circuit share: the demo cars and the demo
// track loaded with the AI's pools and the race route selected, and a stock
// demo car put on the circuit's first grid place, facing along it.
#pragma once

#include "ai/AIPools.h"
#include "ai/controllers/CarControllers.h"
#include "ai/route/RoadSegmentQueries.h"
#include "world/roads/RoadNetwork.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "race/rules/Race.h"
#include "race/world/World.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TopologySectionTable.h"
#include "world/tests/WorldTestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace aitest
{

class DemoCircuitTest : public ::testing::Test
{
  protected:
    LoadedTrees Trees;

    // Whether the circuit's markers (start lines, grid places) are loaded with it.
    virtual bool WithMarkers() const { return false; }

    void SetUp() override
    {
        RegisterCarControllers();
        InstallAIWorldLinks();
        CreateAIPools();
        InstallCarPerformanceLinks();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        ASSERT_TRUE(Trees.Load(BuildDemoCarChunks()));
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(WithMarkers()))
            ASSERT_TRUE(Trees.Load(data));
        ASSERT_TRUE(TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false));
        new Race;
    }

    void TearDown() override
    {
        EXPECT_TRUE(Trees.UnloadAll());
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        DeleteAIPools();
        delete TheRace;
    }

    // A run from the default seed: a race in its countdown, in a new world.
    static std::unique_ptr<World> StartCountdown()
    {
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        delete TheRace;
        (new Race)->Stage = RACE_STAGE_COUNTDOWN;
        return std::unique_ptr<World>(new World);
    }

    // The stock ride of the first demo car.
    static void StockRide(RideInfo *ride)
    {
        ride->Init(0, 0, 0, 0);
        ride->SetStockParts(false);
    }

    // The car on the circuit's westernmost course segment, heading along it, at rest; its
    // distance along the circuit. Seen from there the far half of the circuit lies more than
    // 250 m away (the grid lies in the middle of the circuit's long side).
    static void PlaceAtWestEnd(Car *car, float *along)
    {
        Road *course = TheRoadNetwork.GetRoad(0);
        RoadSegment *west = course->GetSegment(0);
        for (int i = 0; i < course->GetSegmentCount(); i++)
            if (course->GetSegment(i)->X < west->X) west = course->GetSegment(i);
        car->PlaceOnRoad(course, west, 0.0f, false, 1, false, 0.0f, 0.0f);
        *along = FindDemoTrackDistance(bVector2(west->X, west->Y), DEMO_TRACK_LENGTH - 10.0f);
        car->RoadPosition.Distance = *along;
    }

    // The driver's car on the first grid place, facing along the circuit,
    // at rest on its wheels on its ride; its distance along the circuit.
    static Car *AddGridCar(World *world, DriverInfo *driver, int controllerKind, float *along)
    {
        const bVector3 start = GetDemoStartPositions()[0];
        *along = FindDemoTrackDistance(bVector2(start.x, start.y), DEMO_TRACK_LENGTH - 10.0f);
        const bVector2 direction = GetDemoTrackDirection(*along);
        const int heading = bATan(direction.x, direction.y);
        CarStartPosition grid = {start, (uint16_t)heading};
        Car *car = world->AddCar(&grid, driver, controllerKind, nullptr);
        if (car == nullptr) return nullptr;
        car->SetupFromRideInfo(driver->GetRide());
        world->RebuildCarArray();
        car->Place(bVector3(start.x, start.y, 0.6f), 0.0f, heading);
        return car;
    }
};

} // namespace aitest
