// The demo race's world step: the demo circuit and the demo cars loaded, six
// cars on its grid (a human's car and five computer racers, all on the full
// physics and driven by the AI's race-car controllers: the human's car as a
// human's car under AI control), the race started; after the countdown and
// the start the clock runs over 10 s of racing, 1000 steps of 1/100 s. The
// budget is 50 us a step (200 times real time on one core).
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
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "runstate/FrameClock.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TopologySectionTable.h"
#include "world/tests/WorldTestData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

const float kStep = 1.0f / 100.0f;
const int kRacers = 6;
const int kStepsBeforeGo = 300;
const int kMeasuredSteps = 1000;

struct DemoRace
{
    LoadedTrees Trees;
    std::vector<std::unique_ptr<DriverInfo>> Drivers;
    std::unique_ptr<World> W;

    DemoRace()
    {
        RegisterCarControllers();
        InstallAIWorldLinks();
        InstallAIRaceLinks();
        CreateAIPools();
        InstallCarPerformanceLinks();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        if (!Trees.Load(BuildDemoCarChunks())) std::abort();
        for (const std::vector<uint8_t> &data : BuildDemoTrackLoadSet(true))
            if (!Trees.Load(data)) std::abort();
        if (!TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false)) std::abort();
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        gWorldTime.Reset();
        TheRaceParameters.SetDefaults();
        TheRaceParameters.GameMode = RACE_MODE_RACE;
        TheRaceParameters.LapCount = 2;
        W.reset(new World);
        const std::vector<bVector3> grid = GetDemoStartPositions();
        for (int i = 0; i < kRacers && i < (int)grid.size(); i++)
        {
            RideInfo ride;
            ride.Init(i % 3, 1, 0, 0);
            ride.SetStockParts(false);
            Drivers.emplace_back(new DriverInfo(i + 1, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, &ride, "BENCH",
                                                i == 0 ? 5 : 2 * i - 1, 0));
            const float along = FindDemoTrackDistance(bVector2(grid[i].x, grid[i].y), DEMO_TRACK_LENGTH - 10.0f);
            const bVector2 d = GetDemoTrackDirection(along);
            CarStartPosition start = {grid[i], (uint16_t)bATan(d.x, d.y)};
            Car *car = W->AddCar(&start, Drivers.back().get(), CONTROLLER_KIND_RACE_CAR, nullptr);
            if (car == nullptr) std::abort();
            car->SetupFromRideInfo(Drivers.back()->GetRide());
            car->SetMover(MOVER_KIND_PHYSICS);
        }
        W->RebuildCarArray();
        Race *race = new Race;
        race->Start(RACE_STAGE_COUNTDOWN);
    }

    ~DemoRace()
    {
        delete TheRace;
        W.reset();
        Trees.UnloadAll();
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        DeleteAIPools();
        TheRaceParameters.SetDefaults();
    }

    void Step()
    {
        W->Update(kStep);
        gWorldTime.TimeStep = kStep;
        UpdateWorldTicks(TheFrameClock, gWorldTime);
    }
};

void BM_DemoRaceWorldStep(benchmark::State &state)
{
    DemoRace race;
    for (int i = 0; i < kStepsBeforeGo; i++)
    {
        if (i == kStepsBeforeGo - 100) TheRace->SetState(RACE_STAGE_RACING);
        race.Step();
    }
    for (auto _ : state)
        race.Step();
    state.SetItemsProcessed(state.iterations());
    double racing = 0.0, speed = 0.0;
    for (int i = 0; i < race.W->CarCount; i++)
    {
        racing += race.W->Cars[i]->MoverKind == MOVER_KIND_PHYSICS ? 1.0 : 0.0;
        speed += race.W->Cars[i]->Body.speed;
    }
    state.counters["physics_cars"] = racing;
    state.counters["mean_speed_ms"] = speed / (double)race.W->CarCount;
    state.counters["game_s_per_cpu_s"] =
        benchmark::Counter((double)state.iterations() * kStep, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoRaceWorldStep)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
