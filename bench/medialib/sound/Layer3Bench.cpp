// The Layer III granule decoder beside mpg123 on the same stream: 60 s of
// 44.1 kHz joint stereo that lame encodes at 128 kbit/s without the bit
// reservoir. Ours decodes the repacked granule packets whole, both channels,
// with the processor's widest vectors and with 128-bit ones only; mpg123
// decodes the original frames to 16-bit samples on one thread, in this
// process through libmpg123 where its headers are installed, and as a
// process (its start-up counts). The counter "realtime" is audio seconds per
// second.
#include "bench/main/BenchmarkMain.h"
#include "medialib/sound/codecs/Layer3Decoder.h"
#include "tools/Layer3Repacker.h"

#ifdef VX_HAVE_LIBMPG123
#include <mpg123.h>
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Frames() synthesises the signal, has lame encode it and keeps the result, so all the benchmarks
// decode one stream and none times the encoding. The library's own decoder takes a repacked copy,
// libmpg123 takes the bytes in memory, and the mpg123 process reads the MP3 file that Frames()
// leaves on disk. That file has to last until the last benchmark is over, so main deletes it after
// the run. A missing tool or failed decode is reported through SkipWithError, which also decides
// the exit code.
const int kRate = 44100;
const int kSeconds = 60;

bool HaveTool(const char *tool)
{
    // The shell's command -v exits with 0 only when it finds the name.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The process id keeps concurrent runs apart, while each call within one run yields the same path.
std::string Mp3Path() { return "/tmp/vx_l3_bench_" + std::to_string(getpid()) + ".mp3"; }

// Encodes the bench signal once; empty when lame is missing or fails.
const std::vector<uint8_t> &Frames()
{
    // A failure is kept as well: after an empty result, later benchmarks skip at once instead of
    // trying lame again.
    static const std::vector<uint8_t> frames = [] {
        std::vector<uint8_t> bytes;
        if (!HaveTool("lame")) return bytes;
        const std::string raw = "/tmp/vx_l3_bench_" + std::to_string(getpid()) + ".raw";
        FILE *f = std::fopen(raw.c_str(), "wb");
        if (f == nullptr) return bytes;
        uint32_t x = 3;
        for (int i = 0; i < kRate * kSeconds; i++)
        {
            const double t = (double)i / kRate;
            for (int ch = 0; ch < 2; ch++)
            {
                x = x * 1664525u + 1013904223u;
                // A tone of its own per channel, a shared sweep, and noise from the top 11 bits of
                // x, which is -1024 to 1023 after the subtraction. The sum stays within about
                // 12024, so it fits 16 bits.
                const double v = 8000.0 * std::sin(2 * M_PI * (ch ? 440.0 : 330.0) * t) +
                                 3000.0 * std::sin(2 * M_PI * (1000.0 + 800.0 * std::sin(t)) * t) +
                                 (double)(int)(x >> 21) - 1024.0;
                const int16_t s = (int16_t)std::lround(v);
                std::fwrite(&s, 2, 1, f);
            }
        }
        std::fclose(f);
        // Raw input has no header, so the options must describe exactly what the loop wrote:
        // 16-bit signed samples, left and right interleaved. With -t lame writes no info tag frame
        // ahead of the audio.
        const std::string command = "lame --quiet --nores -t -r -s 44.1 --bitwidth 16 --signed --little-endian -m j -b 128 " +
                                    raw + " " + Mp3Path();
        if (std::system(command.c_str()) == 0)
        {
            FILE *m = std::fopen(Mp3Path().c_str(), "rb");
            uint8_t buffer[65536];
            size_t n;
            while (m != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), m)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            if (m != nullptr) std::fclose(m);
        }
        // Only the raw input goes; the MP3 stays for the mpg123 process.
        std::remove(raw.c_str());
        return bytes;
    }();
    return frames;
}

