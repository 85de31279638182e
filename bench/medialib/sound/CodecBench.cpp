// The sound library's decoders and time stretch, with the independent
// decoders beside them where one exists.
//
// - ADPCM: 60 s of 22.05 kHz mono from the encoder, decoded whole; beside it
//   ffmpeg decoding the same blocks (repacked, run as a process, so its
//   start-up counts). The counter "realtime" is audio seconds per second.
// - Speech: frames of a stream of pseudo-random bits after a header; items
//   are frames.
// - Time stretch: 1 s at 44.1 kHz through the stage at rates 0.75 and 1.5,
//   pulled in the mix frame's blocks of 64; items are output samples.
#include "medialib/sound/codecs/BlockAdpcm.h"
#include "medialib/sound/codecs/SpeechCodec.h"
#include "medialib/sound/effects/TimeStretch.h"
#include "tools/AdpcmEncoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Each benchmark prepares its input before the timed loop and sets its decoder or stage up afresh
// inside it, so every iteration does the same work from the same start. The two ADPCM cases share
// one encoded signal, which makes their realtime counters comparable. The time stretch pulls from
// a synthetic source stage instead of a decoder, so its figure holds little besides the stage
// itself.
const int kAdpcmRate = 22050;
const int kAdpcmSeconds = 60;

const std::vector<uint8_t> &AdpcmBlocks()
{
    // Encoded once, on the first call, and then shared; both callers fetch it before their loops,
    // so encoding is not timed.
    static const std::vector<uint8_t> blocks = [] {
        std::vector<int16_t> signal((size_t)kAdpcmRate * kAdpcmSeconds);
        for (size_t i = 0; i < signal.size(); i++)
        {
            const double t = (double)i / kAdpcmRate;
            // The peaks add up to at most 13000, well inside the 16-bit range, so the cast cannot
            // overflow.
            signal[i] = (int16_t)(9000.0 * std::sin(2 * M_PI * 330.0 * t) + 4000.0 * std::sin(2 * M_PI * 2500.0 * t));
        }
        AdpcmEncoderState state;
        return EncodeAdpcm(signal.data(), (int)signal.size(), &state);
    }();
    return blocks;
}

void BM_AdpcmDecode(benchmark::State &state)
{
    const std::vector<uint8_t> &blocks = AdpcmBlocks();
    const int count = kAdpcmRate * kAdpcmSeconds;
    std::vector<float> out(count);
    for (auto _ : state)
    {
        BlockAdpcmDecoder d;
        d.Init();
        d.SetData(blocks.data(), (int)blocks.size(), count);
        benchmark::DoNotOptimize(d.Read(out.data(), count));
    }
    // A rate counter is divided by the measured time: 10 iterations in 0.5 s give 60 * 10 / 0.5 =
    // 1200.
    state.counters["realtime"] =
        benchmark::Counter((double)kAdpcmSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdpcmDecode)->Unit(benchmark::kMillisecond);

void BM_AdpcmDecodeFfmpeg(benchmark::State &state)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
    {
        state.SkipWithError("ffmpeg is missing (scripts/setup.sh installs it)");
        return;
    }
    const std::vector<uint8_t> &blocks = AdpcmBlocks();
    // The blocks are repacked and given a VAG header because ffmpeg is told to read the file with
    // its vag demuxer.
    const std::vector<uint8_t> vag = WrapVag(RepackAdpcmAsPsx(blocks.data(), (int)blocks.size()), kAdpcmRate);
    const std::string path = "/tmp/vx_adpcm_bench.vag";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(vag.data(), 1, vag.size(), f);
    std::fclose(f);
    // The samples are converted to 16-bit and discarded; -y stops ffmpeg from asking before it
    // writes to the existing /dev/null.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f vag -i " + path + " -f s16le -acodec pcm_s16le /dev/null";
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        // Wall time is reported by hand because the decoding runs in a child process, whose work
        // this process's own CPU time would not show.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::remove(path.c_str());
    state.counters["realtime"] =
        benchmark::Counter((double)kAdpcmSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdpcmDecodeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SpeechFrames(benchmark::State &state)
{
    const int frames = 200;
    std::vector<uint8_t> stream(frames * 200 + 4);
    // The fixed seed gives the same bytes on each run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    uint32_t x = 99;
    for (uint8_t &b : stream)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    stream[0] = 0x0A; // no half-band, threshold field 5
    std::vector<float> out(SPEECH_FRAME_SAMPLES * frames);
    static SpeechDecoder d;
    int64_t decoded = 0;
    for (auto _ : state)
    {
        d.Init(false);
        d.SetData(stream.data(), (int)stream.size(), (int)out.size(), true);
        // Counts the frames Read returned, not those asked for, so a short decode does not inflate
        // the item rate.
        decoded += d.Read(out.data(), (int)out.size()) / SPEECH_FRAME_SAMPLES;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(decoded);
}
BENCHMARK(BM_SpeechFrames);

struct Ramp
{
    // Must stay the first member: PullRamp receives a pointer to Head and casts it back to the
    // whole Ramp.
    SndStage Head;
    float Value;
};

// A sawtooth that carries on from one pull to the next: 17, 34 and so on up to 30005, the first
// value above 30000, after which it restarts at -30000.
int PullRamp(SndStage *stage, int count, float *output)
{
    Ramp *r = (Ramp *)stage;
    for (int i = 0; i < count; i++)
        output[i] = r->Value = r->Value > 30000.0f ? -30000.0f : r->Value + 17.0f;
    return 1;
}

void BM_TimeStretch(benchmark::State &state)
{
    const int rate = (int)state.range(0);
    const int input = 44100;
    // The last two bytes hold the input length, high byte first: 44100 is 0xAC44, so 0xAC then
    // 0x44. The loop below appends 44100 / 128 = 344 bytes that cycle through 40 to 99.
    std::vector<uint8_t> descriptor = {0, 128, 0, 0, (uint8_t)(input >> 8), (uint8_t)input};
    for (int i = 0; i < input / 128; i++)
        descriptor.push_back((uint8_t)(40 + i % 60));
    static TimeStretchStage stage;
    float out[64];
    int64_t produced = 0;
    for (auto _ : state)
    {
        Ramp ramp = {{PullRamp, nullptr, nullptr, 0, 0}, 0.0f};
        InitTimeStretchStage(&stage, descriptor.data(), (int)descriptor.size(), rate, &ramp.Head);
        // The input left ends the loop, so the number of pulls depends on the rate; each pull
        // counts as 64 samples, the last included.
        while (stage.InputLeft > 0)
        {
            stage.Head.Pull(&stage.Head, 64, out);
            produced += 64;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(produced);
}
// Rates are in units of 1/4096: 3072 is 0.75 and 6144 is 1.5.
BENCHMARK(BM_TimeStretch)->Arg(3072)->Arg(6144);

} // namespace
