// The audio manager's paced frame with the demo race's sound states: one
// human racer, three computer racers, six traffic cars and the world states
// (collisions, drive-bys, planes, trains), each frame a paced one.
#include "audio/states/SoundStates.h"
#include "bench/audio/DemoRaceAudio.h"

#include <benchmark/benchmark.h>

static void BM_AudioManagerUpdate(benchmark::State &state)
{
    AudioManager *m = StartDemoRaceAudio(state);
    if (m == nullptr) return;
    int states = 0;
    for (SndStateManager *s : m->StateManagers)
        states += s != nullptr ? s->StateCount : 0;
    for (auto _ : state)
    {
        m->LastUpdateMs = m->ClockMs - 16.0f;  // every frame a paced one
        m->Update(0.016f);
    }
    state.counters["states"] = states;
    StopDemoRaceAudio(m);
}
BENCHMARK(BM_AudioManagerUpdate)->Unit(benchmark::kMicrosecond);
