// The speech and scene streams' frame in the demo race's audio: both channels
// updated, each playing a stream of its kind and holding a pending request
// whose data has not arrived (expiry, volume, purge and pause checks).
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/AudioStream.h"
#include "audio/streams/StreamManager.h"
#include "base/StringHash.h"
#include "bench/audio/DemoRaceAudio.h"

#include <benchmark/benchmark.h>

static void BM_StreamManagerUpdate(benchmark::State &state)
{
    AudioManager *m = StartDemoRaceAudio(state);
    if (m == nullptr) return;
    StreamManager *streams = m->Streams;
    if (streams == nullptr || streams->Speech == nullptr || streams->Scene == nullptr)
    {
        state.SkipWithError("the race's stream channels were not made");
        StopDemoRaceAudio(m);
        return;
    }
    streams->Speech->Queue(3, nullptr, 0);
    streams->Player->Play(1, bStringHash("GB_NOS"), 4, nullptr, 0);
    // Streams that play: their volumes follow their kinds each frame.
    streams->Speech->Stream->Kind = 3;
    streams->Scene->Stream->Kind = 1;
    for (auto _ : state)
        streams->Update();
    state.counters["pending"] = (streams->Speech->Queued != nullptr) + (streams->Scene->Queued != nullptr);
    StopDemoRaceAudio(m);
}
BENCHMARK(BM_StreamManagerUpdate)->Unit(benchmark::kMicrosecond);
