// Building the statistics page ("UI_PostRaceStats.fng", the demo package) of a 20-lap race of six
// racers: the racer's line, its first page of lap rows and its statistic rows, then the second page.
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngTestData.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoFrontEndData.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// Times the building of the statistics page from results written by hand. The package is pushed
// and the results are filled once, outside the timed loop; each iteration then constructs a
// screen, turns it to its second page, fills it and destroys it. The package is popped and the
// engine shut down only after the last screen is gone.
void PostRaceStatsPage(benchmark::State &state)
{
    InitFrontEndEngine();
    FEngTestFiles files;
    ChunkWriter w;
    AddDemoFrontEndPackage(w, POSTRACE_STATS_PACKAGE);
    files.Register(w);
    if (!FEngPushPackage(POSTRACE_STATS_PACKAGE, nullptr, 1, nullptr)) state.SkipWithError("no package");
    TheRaceParameters.SetDefaults();
    TheRaceParameters.LapCount = 20;
    PostRaceConditions conditions{};
    conditions.GameMode = FE_MODE_QUICK_RACE;
    cPostRaceScreenManager manager(nullptr, conditions);
    manager.ResultCount = POSTRACE_MAX_RESULTS;
    for (int i = 0; i < POSTRACE_MAX_RESULTS; i++)
    {
        RacerInfo &r = manager.Results[i];
        r.Place = i + 1;
        r.Status = RACING_CAR_NORMAL_COMPLETION;
        r.LapsCompleted = 20;
        // Laps count from 1, so entry 0 is not written. The offsets make every time different: i =
        // 1 on lap 20 gets 200000 + 400 + 740 = 201140.
        for (int lap = 1; lap <= 20; lap++) r.LapTime[lap] = 4000 * 50 + 400 * i + 37 * lap;
        // The step of 8000 is 400 a lap over 20 laps, so finish times rise with Place.
        r.FinishTime = 20 * 4000 * 50 + 8000 * i;
        r.BestLapTime = 4000 * 50;
        r.Stats.TopSpeed = 60.0f + (float)i;
        r.Stats.AverageSpeed = 40.0f + (float)i;
        std::snprintf(manager.Names[i], sizeof(manager.Names[i]), "RACER %d", i + 1);
    }
    FEScreenCreateData data{POSTRACE_STATS_PACKAGE, nullptr, 0, 0, nullptr};
    for (auto _ : state)
    {
        PostRaceStatsScreen screen(&data);
        screen.Page = 1;
        screen.Fill();
        benchmark::DoNotOptimize(screen.Racer);
    }
    FEngPopPackage(POSTRACE_STATS_PACKAGE);
    ShutdownFrontEndEngine();
}
BENCHMARK(PostRaceStatsPage);

} // namespace
