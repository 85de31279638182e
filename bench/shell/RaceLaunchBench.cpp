// The boot-to-race launch's set-up of the demo race: one human, five
// opponents (names, cars by performance, levels, matched performance), the
// grid and sixteen traffic drivers, over the demo cars and AI tuning.
#include "ai/AITuning.h"
#include "ai/traffic/TrafficModels.h"
#include "base/bRandom.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPartDatabase.h"
#include "fe/race/launch/RaceLaunch.h"
#include "race/rules/RaceParameters.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/AIDataWriter.h"
#include "tools/DemoAITuning.h"
#include "tools/LoadedDemoCars.h"
#include "world/TrackInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Sets up shared state once, times SkipFE alone over unchanging settings, then takes the state
// down again. The tuning goes through the real chunk loader and the track table holds a single
// entry whose number equals the event asked for. The outcome is read from the global
// TheRaceParameters and checked once after the loop.
const int kEvent = 4800;

void SkipFESetUp(benchmark::State &state)
{
    InstallChunkLoaderTable();
    LoadedDemoCars cars;
    if (!cars.Load()) std::abort();
    const std::vector<uint8_t> payload = WriteAITuningPayload(BuildDemoAITuning());
    // The loader is handed a whole chunk, so 8 bytes for id and size precede the payload; the size
    // written there counts the payload alone.
    std::vector<uint8_t> chunk(8 + payload.size());
    ((bChunk *)chunk.data())->SetID(BCHUNK_AI_TUNING);
    ((bChunk *)chunk.data())->SetSize((uint32_t)payload.size());
    std::memcpy(chunk.data() + 8, payload.data(), payload.size());
    if (LoadAITuning((bChunk *)chunk.data()) != 1) std::abort();
    TrackInfo track;
    std::memset(&track, 0, sizeof(track));
    track.TrackNumber = kEvent;
    track.ObjectCounts[2] = 16;
    TrackInfoTable = &track;
    TrackInfoCount = 1;

    SkipFESettings settings;
    settings.EventId = kEvent;
    settings.AiCount = 5;
    settings.Laps = 2;
    settings.TrafficLevel = 1;
    settings.StartPositionOverride[0] = 6;
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    for (auto _ : state)
    {
        SkipFE(settings);
        benchmark::DoNotOptimize(TheRaceParameters.NumDrivers);
    }
    if (TheRaceParameters.NumDrivers != 22) state.SkipWithError("the race is not the human, 5 opponents and 16 traffic");
    // The table points at the local track, so it must be cleared before this function returns.
    TrackInfoTable = nullptr;
    TrackInfoCount = 0;
    // Unloading is given the same chunk, so its buffer must still exist here.
    UnloadAITuning((bChunk *)chunk.data());
    TheStreamingTrafficCarManager.Clear();
    cars.Unload();
    ResetCarPartDatabase();
}

}  // namespace

BENCHMARK(SkipFESetUp)->Unit(benchmark::kMicrosecond);
