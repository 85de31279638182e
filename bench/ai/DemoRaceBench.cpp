// The demo race's world step: the demo circuit and the demo cars loaded, six
// cars on its grid (a human's car and five computer racers, all on the full
// physics and driven by the AI's race-car controllers: the human's car as a
// human's car under AI control), the race started; after the countdown and
// the start the clock runs over 10 s of racing, 1000 steps of 1/100 s. The
// budget is 50 us a step (200 times real time on one core).
#include "bench/ai/DemoCircuitBench.h"
#include "race/rules/Race.h"
#include "runstate/FrameClock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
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
        LoadDemoCircuit(Trees);
        W.reset(new World);
        AddDemoGridCars(W.get(), &Drivers, kRacers);
        W->RebuildCarArray();
        Race *race = new Race;
        race->Start(RACE_STAGE_COUNTDOWN);
    }

    ~DemoRace()
    {
        delete TheRace;
        W.reset();
        UnloadDemoCircuit(Trees);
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
    state.SetLabel(std::to_string(race.W->CarCount) + " cars: " + std::to_string((int)racing) + " physics");
    state.counters["mean_speed_ms"] = speed / (double)race.W->CarCount;
    state.counters["game_s_per_cpu_s"] =
        benchmark::Counter((double)state.iterations() * kStep, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoRaceWorldStep)->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
