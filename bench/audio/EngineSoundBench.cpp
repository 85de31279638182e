// One update of a player car's engine sound: the speed source, shifting,
// acceleration transition, engine refinement and layer blend controllers, and
// the engine object steering its two grain players' voices and the "CAR"
// instance, over a car on the flat test track running up and down its gears.
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/EngineTables.h"
#include "audio/engine/EngineObjects.h"
#include "audio/states/SoundStates.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "performance/TuningRecord.h"
#include "physics/tests/TestTuning.h"
#include "platform/AudioDevice.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/DemoEngineFiles.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The audio manager, a one-car world and a player sound state are set up by hand, and two demo
// engine files are put straight into the manager's slots instead of being loaded from disk. The
// timed loop does not simulate the car: it writes gear, engine speed and road speed into the body,
// then lets the sound state update and post-update from them. Teardown goes from the sound states
// to the engine files, the world and last the track.
static void BM_PlayerEngineSoundUpdate(benchmark::State &state)
{
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    InitAudioMemory();
    InitAudioData();
    if (TheAudioManager == nullptr || AudioEnabledSetting == 0)
    {
        state.SkipWithError("the sound driver did not start");
        return;
    }
    InitWorldEventPools();
    FlatTestTrack track;
    if (!track.Load()) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    std::unique_ptr<World> world(new World);
    DriverInfo driver(1, DRIVER_KIND_HUMAN, nullptr, "BENCH", 0, 0);
    CarStartPosition start = {bVector3(0.0f, 0.0f, 0.0f), 0};
    Car *car = world->AddCar(&start, &driver, CONTROLLER_KIND_NULL, nullptr);
    if (car == nullptr) std::abort();
    car->Tuning = car->Body.tuning = GetTestTuning();

    SndStateManager *players = TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR];
    ZJXCar *sound = static_cast<ZJXCar *>(players->CreateState(0));
    sound->EngineId = 22;
    sound->SetEngineSet(0);
    sound->AlternateBank = 1;
    sound->EngineExtra = GetEngineExtra(0);
    sound->AttachCar(car);
    sound->Setup((1u << 0) | (1u << 1) | (1u << 4));
    sound->Start();
    CARSFX_PlayerEngine *engine = static_cast<CARSFX_PlayerEngine *>(sound->FindObject(0));
    for (int layer = 0; layer < 2; layer++)
    {
        const std::vector<uint8_t> file = BuildDemoEngineFile(0, layer);
        // The reference makes the allocation land in the manager's own table, which is where the
        // loop at the end finds it to free it.
        void *&slot = TheAudioManager->EngineFiles[layer];
        slot = AudioPoolAlloc((int)file.size());
        std::memcpy(slot, file.data(), file.size());
        engine->Layers[layer].FileSize = (int)file.size();
        engine->Layers[layer].Loaded = 1;
    }
    // Both layers must be filled in and marked as loaded before this call, since the check below
    // expects the engine to be active right after it.
    ServiceEngineObjectTable();
    if (engine->Active == 0) state.SkipWithError("the engine layers did not start");

    const TuningRecord *t = car->Tuning;
    int frame = 0;
    for (auto _ : state)
    {
        // Up through the gears and back, a second a gear.
        const int step = (frame / 60) % 10;
        // Steps 0 to 4 give gears 2 to 6 and steps 5 to 9 come back from 6 to 2, so the top and
        // bottom gears last two seconds. At frame 430 the step is 7 and the gear 2 + (9 - 7) = 4.
        const int gear = 2 + (step < 5 ? step : 9 - step);
        const float f = (float)(frame % 60) / 60.0f;
        car->Body.gear = gear;
        // Within a gear the engine climbs from 30% to just under 90% of the span between idle and
        // maximum, then drops back at the next step.
        car->Body.rpm = t->Engine.IdleRpm + (0.3f + 0.6f * f) * (t->Engine.MaxRpm - t->Engine.IdleRpm);
        car->Body.speed = 5.0f + 3.0f * (float)gear;
        sound->Update(1.0f / 60.0f);
        sound->PostUpdate();
        frame++;
    }
    benchmark::DoNotOptimize(engine->ReportedSpeed);
    // The sound states go before the engine files, whose memory their grain players read.
    players->DestroyAll();
    for (void *&file : TheAudioManager->EngineFiles)
    {
        AudioPoolFree(file);
        file = nullptr;
    }
    // Reset by hand, because the pointer would otherwise release the world only at the end of the
    // function, after the track was unloaded.
    world.reset();
    track.Unload();
}
BENCHMARK(BM_PlayerEngineSoundUpdate)->Unit(benchmark::kMicrosecond);
