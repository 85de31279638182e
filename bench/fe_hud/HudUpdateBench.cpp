// One frame of the one-player HUD ("HUD_SingleRace.fng") with every element on: gauges, position,
// laps and split times, leader board, warnings, countdowns and the getaway meter, over a race of
// three cars on the flat test track.
#include "ai/controllers/CarControllers.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "fe/hud/owner/FEngHUD.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngTestData.h"
#include "physics/tests/TestTuning.h"
#include "race/coordinator/Player.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/World.h"
#include "tools/DemoHudData.h"
#include "tools/FlatTestTrack.h"
#include "world/events/WorldEventPools.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

void HudUpdate(benchmark::State &state)
{
    RegisterCarControllers();
    InitWorldEventPools();
    FlatTestTrack track;
    if (!track.Load()) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    gWorldTime.TimeStep = 1.0f / 60.0f;
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = RACE_MODE_RACE;
    TheRaceParameters.NumPlayers = 1;
    InitFrontEndEngine();
    FEngTestFiles files;
    files.Add(DemoHudPackage("HUD_SingleRace.fng"));
    std::unique_ptr<World> world(new World);
    std::vector<std::unique_ptr<DriverInfo>> drivers;
    Car *cars[3] = {};
    for (int i = 0; i < 3; i++)
    {
        drivers.emplace_back(new DriverInfo(i + 1, i == 0 ? DRIVER_KIND_HUMAN : DRIVER_KIND_RACER, nullptr, "BENCH", 0, 0));
        CarStartPosition start = {bVector3(20.0f * (float)i, 0.0f, 0.0f), 0};
        cars[i] = world->AddCar(&start, drivers.back().get(), CONTROLLER_KIND_NULL, nullptr);
        if (cars[i] == nullptr) std::abort();
        cars[i]->Tuning = cars[i]->Body.tuning = GetTestTuning();
    }
    world->RebuildCarArray();
    Race *race = new Race;
    race->Start(RACE_STAGE_NONE);
    race->Stage = RACE_STAGE_RACING;
    Player *player = new Player(0, 0);
    player->AttachCar(cars[0]);
    {
        FEngHUD hud("HUD_SingleRace.fng", 0);
        hud.SetFeatures(player, 0xFFFFFFFFu, 0xFFFFFFFFu);
        cars[0]->Body.rpm = 3000.0f;
        for (auto _ : state)
        {
            cars[0]->Body.rpm = cars[0]->Body.rpm > 7000.0f ? 3000.0f : cars[0]->Body.rpm + 37.0f;
            gWorldTime.Ticks4000 += 67;
            hud.Update(player, cars[0]);
        }
    }
    delete player;
    delete race;
    world.reset();
    files.Clear();
    ShutdownFrontEndEngine();
    track.Unload();
}
BENCHMARK(HudUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
