// The demo race's sound states for the audio benchmarks: the audio manager
// over a headless sound device and one human racer, three computer racers and
// six traffic cars loaded into the race's audio, the states started.
#pragma once

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "cars/ride/DriverInfo.h"
#include "platform/AudioDevice.h"
#include "race/rules/RaceParameters.h"

#include <benchmark/benchmark.h>

// The manager with the race loaded, or null (the benchmark skipped) when the driver did not start.
inline AudioManager *StartDemoRaceAudio(benchmark::State &state)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    InitAudioMemory();
    InitAudioData();
    AudioManager *m = TheAudioManager;
    if (m == nullptr || AudioEnabledSetting == 0)
    {
        state.SkipWithError("the sound driver did not start");
        return nullptr;
    }
    TheRaceParameters.SetDefaults();
    TheRaceParameters.ClearDrivers();
    const int kinds[10] = {1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    for (int i = 0; i < 10; i++)
        TheRaceParameters.AddDriver(DriverInfo(i + 1, kinds[i], nullptr, "Bench", 0, 0));
    LoadInGameAudio(nullptr, 0);
    m->StartStates();
    return m;
}

inline void StopDemoRaceAudio(AudioManager *m)
{
    m->ReleaseRaceSounds();
    UnloadInGameAudio();
}
