// The animation library's named figures: frames evaluated per second, playing
// 1,000 frames forward through a 30-bone clip of each channel format, and bone
// matrices built per second for a 64-bone skeleton.
#include "base/MemoryPool.h"
#include "base/bRef32.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "tools/AnimImageWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace ZJGL;

namespace
{

const int kBones = 30;
const int kFrames = 1000;

// A smooth value of a bone's component at a frame.
float Wave(int bone, int component, int frame)
{
    return 0.5f * std::sin(0.05f * (float)frame + 0.3f * (float)bone + (float)component);
}

void Quaternion(int bone, int frame, float *q)
{
    const float angle = Wave(bone, 0, frame);
    q[0] = std::sin(angle / 2) * 0.6f;
    q[1] = std::sin(angle / 2) * 0.8f;
    q[2] = 0.0f;
    q[3] = std::cos(angle / 2);
}

int Raw(AnimImageWriter *w)
{
    std::vector<std::vector<uint32_t>> steps(kBones, {RAW_STEP_QUATERNION, RAW_STEP_TRANSLATION});
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<float> frame;
        for (int b = 0; b < kBones; b++)
        {
            float q[4];
            Quaternion(b, f, q);
            frame.insert(frame.end(), q, q + 4);
            for (int k = 0; k < 3; k++)
                frame.push_back(Wave(b, k, f));
        }
        frames.push_back(frame);
    }
    return w->AddRawChannel(steps, frames);
}

int Sampled(AnimImageWriter *w)
{
    std::vector<uint16_t> outputs;
    for (int b = 0; b < kBones; b++)
        for (int k = 0; k < 3; k++)
            outputs.push_back((uint16_t)(b * 12 + 8 + k));
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < kFrames; f++)
    {
        std::vector<float> frame;
        for (int b = 0; b < kBones; b++)
            for (int k = 0; k < 3; k++)
                frame.push_back(Wave(b, k, f));
        frames.push_back(frame);
    }
    return w->AddSampledChannel(outputs, frames);
}

// A loaded one-clip bank and its clip's channel.
class BenchClip
{
public:
    explicit BenchClip(int (*build)(AnimImageWriter *))
    {
        if (GetCurrentAnimMemoryPool() == nullptr)
            CreateAnimMemoryPool(102400);
        AnimImageWriter w;
        w.AddBank("Bench", {{"clip", w.AddGroup({build(&w)}, kFrames)}});
        const std::vector<uint8_t> bytes = w.Build();
        mImage = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(16));
        std::memcpy(mImage, bytes.data(), bytes.size());
        mLoader = new DynamicLoader(mImage, (uint32_t)bytes.size(), nullptr);
        int32_t iterator = 0;
        uint32_t bank = 0;
        mLoader->FindNextSymbolAddress("AnimationBank", &iterator, &bank);
        Channel = AnimationBank::GetClipChannel((const AnimationBank *)bRef32Decode(bank), 0);
    }
    ~BenchClip()
    {
        DestroyAnimChannel(Channel);
        mLoader->Unload();
        delete mLoader;
        bFree(mImage);
    }
    AnimChannel *Channel;

private:
    uint8_t *mImage;
    DynamicLoader *mLoader;
};

// Plays the clip forward over its 1,000 frames at half-frame steps past whole frames (so
// that every frame blends two keys), evaluated with EvaluateRange, which every pose format has.
void PlayClip(benchmark::State &state, int (*build)(AnimImageWriter *))
{
    BenchClip clip(build);
    if (clip.Channel == nullptr)
    {
        state.SkipWithError("the clip was refused");
        return;
    }
    std::vector<PoseEntry> entries(kBones);
    AnimPose pose = MakePose(entries.data(), kBones);
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; f++)
            clip.Channel->EvaluateRange((float)f - 0.5f, (float)f + 0.5f, &pose);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["frames/s"] = benchmark::Counter((double)kFrames * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(PlayClip, raw, Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PlayClip, sampled, Sampled)->Unit(benchmark::kMicrosecond);

void BM_BuildMatrices64(benchmark::State &state)
{
    const int bones = 64;
    std::vector<uint8_t> record(sizeof(Skeleton) + bones * sizeof(SkeletonBone));
    Skeleton *skeleton = (Skeleton *)record.data();
    skeleton->BoneCount = bones;
    SkeletonBone *bone = (SkeletonBone *)(skeleton + 1);
    std::vector<PoseEntry> entries(bones);
    for (int b = 0; b < bones; b++)
    {
        bone[b].Parent = b == 0 ? -1 : (b - 1) / 2;
        PoseEntry &e = entries[(size_t)b];
        e.Scale[0] = e.Scale[1] = e.Scale[2] = 1.0f;
        e.XFactor = 1.0f;
        Quaternion(b, 7, e.Rotation);
        e.Translation[0] = 0.1f;
        e.Translation[1] = 0.2f * (float)(b % 3);
        e.Translation[2] = 0.0f;
    }
    AnimPose pose = MakePose(entries.data(), bones);
    std::vector<bMatrix4> matrices(bones);
    for (auto _ : state)
    {
        Skeleton::BuildMatrices(skeleton, &pose, matrices.data(), nullptr);
        benchmark::DoNotOptimize(matrices.data());
    }
    state.counters["skeletons/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildMatrices64);

} // namespace
