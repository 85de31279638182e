// A benchmark with one case that measures and one that stops with an error:
// run with each alone, the first must exit 0 and the second 1 (bench/CMakeLists.txt).

#include <benchmark/benchmark.h>

namespace
{

void BM_Measures(benchmark::State &state)
{
    int sum = 0;
    for (auto _ : state) benchmark::DoNotOptimize(sum += 1);
}
BENCHMARK(BM_Measures)->Iterations(10);

void BM_StopsWithAnError(benchmark::State &state)
{
    state.SkipWithError("the data could not be written");
    for (auto _ : state) {}
}
BENCHMARK(BM_StopsWithAnError)->Iterations(10);

} // namespace
