// Speed of the track world's per-frame queries on the demo circuit: ground height
// (from the ground cache and from the grid), segment tests against the walls, and
// a track-path coordinate following a car along the route.
#include "base/MemoryPool.h"
#include "base/files/ChunkLoader.h"
#include "tools/DemoTrack.h"
#include "world/tests/WorldTestData.h"
#include "world/roads/RoadNetwork.h"
#include "world/events/SectionTriggers.h"
#include "world/sections/TrackSectionChunks.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"
#include "world/surfaces/WorldCollider.h"

#include <benchmark/benchmark.h>

#include <cstring>

// Loads a chunk tree into pool memory for the whole run.
static void LoadForRun(const std::vector<uint8_t> &tree)
{
    // Through the program's loader table (the demo track holds chunks of more
    // than the world's), kept loaded until the process ends.
    static LoadedTrees *sTrees = new LoadedTrees;
    if (!sTrees->Load(tree))
        std::abort();
}

// The demo track's region bundle, paths and sections, and its route, once.
static void LoadDemoTrack()
{
    static bool loaded = false;
    if (loaded)
        return;
    InitTrackPolygonTable(false);
    const std::string region = DemoTrackRegion;
    for (const DemoFile &f : BuildDemoTrackFiles())
        if (f.Name == "TRACKS\\" + region + ".BUN" || f.Name == "Tracks\\Routes" + region + "\\Paths1201.bin")
            LoadForRun(f.Data);
    for (const auto &section : BuildDemoSectionTrees())
        LoadForRun(section.second);
    if (!TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false))
        std::abort();
    loaded = true;
}

static void BM_GetWorldHeightCached(benchmark::State &state)
{
    LoadDemoTrack();
    WorldCollider c;
    const bVector2 p = GetDemoTrackPoint(500.0f, 1.0f);
    int surface, found;
    bVector3 normal;
    for (auto _ : state)
    {
        const float h = c.GetWorldHeight(bVector3(p.x, p.y, 0.5f), &surface, &normal, &found);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_GetWorldHeightCached);

// Every query lands on another polygon of the lap, so the 4-entry cache never holds it.
static void BM_GetWorldHeightUncached(benchmark::State &state)
{
    LoadDemoTrack();
    WorldCollider c;
    bVector3 points[100];
    for (int i = 0; i < 100; i++)
    {
        const bVector2 p = GetDemoTrackPoint(10.0f * i + 5.0f, 1.0f);
        points[i] = bVector3(p.x, p.y, 0.5f);
    }
    int surface, found, i = 0;
    bVector3 normal;
    for (auto _ : state)
    {
        const float h = c.GetWorldHeight(points[i], &surface, &normal, &found);
        benchmark::DoNotOptimize(h);
        i = (i + 37) % 100;
    }
}
BENCHMARK(BM_GetWorldHeightUncached);

// A 20-unit segment from the road into the outer wall, around the lap.
static void BM_CheckSegment(benchmark::State &state)
{
    LoadDemoTrack();
    WorldCollider c;
    bVector3 hit, normal;
    float s = 0.0f;
    for (auto _ : state)
    {
        const bVector2 a = GetDemoTrackPoint(s, 0.0f), b = GetDemoTrackPoint(s, -20.0f);
        const bool crossed = c.CheckSegment(bVector3(a.x, a.y, 1.0f), bVector3(b.x, b.y, 1.0f), &hit, &normal, true);
        benchmark::DoNotOptimize(crossed);
        s = s + 3.0f < DEMO_TRACK_LENGTH ? s + 3.0f : 0.0f;
    }
}
BENCHMARK(BM_CheckSegment);

// A coordinate updated as a car drives the lap 0.5 units a frame beside the centre line.
static void BM_CoordinateUpdateAlongTheRoute(benchmark::State &state)
{
    LoadDemoTrack();
    bVector2 path[2000];
    for (int i = 0; i < 2000; i++)
        path[i] = GetDemoTrackPoint(0.5f * i, 2.0f);
    TrackPathCoordinate c(path[0]);
    int i = 0;
    for (auto _ : state)
    {
        i = (i + 1) % 2000;
        c.Update(path[i]);
        benchmark::DoNotOptimize(c.Distance);
    }
}
BENCHMARK(BM_CoordinateUpdateAlongTheRoute);
