// What the demo-circuit benchmarks share: the demo cars and circuit loaded with the AI's links
// and pools and the race route selected, from the default seed; the grid cars (the human's car
// and computer racers, all on the full physics and the AI's race-car controllers); the unload.
#pragma once

#include "ai/AIPools.h"
#include "ai/AIRaceLinks.h"
#include "ai/controllers/CarControllers.h"
#include "ai/route/RoadSegmentQueries.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/bRandom.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "control/CarController.h"
#include "control/CarMover.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TopologySectionTable.h"
#include "world/tests/WorldTestData.h"

#include <cstdlib>
#include <memory>
#include <vector>

inline void LoadDemoCircuit(LoadedTrees &trees)
{
    RegisterCarControllers();
    InstallAIWorldLinks();
    InstallAIRaceLinks();
    CreateAIPools();
    InstallCarPerformanceLinks();
    InitWorldEventPools();
    InitTrackPolygonTable(false);
    if (!trees.Load(BuildDemoCarChunks())) std::abort();
    for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(true))
        if (!trees.Load(data)) std::abort();
    if (!TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false)) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRaceParameters.LapCount = 2;
}

inline void UnloadDemoCircuit(LoadedTrees &trees)
{
    trees.UnloadAll();
    FreeTrackPolygonTable();
    ClearWorldEvents();
    ResetCarPartDatabase();
    DeleteAIPools();
    TheRaceParameters.SetDefaults();
}

// The human's car and racers - 1 computer racers on the grid places in order.
inline void AddDemoGridCars(World *w, std::vector<std::unique_ptr<DriverInfo>> *drivers, int racers)
{
    const std::vector<bVector3> grid = GetDemoStartPositions();
    for (int i = 0; i < racers && i < (int)grid.size(); i++)
    {
        RideInfo ride;
        ride.Init(i % 3, 1, 0, 0);
        ride.SetStockParts(false);
        drivers->emplace_back(new DriverInfo(i + 1, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, &ride, "BENCH",
                                             i == 0 ? 5 : 2 * i - 1, 0));
        const float along = FindDemoTrackDistance(bVector2(grid[i].x, grid[i].y), DEMO_TRACK_LENGTH - 10.0f);
        const bVector2 d = GetDemoTrackDirection(along);
        CarStartPosition start = {grid[i], (uint16_t)bATan(d.x, d.y)};
        Car *car = w->AddCar(&start, drivers->back().get(), CONTROLLER_KIND_RACE_CAR, nullptr);
        if (car == nullptr) std::abort();
        car->SetupFromRideInfo(drivers->back()->GetRide());
        car->SetMover(MOVER_KIND_PHYSICS);
    }
}
