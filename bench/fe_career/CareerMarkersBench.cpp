// The career's marker rebuild after a change of state: a track of 80 open shops (64 markers fill
// up) and 256 cash pickups at bank zones; and the per-frame career update in free roam with an
// engaged task counting down and the notifier's schedule in use.
#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "runstate/GameFlowLinks.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerProgressData.h"
#include "tools/ZoneTrackRun.h"
#include "world/paths/TrackPathRecords.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Builds a career database and a zone track in memory and times the career save data working on
// them. MarkerWorld sets up both and takes them down again, so each benchmark keeps one alive for
// its whole loop. A shop or pickup is tied to its zone by a shared key, the hash of its name. This
// helper makes such a zone, a square with sides of 8 whose corner is at x, y. The save data,
// coordinator and notifier are globals, so the benchmarks run one after the other on shared state.
static PathZoneDesc Square(int type, uint32_t key, float x, float y)
{
    PathZoneDesc z;
    z.Type = type;
    z.Key = key;
    z.Polygon = {bVector2(x, y), bVector2(x + 8, y), bVector2(x + 8, y + 8), bVector2(x, y + 8)};
    return z;
}

struct MarkerWorld
{
    // Load and Unload are both given a pointer into these bytes, so the vector must not be resized
    // while the database is loaded.
    std::vector<uint8_t> Database;
    // Comes from LoadZoneTrack and is given back to UnloadZoneTrack in the destructor.
    uint8_t *Track = nullptr;

    // Records and zones are collected first, since the track and the database bytes are each
    // produced in one go from the finished lists.
    MarkerWorld()
    {
        CareerProgressData data;
        std::vector<PathZoneDesc> zones;
        char name[32];
        for (int i = 0; i < 80; i++)
        {
            snprintf(name, sizeof(name), "BENCH_SHOP_%d", i);
            data.AddShop(name, 0).ZoneKey = bStringHash(name);
            // Squares 8 wide stand 10 apart, so neighbours never touch: shop 0 covers x from 0 to
            // 8 and shop 1 from 10 to 18.
            zones.push_back(Square(ZONE_SHOP_TRIGGER, bStringHash(name), 10.0f * i, 0));
        }
        CareerTaskRecord &task = data.AddTask("BENCH_TASK", 0, 0, 0);
        task.ShowcaseKey = bStringHash("BENCH_SHOP_0");
        task.TimeLimit = 1000000;
        for (int i = 0; i < 256; i++)
        {
            snprintf(name, sizeof(name), "BENCH_BANK_%d", i);
            CashPickupRecord pickup = {};
            pickup.Cash = 100;
            // The 256 pickups use up the whole range of a byte; one more would wrap round to index
            // 0.
            pickup.FlagIndex = (uint8_t)i;
            pickup.ZoneKey = bStringHash(name);
            data.Pickups.push_back(pickup);
            // Four rows of 64, starting at y = 20 to stay clear of the shops at 0 to 8. Pickup 255
            // stands at 630, 50.
            zones.push_back(Square(ZONE_BANK_TRIGGER, pickup.ZoneKey, 10.0f * (i % 64), 20.0f + 10.0f * (i / 64)));
        }
        Track = LoadZoneTrack(zones, 1000.0f);
        Database = data.Write();
        PassFirstCareerDatabase();
        CareerDatabase::Load((bChunk *)Database.data());
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
    }
    ~MarkerWorld()
    {
        // Runs while the Database member still exists, as members are destroyed only after this
        // body.
        CareerDatabase::Unload((bChunk *)Database.data());
        UnloadZoneTrack(Track);
        TheCareerSaveData = CareerSaveData();
    }
};

static void BM_RebuildMarkers(benchmark::State &state)
{
    MarkerWorld world;
    for (auto _ : state)
    {
        TheCareerSaveData.RebuildMarkers();
        benchmark::DoNotOptimize(TheCareerSaveData.Markers[63].Zone);
    }
    // Looks at the last marker and the last pickup zone, so that a rebuild which found too little
    // is not reported as a fast one.
    if (TheCareerSaveData.Markers[63].Zone == nullptr || TheCareerSaveData.PickupZones[255] == nullptr)
        state.SkipWithError("the markers or the pickups did not fill");
}
BENCHMARK(BM_RebuildMarkers);

static void BM_CareerUpdate(benchmark::State &state)
{
    MarkerWorld world;
    int count = 0;
    const CareerTaskRecord *tasks = (const CareerTaskRecord *)CareerDatabase::GetTable(BCHUNK_CAREER_TASKS, &count);
    TheCareerSaveData.Engage.EngageTask(tasks);
    TheCareerSaveData.IntroState = CAREER_INTRO_DONE;
    gGameFlowLinks.GetState = [] { return (int)GAME_FLOW_STATE_RACING; };
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    // A local object behind a global pointer, which must therefore be cleared before this function
    // returns.
    RaceCoordinator coordinator;
    coordinator.State = RCSTATE_RACE_IN_PROGRESS;
    TheRaceCoordinator = &coordinator;
    for (int i = 0; i < CAREER_NOTIFY_SLOTS; i++)
        TheCareerNotifier.AddToFreeSlot(0x7FFFFFF0, 5, i);
    for (auto _ : state)
    {
        TheCareerSaveData.Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(TheCareerSaveData.Engage.TimeLeft);
    }
    TheRaceCoordinator = nullptr;
    ResetGameFlowLinks();
    // Replaces the notifier filled above, so that its entries do not reach a later benchmark.
    TheCareerNotifier = CareerNotifier();
}
BENCHMARK(BM_CareerUpdate);
