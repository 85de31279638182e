// The sound library's kernels and the registry's lookups.
//
// - Pitch stage: a 64-frame pull (the mix frame's block) at a ratio of
//   1.37, linear and four-point, plain and SSE forms; items are output samples.
// - Output conversion: floats to 16-bit samples with clipping, 441 samples
//   (a 10 ms tick) a call; items are samples.
// - Registry lookups: a handle resolved by name key over 6 tables of 50 names
//   each, for a name in the oldest table (hit) and for a name no table holds
//   (miss: both passes walk every table).
#include "medialib/sound/Csis.h"
#include "medialib/sound/SoundKernels.h"
#include "tools/InterfaceTableWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A looping source of a few thousand samples: the pitch stage's input.
struct LoopSource
{
    SndStage Head;
    std::vector<float> Samples;
    size_t Position = 0;
};

int PullLoop(SndStage *stage, int count, float *output)
{
    LoopSource *s = (LoopSource *)stage;
    for (int i = 0; i < count; i++)
    {
        output[i] = s->Samples[s->Position];
        if (++s->Position == s->Samples.size()) s->Position = 0;
    }
    return 1;
}

void BM_PitchStage(benchmark::State &state)
{
    const int cubic = (int)state.range(0);
    const uint32_t features = state.range(1) ? (SND_FEATURE_BASE | SND_FEATURE_SSE) : SND_FEATURE_BASE;
    LoopSource source;
    std::memset(&source.Head, 0, sizeof(source.Head));
    source.Head.Pull = PullLoop;
    source.Samples.resize(4096);
    for (size_t i = 0; i < source.Samples.size(); i++)
        source.Samples[i] = 16000.0f * std::sin(0.05f * (float)i);
    PitchStage stage;
    std::memset(&stage, 0, sizeof(stage));
    InitPitchStage(&stage, features, cubic);
    stage.Head.Upstream = &source.Head;
    SetPitchRatio(&stage, 0x15EB8); // 1.37
    float out[64 + 4];
    for (auto _ : state)
    {
        PitchStagePull(&stage.Head, 64, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 64);
    state.SetLabel(std::string(cubic ? "cubic" : "linear") + (state.range(1) ? " sse" : " plain"));
}
BENCHMARK(BM_PitchStage)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void BM_OutputConversion(benchmark::State &state)
{
    std::vector<float> input(441 * 2);
    for (size_t i = 0; i < input.size(); i++)
        input[i] = 40000.0f * std::sin(0.01f * (float)i);
    std::vector<int16_t> output(input.size());
    auto convert = state.range(0) ? ConvertToPcm16Sse : ConvertToPcm16Plain;
    for (auto _ : state)
    {
        convert((int)input.size(), input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)input.size());
    state.SetLabel(state.range(0) ? "sse" : "plain");
}
BENCHMARK(BM_OutputConversion)->Arg(0)->Arg(1);

void BM_RegistryLookup(benchmark::State &state)
{
    CsisInitLock();
    std::vector<std::vector<uint8_t>> tables;
    for (int t = 0; t < 6; t++)
    {
        InterfaceTableWriter writer((uint16_t)(1000 + t));
        for (int n = 0; n < 50; n++)
        {
            const std::string name = "FX_TABLE" + std::to_string(t) + "_SOUND" + std::to_string(n);
            if (n % 2) writer.AddClass(name.c_str());
            else writer.AddFunction(name.c_str());
        }
        tables.push_back(writer.Build().Bytes());
        CsisRegisterTable(tables.back().data(), tables.back().size());
    }
    const bool hit = state.range(0) != 0;
    // The oldest table is walked last; its last class the last entry seen.
    const char *name = hit ? "FX_TABLE0_SOUND49" : "FX_NOT_THERE";
    const CsisNameKey key{name, 1000, CsisNameHash(name)};
    CsisHandle handle;
    CsisInitHandle(&handle);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CsisFindClassLocked(&handle, &key));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(hit ? "hit" : "miss");
    for (const std::vector<uint8_t> &table : tables)
        CsisUnregisterTable(table.data());
}
BENCHMARK(BM_RegistryLookup)->Arg(1)->Arg(0);

} // namespace
