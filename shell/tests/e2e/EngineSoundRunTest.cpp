// The player's engine heard end to end: the demo car driven alone by the demo
// script (full throttle, lifts and gear changes), headless with its output
// written to a WAV file and the engine speed it plays traced. The firing rate
// of the engine, measured from the WAV in 100 ms windows, must follow the
// traced engine speed (correlation 0.9 or better), and a second run must write
// the same WAV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/InstanceCheck.h"
#include "shell/tests/e2e/ProgramRunTest.h"

namespace
{

struct Wav
{
    int Rate = 0;
    std::vector<float> Mono;
};

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A 16-bit PCM WAV of the headless device, its channels mixed down.
bool ParseWav(const std::vector<uint8_t> &bytes, Wav *out)
{
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return false;
    const int channels = bytes[22];
    out->Rate = (int)U32(&bytes[24]);
    if (channels < 1 || bytes[34] != 16 || out->Rate <= 0) return false;
    const size_t frames = std::min<size_t>(U32(&bytes[40]), bytes.size() - 44) / (2 * (size_t)channels);
    out->Mono.resize(frames);
    for (size_t f = 0; f < frames; f++)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; c++)
        {
            const uint8_t *p = &bytes[44 + (f * (size_t)channels + (size_t)c) * 2];
            sum += (float)(int16_t)(p[0] | p[1] << 8);
        }
        out->Mono[f] = sum / (float)channels;
    }
    return true;
}

struct Traced
{
    float Ms;
    float Speed;
};

std::vector<Traced> EngineTrace(const std::string &out)
{
    std::vector<Traced> trace;
    for (size_t at = out.find("ENGINE 1: "); at != std::string::npos; at = out.find("ENGINE 1: ", at + 1))
    {
        Traced t{};
        if (std::sscanf(out.c_str() + at, "ENGINE 1: %f %f", &t.Ms, &t.Speed) == 2) trace.push_back(t);
    }
    return trace;
}

// The firing rate (Hz) of the window starting at first: the period of the
// strongest repetition of its onsets between 40 and 800 Hz (the shortest
// period within 90 % of the best, so that a double period is not taken); 0
// for a silent window.
float FiringRate(const Wav &w, size_t first, size_t count)
{
    if (first + count + 1 > w.Mono.size()) return 0.0f;
    std::vector<float> e(count);
    double mean = 0.0, energy = 0.0;
    for (size_t i = 0; i < count; i++)
    {
        const float d = std::fabs(w.Mono[first + i + 1] - w.Mono[first + i]);
        e[i] = d;
        mean += d;
        energy += (double)w.Mono[first + i] * w.Mono[first + i];
    }
    if (energy / (double)count < 100.0) return 0.0f;
    mean /= (double)count;
    // Smoothed over about 0.5 ms, the mean taken away.
    const size_t k = (size_t)std::max(1, w.Rate / 2000);
    std::vector<float> s(count, 0.0f);
    double run = 0.0;
    for (size_t i = 0; i < count; i++)
    {
        run += e[i];
        if (i >= k) run -= e[i - k];
        s[i] = (float)(run / (double)k - mean);
    }
    const int lo = w.Rate / 800, hi = w.Rate / 40;
    std::vector<double> r((size_t)hi + 2, 0.0);
    double best = 0.0;
    for (int lag = lo; lag <= hi + 1; lag++)
    {
        double sum = 0.0;
        for (size_t i = 0; i + (size_t)lag < count; i++)
            sum += (double)s[i] * s[i + (size_t)lag];
        r[(size_t)lag] = sum / (double)(count - (size_t)lag);
        if (lag <= hi && r[(size_t)lag] > best) best = r[(size_t)lag];
    }
    if (!(best > 0.0)) return 0.0f;
    for (int lag = lo + 1; lag <= hi; lag++)
        if (r[(size_t)lag] >= 0.9 * best && r[(size_t)lag] >= r[(size_t)lag - 1] && r[(size_t)lag] >= r[(size_t)lag + 1])
            return (float)w.Rate / (float)lag;
    return 0.0f;
}

double Correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    const size_t n = a.size();
    if (n < 3) return 0.0;
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < n; i++)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= (double)n;
    mb /= (double)n;
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (size_t i = 0; i < n; i++)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0.0 && sbb > 0.0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// The traced speed at a time (the last trace line at or before it), -1 outside the trace.
float SpeedAt(const std::vector<Traced> &trace, float ms)
{
    if (trace.empty() || ms < trace.front().Ms || ms > trace.back().Ms) return -1.0f;
    size_t lo = 0, hi = trace.size() - 1;
    while (lo < hi)
    {
        const size_t mid = (lo + hi + 1) / 2;
        if (trace[mid].Ms <= ms) lo = mid;
        else hi = mid - 1;
    }
    return trace[lo].Speed;
}

class EngineSoundRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("enginesound"); }

    std::string RunRace(const char *tag, int *code)
    {
        return Run({"VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=0", "VX_EXIT_AFTER_FRAMES=2600", "VX_VIRTUAL_CLOCK=100",
                    "VX_RENDER_DEVICE=record", "VX_AUDIO_DEVICE=headless", "VX_ENGINE_TRACE=1",
                    "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_AUDIO_WAV=" + Runner.Base + "/" + tag + ".wav"},
                   tag, code);
    }
};

} // namespace

TEST_F(EngineSoundRunTest, TheEnginesFiringRateFollowsItsSpeedAndTheRunRepeats)
{
    int code = -1;
    const std::string out = RunRace("first", &code);
    if (StoppedAtInstanceCheck(code, out)) GTEST_SKIP() << "another vexorun ran meanwhile";
    ASSERT_EQ(code, 0) << out;
    const std::vector<Traced> trace = EngineTrace(out);
    ASSERT_GT(trace.size(), 300u) << "the player's engine plays and is traced";
    Wav wav;
    const std::vector<uint8_t> first = ReadBytes(Runner.Base + "/first.wav");
    ASSERT_TRUE(ParseWav(first, &wav));

    // The WAV and the audio clock start together within the device's latency:
    // the best of the lags up to 200 ms is taken.
    const size_t window = (size_t)wav.Rate / 10;
    double best = -1.0;
    int bestLag = 0;
    size_t windows = 0;
    for (int lag = -200; lag <= 200; lag += 10)
    {
        std::vector<double> rates, speeds;
        for (size_t at = 0; at + window < wav.Mono.size(); at += window)
        {
            const float ms = (float)(at + window / 2) * 1000.0f / (float)wav.Rate + (float)lag;
            const float speed = SpeedAt(trace, ms);
            if (speed < 1000.0f) continue;
            const float rate = FiringRate(wav, at, window);
            if (rate <= 0.0f) continue;
            rates.push_back(rate);
            speeds.push_back(speed);
        }
        const double c = Correlation(rates, speeds);
        if (c > best)
        {
            best = c;
            bestLag = lag;
            windows = rates.size();
        }
    }
    EXPECT_GE(windows, 100u) << "windows with the engine heard";
    EXPECT_GE(best, 0.9) << "at a lag of " << bestLag << " ms over " << windows << " windows";

    const std::string again = RunRace("second", &code);
    if (StoppedAtInstanceCheck(code, again)) GTEST_SKIP() << "another vexorun ran meanwhile";
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(ReadBytes(Runner.Base + "/second.wav") == first) << "two runs write the same WAV";
}
