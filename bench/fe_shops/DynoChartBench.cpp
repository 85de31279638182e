// Speed of the dyno chart: the four curves (torque and power of the car and of the visit's first
// run) filled from the car's performance model, and their lines drawn.
#include "bench/customization/BenchDemoCars.h"
#include "base/StringHash.h"
#include "customization/shops/CustomizationContext.h"
#include "customization/tuning/DynoChart.h"
#include "customization/tuning/TuningContext.h"
#include "feng/widgets/FEGraph.h"
#include "performance/CarPerformance.h"
#include "performance/PerformancePackage.h"
#include "tools/DemoPerformanceData.h"

#include <benchmark/benchmark.h>

namespace
{

int64_t sLines;

void CountLine(float, float, float, float, uint32_t)
{
    sLines++;
}

void BM_DynoChartFourCurves(benchmark::State &state)
{
    LoadBenchDemoCars();
    PerformanceTables tables;
    FillDemoPerformanceTables(tables);
    RideInfo &ride = TheShopSession.ownedRide;
    ride.ApplyPresetRide(FEHashUpper("DEMO_PRESET_1"));
    ride.UpdatePerformance(true, 1, 1, 1);
    CarPerformance &car = ride.GetPerformance();
    TheTuningContext.ClearDynoRecords();
    RecordDynoRun(&car, false); // the first run: its curves join the car's
    DynoChartScreen screen;
    gFEGraphLineSink = CountLine;
    sLines = 0;
    for (auto _ : state)
    {
        ShowDynoChart(&screen, &car);
        DrawDynoChart(&screen);
        benchmark::DoNotOptimize(screen.Graph);
    }
    gFEGraphLineSink = nullptr;
    int sets = 0;
    for (int i = 0; screen.Graph != nullptr && i < screen.Graph->SetCount; i++)
        sets += screen.Graph->Sets[i].Count > 0 ? 1 : 0;
    if (sets != DYNO_CHART_SETS || sLines == 0)
        state.SkipWithError(screen.Graph == nullptr ? "the chart was not made" : "the chart did not draw its four curves");
    state.counters["lines_per_chart"] = state.iterations() > 0 ? (double)sLines / (double)state.iterations() : 0.0;
    delete screen.Graph;
    screen.Graph = nullptr;
    TheTuningContext.ClearDynoRecords();
}
BENCHMARK(BM_DynoChartFourCurves);

} // namespace
