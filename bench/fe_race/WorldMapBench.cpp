// The in-game world map's per-frame placement (`WorldMap::Update`) over the demo package with 64
// career markers spread over the city and five opponents.
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/race/worldmap/WorldMap.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "tools/DemoHudData.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathRecords.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{

// Times the map's Update alone: the package, track record, career markers and opponents are in
// place before the loop, and one map serves every iteration. The setup goes through globals (the
// current track, the career save data and the race type), which are restored or cleared once the
// map has been destroyed.
void WorldMapUpdate(benchmark::State &state)
{
    const char *package = "UI_InGame_WorldMap.fng";
    InitFrontEndEngine();
    FEngTestFiles files;
    files.Add(DemoInGameWorldMapPackage(package));
    if (!FEngPushPackage(package, nullptr, 0, nullptr)) state.SkipWithError("no package");
    TrackInfo track{};
    track.MapY = 1000.0f;
    track.MapScale = 1000.0f;
    // The new record is a local, so the saved pointer must be back before this function returns.
    TrackInfo *saved = CurrentTrackInfo;
    CurrentTrackInfo = &track;
    TheCareerSaveData = CareerSaveData{};
    // Set after the assignment above, which would otherwise wipe the flags.
    std::memset(TheCareerSaveData.StageFlags, 1, sizeof(TheCareerSaveData.StageFlags));
    TheFEDatabase.GetRaceOptions().SetRaceType(FE_SUB_STATE_CAREER_RACE);
    // The markers in the global save data point into these arrays. Being static, they keep their
    // contents between calls, so the loop resets each entry before filling it.
    static CareerEventRecord events[CAREER_WORLD_MAP_MARKERS];
    static TrackPathZone zones[CAREER_WORLD_MAP_MARKERS];
    for (int i = 0; i < CAREER_WORLD_MAP_MARKERS; i++)
    {
        events[i] = CareerEventRecord{};
        events[i].RaceKind = (uint8_t)(i % 6);
        events[i].Key = 0x100u + (uint32_t)i;
        // A diagonal sawtooth: i = 9 gives x = 40 + 126 = 166 and y = 100 + 12 = 112, so its zone
        // spans 161 to 171 by 107 to 117.
        const float x = 40.0f + 14.0f * (float)(i % 64), y = 100.0f + 12.0f * (float)(i % 8);
        zones[i] = TrackPathZone{};
        zones[i].BoxMin[0] = x - 5.0f;
        zones[i].BoxMax[0] = x + 5.0f;
        zones[i].BoxMin[1] = y - 5.0f;
        zones[i].BoxMax[1] = y + 5.0f;
        TheCareerSaveData.Markers[i] = WorldMapMarker{&zones[i], &events[i], nullptr, nullptr, nullptr, 1};
    }
    {
        WorldMap map(package, nullptr);
        for (int i = 1; i <= 5; i++)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "AIRACERINDICATOR_%d", i);
            map.AddElement(WORLD_MAP_CATEGORY_OPPONENT, FEngFindObjectByName(package, name), 100.0f * (float)i,
                           500.0f, 0.3f * (float)i);
        }
        for (auto _ : state)
        {
            map.Update();
            benchmark::DoNotOptimize(map.Elements.GetHead());
        }
    }
    TheFEDatabase.GetRaceOptions().SetRaceType(0);
    TheCareerSaveData = CareerSaveData{};
    CurrentTrackInfo = saved;
    ShutdownFrontEndEngine();
}
BENCHMARK(WorldMapUpdate);

} // namespace
