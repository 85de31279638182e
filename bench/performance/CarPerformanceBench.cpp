// Speed of the performance model on the demo data: a full computation with the launch
// simulation for each demo car, and matching a stored part set to a score.
#include "performance/CarDataChunk.h"
#include "performance/CarPerformance.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoPerformanceData.h"

#include <benchmark/benchmark.h>

// The demo tables behind the model's links, and the demo car data chunk loaded, for the run.
static void UseDemoPerformanceData()
{
    static PerformanceTables *tables = nullptr;
    static std::vector<uint8_t> chunk;
    if (tables != nullptr)
        return;
    tables = new PerformanceTables;
    FillDemoPerformanceTables(*tables);
    ChunkWriter w;
    WriteCarPerformanceDataChunk(w, BuildDemoCarPerformanceData());
    chunk = w.Bytes().Bytes();
    LoadCarPerformanceDataChunk((bChunk *)chunk.data());
}

// Compute with the launch simulation, all packages of level state.range(1) installed.
static void BM_ComputeWithLaunch(benchmark::State &state)
{
    UseDemoPerformanceData();
    CarPerformance car;
    car.SetCarType((int)state.range(0));
    car.GetUpgrades().InstallPackage((int)state.range(1), -1);
    for (auto _ : state)
    {
        car.Compute(PERFORMANCE_MODE_NONE, true, true);
        benchmark::DoNotOptimize(car.GetTimeTo60());
    }
}
BENCHMARK(BM_ComputeWithLaunch)->ArgsProduct({{0, 1, 2}, {0, 3}});

// MatchScore walking the seven stored part sets and recomputing for the one it installs.
static void BM_MatchScore(benchmark::State &state)
{
    UseDemoPerformanceData();
    CarPerformance car;
    car.SetCarType(0);
    float target = 0.0f;
    for (auto _ : state)
    {
        car.MatchScore(target, true, -1.0f);
        target = target >= 10.0f ? 0.0f : target + 1.0f;
        benchmark::DoNotOptimize(car.GetScore());
    }
}
BENCHMARK(BM_MatchScore);

// The class of a computed car, as list and HUD code ask for it many times a frame.
static void BM_GetClassCached(benchmark::State &state)
{
    UseDemoPerformanceData();
    CarPerformance car;
    car.SetCarType(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(car.GetClass());
}
BENCHMARK(BM_GetClassCached);
