// One rain update of 400 particles in full rain, the box turning with the car and drifting with
// the race camera.
#include "carrender/environment/Precipitation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void BM_PrecipitationUpdate(benchmark::State &state)
{
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Init(PRECIPITATION_RAIN);
    PrecipitationFrame f{};
    f.TimeStep = 1.0f / 60.0f;
    bIdentity(&f.CarRotation);
    f.CameraDirection = bVector3(1.0f, 0.0f, 0.0f);
    f.CameraVelocity = bVector3(-30.0f, 2.0f, 0.0f);
    f.RaceCamera = true;
    f.RainAmount = 1.0f;
    float heading = 0.0f;
    for (auto _ : state)
    {
        heading += 0.01f;
        f.CarForward = bVector3(std::cos(heading), std::sin(heading), 0.0f);
        f.CarPosition = f.CarPosition + f.CarForward * 0.5f;
        benchmark::DoNotOptimize(p.Step(f));
    }
    state.counters["raining"] = (double)p.Counts[PRECIPITATION_RAIN];
    if (p.Counts[PRECIPITATION_RAIN] == 0) state.SkipWithError("no rain");
}
BENCHMARK(BM_PrecipitationUpdate);
} // namespace
