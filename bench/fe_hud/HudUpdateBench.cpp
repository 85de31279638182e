// One frame of the one-player HUD ("HUD_SingleRace.fng") with every element on: gauges, position,
// laps and split times, leader board, warnings, countdowns and the getaway meter, over a race of
// three cars on the flat test track; the same HUD in free roam with its own elements as well (the
// region, the cash, the showcase reward, the unread messages); and the minimap's draw with every
// icon of the package asked for (136, of which the pool holds 102).
#include "ai/controllers/CarControllers.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "cars/ride/DriverInfo.h"
#include "control/CarController.h"
#include "fe/hud/freeroam/FreeRoamIndicators.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/owner/FEngHUD.h"
#include "race/RaceLinks.h"
#include "world/TrackInfo.h"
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

enum HudBenchKind
{
    BENCH_RACE_HUD,
    BENCH_FREE_ROAM_HUD,
    BENCH_MINIMAP_DRAW,
};

void RunHudBench(benchmark::State &state, HudBenchKind kind)
{
    RegisterCarControllers();
    InitWorldEventPools();
    CreateMinimapPools();
    FlatTestTrack track;
    if (!track.Load()) std::abort();
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    gWorldTime.Reset();
    gWorldTime.TimeStep = 1.0f / 60.0f;
    TheRaceParameters.SetDefaults();
    TheRaceParameters.GameMode = kind == BENCH_RACE_HUD ? RACE_MODE_RACE : 0;
    TheRaceParameters.NumPlayers = 1;
    TheRaceParameters.EventId = 1201;
    if (kind != BENCH_RACE_HUD) gRaceFrontEndLinks.IsFreeRoamFlow = [] { return true; };
    // A track record placing the map, so that the minimap draws its window and icons.
    TrackInfo info{};
    info.TrackNumber = 1201;
    info.MapX = -500.0f;
    info.MapY = 500.0f;
    info.MapScale = 1000.0f;
    info.MapZoomReference = 0.6f;
    TrackInfoTable = &info;
    TrackInfoCount = 1;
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
        // World-map markers of every kind around the car, more than the icons can show.
        std::vector<MinimapMarker> markers(136);
        for (size_t i = 0; i < markers.size(); i++)
        {
            const float x = -100.0f + 13.0f * (float)(i % 16), y = -60.0f + 15.0f * (float)(i / 16);
            markers[i] = {(int)(i % 16), x - 2.0f, y + 2.0f, x + 2.0f, y - 2.0f, (int)(i % 3), 0};
        }
        if (kind != BENCH_RACE_HUD)
            for (const MinimapMarker &m : markers) MinimapAddMarker(&m);
        hud.Update(player, cars[0]);
        for (auto _ : state)
        {
            cars[0]->Body.rpm = cars[0]->Body.rpm > 7000.0f ? 3000.0f : cars[0]->Body.rpm + 37.0f;
            gWorldTime.Ticks4000 += 67;
            if (kind == BENCH_MINIMAP_DRAW)
            {
                if (gMinimap != nullptr) gMinimap->Draw();
                continue;
            }
            if (kind == BENCH_FREE_ROAM_HUD && (gWorldTime.Ticks4000 & 0xFFF) < 67)
            {
                HUDSetPickedUpCash(&hud, 250);
                HUDShowShowcaseReward(&hud, 1, 1000, 500);
            }
            hud.Update(player, cars[0]);
        }
    }
    delete player;
    delete race;
    world.reset();
    files.Clear();
    ShutdownFrontEndEngine();
    TrackInfoTable = nullptr;
    TrackInfoCount = 0;
    ResetRaceLinks();
    track.Unload();
}

void HudUpdate(benchmark::State &state) { RunHudBench(state, BENCH_RACE_HUD); }
void FreeRoamHudUpdate(benchmark::State &state) { RunHudBench(state, BENCH_FREE_ROAM_HUD); }
void MinimapDraw(benchmark::State &state) { RunHudBench(state, BENCH_MINIMAP_DRAW); }

BENCHMARK(HudUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeRoamHudUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(MinimapDraw)->Unit(benchmark::kMicrosecond);

} // namespace
