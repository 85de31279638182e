// The audio manager's paced frame with the demo race's sound states: one
// human racer, three computer racers, six traffic cars and the world states
// (collisions, drive-bys, planes, trains), each frame a paced one.
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/states/SoundStates.h"
#include "cars/ride/DriverInfo.h"
#include "platform/AudioDevice.h"
#include "race/rules/RaceParameters.h"

#include <benchmark/benchmark.h>

static void BM_AudioManagerUpdate(benchmark::State &state)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    InitAudioMemory();
    InitAudioData();
    AudioManager *m = TheAudioManager;
    if (m == nullptr || AudioEnabledSetting == 0)
    {
        state.SkipWithError("the sound driver did not start");
        return;
    }
    TheRaceParameters.SetDefaults();
    TheRaceParameters.ClearDrivers();
    const int kinds[10] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    for (int i = 0; i < 10; i++)
        TheRaceParameters.AddDriver(DriverInfo(i + 1, kinds[i], nullptr, "Bench", 0, 0));
    LoadInGameAudio(nullptr, 0);
    m->StartStates();
    int states = 0;
    for (SndStateManager *s : m->StateManagers)
        states += s != nullptr ? s->StateCount : 0;
    for (auto _ : state)
    {
        m->LastUpdateMs = m->ClockMs - 16.0f;  // every frame a paced one
        m->Update(0.016f);
    }
    state.counters["states"] = states;
    m->ReleaseRaceSounds();
    UnloadInGameAudio();
}
BENCHMARK(BM_AudioManagerUpdate)->Unit(benchmark::kMicrosecond);
