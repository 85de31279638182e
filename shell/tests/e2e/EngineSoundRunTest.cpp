// The player's engine heard end to end: the demo car driven alone by the demo
// script, headless with its output written to a WAV file and the engine speed
// it plays traced. The traced speed must follow the car from idle up its rev
// range, the WAV must carry sound while the engine plays, and a second run
// must write the same WAV.
#include <gtest/gtest.h>

#include <algorithm>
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

// The root mean square of the samples between two times.
double Loudness(const Wav &w, float fromMs, float toMs)
{
    const size_t first = (size_t)(fromMs * (float)w.Rate / 1000.0f);
    const size_t end = std::min(w.Mono.size(), (size_t)(toMs * (float)w.Rate / 1000.0f));
    double sum = 0.0;
    for (size_t i = first; i < end; i++)
        sum += (double)w.Mono[i] * w.Mono[i];
    return end > first ? std::sqrt(sum / (double)(end - first)) : 0.0;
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

TEST_F(EngineSoundRunTest, TheEngineIsHeardFollowingTheCarAndTheRunRepeats)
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

    float low = 10000.0f, high = 0.0f;
    for (const Traced &t : trace)
    {
        low = std::min(low, t.Speed);
        high = std::max(high, t.Speed);
    }
    EXPECT_LT(low, 1500.0f) << "the engine idles before the start";
    EXPECT_GT(high, 5000.0f) << "and revs up on the throttle";
    EXPECT_LE(high, 10000.0f);
    // Heard while it plays: the race's stretch of the WAV is not silent.
    EXPECT_GT(Loudness(wav, trace.front().Ms, trace.back().Ms), 50.0);

    const std::string again = RunRace("second", &code);
    if (StoppedAtInstanceCheck(code, again)) GTEST_SKIP() << "another vexorun ran meanwhile";
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(ReadBytes(Runner.Base + "/second.wav") == first) << "two runs write the same WAV";
}
