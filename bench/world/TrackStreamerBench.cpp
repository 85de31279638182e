// Speed of the track streamer and the road build on the demo circuit: one
// streamer frame (the world update and the main loop's service) with the
// streaming position circling the track, and the road network build for the
// race and for free roam.
#include "base/MemoryPool.h"
#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "tools/DemoTrack.h"
#include "world/tests/WorldTestData.h"
#include "world/roads/BuildRoadNetwork.h"
#include "world/roads/RoadNetwork.h"
#include "world/sections/TopologySectionTable.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/TrackStreamer.h"
#include "world/WorldChunkLoaders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

static void LoadForRun(const std::vector<uint8_t> &tree)
{
    // Through the program's loader table (the demo track holds chunks of more
    // than the world's), kept loaded until the process ends.
    static LoadedTrees *sTrees = new LoadedTrees;
    if (!sTrees->Load(tree))
        std::abort();
}

// The demo track's files in a folder of their own (the search path), its region
// and paths loaded, the route selected and an arena made; once.
static void PrepareDemoTrack()
{
    static TempFolder sFolder;
    if (!sFolder.Root.empty())
        return;
    SysInitMainThread();
    if (!SysFileSystemInit(nullptr, 0) || !sFolder.Make("streambench") ||
        !SysSetSearchPath((std::string("C:") + sFolder.Root).c_str()))
        std::abort();
    RegisterWorldChunkLoaders();
    InitQueuedFiles();
    InitTrackPolygonTable(false);
    const std::string region = DemoTrackRegion;
    for (const DemoFile &f : BuildDemoTrackFiles())
    {
        if (f.Name == "TRACKS\\STREAM" + region + ".BUN" && !sFolder.Write("TRACKS/STREAM" + region + ".BUN", f.Data))
            std::abort();
        if (f.Name == "TRACKS\\" + region + ".BUN" || f.Name == "Tracks\\Routes" + region + "\\Paths1201.bin")
            LoadForRun(f.Data);
    }
    if (!TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false))
        std::abort();
    TheTrackStreamer.Init(("TRACKS\\STREAM" + region + ".BUN").c_str());
    if (!TheTrackStreamer.CreateArena(16 * 1024 * 1024))
        std::abort();
}

static void BM_StreamerFrameCirclingTheTrack(benchmark::State &state)
{
    PrepareDemoTrack();
    float distance = 0.0f;
    for (auto _ : state)
    {
        // 30 units a second at 60 frames a second.
        distance += 0.5f;
        if (distance >= DEMO_TRACK_LENGTH)
            distance -= DEMO_TRACK_LENGTH;
        const bVector2 position = GetDemoTrackPoint(distance, 0.0f);
        const bVector2 velocity = GetDemoTrackDirection(distance) * 30.0f;
        TheTrackStreamer.SetStreamingPositionAndVelocity(0, position, velocity);
        TheTrackStreamer.Update();
        TheTrackStreamer.Service();
        ServiceQueuedFiles();
        benchmark::DoNotOptimize(TheTrackStreamer.Phase);
    }
    state.counters["active"] = TheTrackStreamer.ActiveCount;
}
BENCHMARK(BM_StreamerFrameCirclingTheTrack);

static void BM_BuildRoadNetworkForTheRace(benchmark::State &state)
{
    PrepareDemoTrack();
    TheRoadNetwork.RouteLoaded = 1;
    for (auto _ : state)
    {
        BuildRoadNetwork(DEMO_TRACK_NUMBER);
        benchmark::DoNotOptimize(TheRoadNetwork.LinkCount);
    }
}
BENCHMARK(BM_BuildRoadNetworkForTheRace);

// Free roam: every open road is annotated off the route and its lanes relaxed.
static void BM_BuildRoadNetworkForFreeRoam(benchmark::State &state)
{
    PrepareDemoTrack();
    TheTrackPathManager.ResetRoute();
    for (auto _ : state)
    {
        BuildRoadNetwork(DEMO_TRACK_NUMBER);
        benchmark::DoNotOptimize(TheRoadNetwork.EnabledRoadCount);
    }
    TheTrackPathManager.SelectRoute(DEMO_TRACK_NUMBER, false);
}
BENCHMARK(BM_BuildRoadNetworkForFreeRoam);
