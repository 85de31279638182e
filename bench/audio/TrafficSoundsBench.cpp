// The traffic manager with 16 traffic cars around the player's car: each
// frame the cars move (some drive out of hearing and back), the six traffic
// states follow the nearest ones and their engines, horns, wooshes, stereos
// and landing sounds update.
#include "ai/controllers/CarControllers.h"
#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/cars/CarSoundStates.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "physics/tests/TestTuning.h"
#include "platform/AudioDevice.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// One player car and sixteen traffic cars are placed on the flat track, with a player sound state
// bound to the first and six traffic states competing for the others. The physics is not stepped:
// the timed loop writes positions, velocities and speeds into the car bodies and then runs the
// traffic manager's update and post-update. The player's car keeps its place and a constant
// velocity. The states refer to the cars and the cars to the drivers, which sets the order of the
// teardown.
const int kTrafficCars = 16;

void TrafficManager16(benchmark::State &state)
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
    RegisterCarControllers();
    InitWorldEventPools();
    FlatTestTrack track;
    if (!track.Load()) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    std::unique_ptr<World> world(new World);
    std::vector<std::unique_ptr<DriverInfo>> drivers;
    std::vector<Car *> cars;
    for (int i = 0; i <= kTrafficCars; i++)
    {
        const int kind = i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_TRAFFIC;
        drivers.emplace_back(new DriverInfo(i + 1, kind, nullptr, "BENCH", 0, 0));
        // The player starts at x = 0 and the traffic at 8, 16 and so on up to 128, with odd cars
        // at y = -3 and even ones at y = 3.
        CarStartPosition start = {bVector3(i == 0 ? 0.0f : 8.0f * (float)i, i % 2 == 0 ? 3.0f : -3.0f, 0.0f), 0};
        Car *car = world->AddCar(&start, drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
        if (car == nullptr) std::abort();
        car->Tuning = car->Body.tuning = GetTestTuning();
        cars.push_back(car);
    }
    SndStateManager *players = m->StateManagers[SND_KIND_PLAYER_CAR];
    SndStateManager *traffic = m->StateManagers[SND_KIND_TRAFFIC];
    ZJXCar *own = static_cast<ZJXCar *>(players->CreateState(0));
    if (own == nullptr) std::abort();
    own->AttachDriver(cars[0]->Info);
    own->AttachCar(cars[0]);
    for (int i = 0; i < 6; i++)
    {
        CSTATE_Base *s = traffic->CreateState(0);
        if (s == nullptr) std::abort();
        s->Setup(31);
    }
    traffic->Start();
    // Index 0 is the player's car and is left out. Sixteen cars are offered to six states, so they
    // cannot all have one at once.
    for (int i = 1; i <= kTrafficCars; i++)
        traffic->AttachCar(cars[(size_t)i]);
    cars[0]->Body.velocity = bVector3(25.0f, 0.0f, 0.0f);
    cars[0]->Body.speed = 25.0f;

    float t = 0.0f;
    int attached = 0;
    for (auto _ : state)
    {
        t += 1.0f / 60.0f;
        for (int i = 1; i <= kTrafficCars; i++)
        {
            // Each car swings along the road between near the player and beyond hearing.
            Car *car = cars[(size_t)i];
            // Half a radian a second makes a full swing about 12.6 seconds, and the offset of one
            // radian per car keeps the cars from moving together.
            const float phase = t * 0.5f + (float)i;
            // Car 1 swings between -56 and 64, car 16 between 4 and 124.
            car->Body.position.x = 60.0f * std::sin(phase) + 4.0f * (float)i;
            // This is the derivative of the position above, 60 * 0.5 = 30 times the cosine, so
            // velocity and movement agree.
            car->Body.velocity = bVector3(30.0f * std::cos(phase), 0.0f, 0.0f);
            // The velocity is negative on the way back, while the speed stays a magnitude.
            car->Body.speed = std::fabs(car->Body.velocity.x);
        }
        traffic->Update(1.0f / 60.0f);
        traffic->PostUpdate();
    }
    for (CSTATE_Base *s = traffic->States; s != nullptr; s = s->NextState)
        attached += static_cast<ZJXTrafficCar *>(s)->Attached;
    state.counters["traffic cars"] = kTrafficCars;
    state.counters["heard at the end"] = attached;
    // The sound states go first, while the cars they are attached to still exist.
    traffic->DestroyAll();
    players->DestroyAll();
    // The drivers are declared after the world and would be destroyed before it, so the world is
    // released by hand while they and the track are still there.
    world.reset();
    track.Unload();
}
BENCHMARK(TrafficManager16)->Unit(benchmark::kMicrosecond);

} // namespace


