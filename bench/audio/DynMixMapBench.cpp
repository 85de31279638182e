// The mixer's frame over the demo race's map and sound states: one human
// racer, three computer racers, six traffic cars and the world states, every
// channel set updated once a frame (microseconds per frame).
#include "audio/mix/DynMixer.h"
#include "bench/audio/DemoRaceAudio.h"
#include "tools/DemoMixMaps.h"

#include <benchmark/benchmark.h>

static void BM_DynMixMapUpdate(benchmark::State &state)
{
    AudioManager *m = StartDemoRaceAudio(state);
    if (m == nullptr) return;
    DynMixer mixer;
    const std::vector<uint8_t> map = BuildDemoMixMap(0);
    if (!mixer.LoadMapImage(map.data(), (int)map.size(), kMixMapFiles[0]))
    {
        state.SkipWithError(mixer.Why);
        return;
    }
    int sets = 0, masters = 0;
    for (int t = 0; t < MIX_MAP_TYPES; t++)
        for (int j = 0; j < mixer.Map->InstanceCounts[t]; j++)
        {
            sets++;
            masters += mixer.Map->SetOf(t, j)->MasterCount;
        }
    for (auto _ : state)
    {
        mixer.Update(0.016f);
        benchmark::ClobberMemory();
    }
    state.counters["sets"] = sets;
    state.counters["masters"] = masters;
    mixer.Unload();
    StopDemoRaceAudio(m);
}
BENCHMARK(BM_DynMixMapUpdate)->Unit(benchmark::kMicrosecond);