void Layer3Decode(benchmark::State &state, bool wide)
{
    const std::vector<uint8_t> &frames = Frames();
    std::vector<uint8_t> packets;
    Layer3RepackInfo info;
    // The empty test comes first, so the repacker never sees an empty stream.
    if (frames.empty() || !RepackLayer3Frames(frames.data(), (int)frames.size(), &packets, &info))
    {
        state.SkipWithError("lame is missing or its frames do not repack (scripts/setup.sh installs it)");
        return;
    }
    InitLayer3Tables();
    // This setting outlives the call, so it is put back to wide after the loop; otherwise a narrow
    // run would slow the benchmarks after it.
    SetLayer3WideVectors(wide);
    const int count = kRate * kSeconds;
    std::vector<float> left(count), right(count);
    float *outputs[2] = {left.data(), right.data()};
    auto d = std::make_unique<LayerIIIGranuleDecoder>();
    for (auto _ : state)
    {
        // Reset and SetData rewind the decoder, so each iteration decodes the full 60 s again.
        d->Reset();
        d->SetData(packets.data(), (int)packets.size(), -1);
        benchmark::DoNotOptimize(d->Read(outputs, count));
    }
    SetLayer3WideVectors(true);
    state.counters["realtime"] =
        benchmark::Counter((double)kSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Layer3Decode(benchmark::State &state)
{
    Layer3Decode(state, true);
}
BENCHMARK(BM_Layer3Decode)->Unit(benchmark::kMillisecond);

void BM_Layer3DecodeNarrowVectors(benchmark::State &state)
{
    Layer3Decode(state, false);
}
BENCHMARK(BM_Layer3DecodeNarrowVectors)->Unit(benchmark::kMillisecond);

#ifdef VX_HAVE_LIBMPG123
// libmpg123 fed the whole stream at once, its 16-bit output to memory.
void BM_Layer3DecodeLibmpg123(benchmark::State &state)
{
    const std::vector<uint8_t> &frames = Frames();
    if (frames.empty())
    {
        state.SkipWithError("lame is missing (scripts/setup.sh installs it)");
        return;
    }
    int error = MPG123_OK;
    mpg123_handle *handle = mpg123_new(nullptr, &error);
    if (handle == nullptr)
    {
        state.SkipWithError("libmpg123 does not start");
        return;
    }
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Gapless mode trims encoder delay and padding; with it off, the whole output counts towards
    // the length check below.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Four bytes per stereo frame make 10584000 bytes for 60 s; the extra 1 MB leaves room for the
    // encoder's padding.
    std::vector<unsigned char> pcm((size_t)kRate * kSeconds * 4 + (1 << 20));
    size_t total = 0;
    for (auto _ : state)
    {
        mpg123_open_feed(handle);
        size_t done = 0;
        // Cleared for each iteration, so the check after the loop sees the last decode only.
        total = 0;
        int result = mpg123_decode(handle, frames.data(), frames.size(), pcm.data(), pcm.size(), &done);
        total += done;
        while (result == MPG123_OK || result == MPG123_NEW_FORMAT)
        {
            // The input was handed over whole in the first call, so these calls pass none and only
            // collect output, each appending after the bytes already written. A new-format result
            // is a notice, not an end.
            result = mpg123_decode(handle, nullptr, 0, pcm.data() + total, pcm.size() - total, &done);
            total += done;
        }
        mpg123_close(handle);
        // For a feed, needing more input is the normal end: everything given has been decoded.
        if (result != MPG123_NEED_MORE) state.SkipWithError("libmpg123 failed");
        benchmark::DoNotOptimize(pcm.data());
    }
    mpg123_delete(handle);
    // All of it decoded: 16-bit stereo frames of the whole stream.
    if (total < (size_t)kRate * kSeconds * 4) state.SkipWithError("libmpg123 decoded less than the stream");
    state.counters["realtime"] =
        benchmark::Counter((double)kSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Layer3DecodeLibmpg123)->Unit(benchmark::kMillisecond);
#endif

void BM_Layer3DecodeMpg123(benchmark::State &state)
{
    // Calling Frames() here also creates the MP3 file the command reads, even when this benchmark
    // is selected alone.
    if (Frames().empty() || !HaveTool("mpg123"))
    {
        state.SkipWithError("lame or mpg123 is missing (scripts/setup.sh installs them)");
        return;
    }
    const std::string command = "mpg123 -q -s --no-gapless " + Mp3Path() + " > /dev/null";
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("mpg123 failed");
        // Timed by wall clock, since the decoding happens in another process.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["realtime"] =
        benchmark::Counter((double)kSeconds * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Layer3DecodeMpg123)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    const int code = VxRunBenchmarks(&argc, argv);
    // Runs whatever the exit code; if no file was made, the removal fails harmlessly and its
    // result is ignored.
    std::remove(Mp3Path().c_str());
    return code;
}
