// A stream channel at 44.1 kHz stereo block ADPCM: the cost of one 10 ms
// tick (441 frames) with the stream service moving chunks from the reader
// into the sample queue, the mix of the stream's voice and the queue's
// callbacks giving the chunks back to the reader.
#include "medialib/sound/SoundState.h"
#include "medialib/sound/mix/MixFrame.h"
#include "medialib/sound/streams/SampleQueue.h"
#include "medialib/sound/streams/StreamChannels.h"
#include "platform/AudioDevice.h"
#include "tools/AdpcmEncoder.h"
#include "tools/StreamChunkWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

std::vector<uint8_t> gArena(4u << 20);

// Five seconds of a stereo tone in chunks of 896 frames; each channel's data
// starts with the decoder's history.
std::vector<uint8_t> AdpcmStream()
{
    const int frames = 896;
    StreamChunkWriter w;
    w.Header(2, 44100, 10);
    AdpcmEncoderState states[2];
    std::vector<int16_t> tone(frames);
    for (int chunk = 0; chunk < 246; chunk++)
    {
        std::vector<std::vector<uint8_t>> channels;
        for (int c = 0; c < 2; c++)
        {
            for (int i = 0; i < frames; i++)
                tone[i] = (int16_t)(9000.0 * std::sin(2.0 * 3.14159265 * (440.0 + 110.0 * c) *
                                                      (double)(chunk * frames + i) / 44100.0));
            std::vector<uint8_t> data(4);
            const int16_t history[2] = {(int16_t)states[c].Prev1, (int16_t)states[c].Prev2};
            std::memcpy(data.data(), history, 4);
            const std::vector<uint8_t> coded = EncodeAdpcm(tone.data(), frames, &states[c]);
            data.insert(data.end(), coded.begin(), coded.end());
            channels.push_back(data);
        }
        w.Data(frames, channels);
    }
    w.End();
    return w.Bytes();
}

void BM_StreamChannelTick(benchmark::State &state)
{
    SndForgetSettings();
    AudioDeviceUseBackend(AUDIO_BACKEND_HEADLESS);
    uintptr_t block = ((uintptr_t)gArena.data() + 15) & ~(uintptr_t)15;
    SndSetArena(0, (void *)block, (int)(gArena.size() - 16));
    SndStart(SND_VERSION);
    const std::vector<uint8_t> stream = AdpcmStream();
    const int size = SndStreamMemorySize(4, 32) + 65536 + 128;
    uint8_t *memory = new (std::align_val_t(64)) uint8_t[size];
    SndStreamPlayParams params{};
    params.Volume = 127;
    params.Level = 127;
    params.PitchMultiplier = 4096;
    const int channel = SndOpenStream(&params, 4, 32, memory, size);
    std::vector<int16_t> out(441 * 2);
    for (auto _ : state)
    {
        SndStreamChannelState status;
        SndStreamStatus(channel, &status);
        if (status.ActiveBuffers < 2) SndStreamQueueMemory(channel, 0, stream.data(), 0);
        SndService();
        SndLock();
        SndMixRender(out.data(), 441, 2);
        SndDeliverQueueEvents();
        SndUnlock();
        benchmark::DoNotOptimize(out.data());
    }
    // 1 when the stream's voice was playing at the end.
    state.counters["playing"] = SndStreamVoice(channel) >= 0 && out[300] != 0 ? 1.0 : 0.0;
    SndCloseStream(channel);
    SndShutdown();
    operator delete[](memory, std::align_val_t(64));
}
BENCHMARK(BM_StreamChannelTick)->Unit(benchmark::kMicrosecond);

} // namespace
