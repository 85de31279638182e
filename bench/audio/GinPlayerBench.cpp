// One grain-player fill (one 11 ms chunk) of a demo engine sweep, with the
// target speed gliding through the range so that the fills plan and make
// their cycle jumps; the chunks go to a running headless sample queue.
#include "audio/engine/GinPlayer.h"
#include "medialib/sound/SoundLibrary.h"
#include "medialib/sound/SoundState.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "platform/AudioDevice.h"
#include "tools/DemoEngineFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_GinPlayerFill(benchmark::State &state)
{
    static std::vector<uint8_t> arena(512 * 1024 + 16);
    SndForgetSettings();
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    SndSetArena(0, (void *)(((uintptr_t)arena.data() + 15) & ~(uintptr_t)15), (int)(arena.size() - 16));
    SndStart(SND_VERSION);
    const std::vector<uint8_t> file = BuildDemoEngineFile(1, 0);
    GinData data;
    data.Parse(file.data(), file.size());
    alignas(16) static uint8_t memory[GIN_PLAYER_BUFFER_BYTES + 512];
    {
        GinPlayer player(memory, GinPlayerMemorySize());
        player.Bind(&data);
        player.Start(1500.0f);
        int fill = 0;
        for (auto _ : state)
        {
            if (fill % 30 == 0) player.SetTarget(1500.0f + (float)((fill / 30) % 8) * 1000.0f, 60);
            player.Fill(player.Buffers[fill & 1]);
            fill++;
            // Keep the queue from filling: the mix would have taken the chunk.
            state.PauseTiming();
            SndQueueFlush(player.Queue);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(player.ReadPosition);
        state.counters["samples"] = benchmark::Counter((double)fill * player.ChunkLength, benchmark::Counter::kIsRate);
    }
    SndShutdown();
    AudioDeviceUseBackend(AUDIO_BACKEND_DEFAULT);
}
BENCHMARK(BM_GinPlayerFill);
