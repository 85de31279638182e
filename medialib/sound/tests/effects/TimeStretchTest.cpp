// The time-stretch stage: unity rate, shortening and lengthening splices,
// the descriptor's limits, and the hand-over to upstream after its input.
#include "medialib/sound/effects/TimeStretch.h"
#include "medialib/sound/effects/VoiceFilters.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// An upstream of numbered samples (1, 2, 3, ...), silence after Length.
struct CountingSource
{
    SndStage Head;
    int Position = 0;
    int Length = 0;
};

int PullCounting(SndStage *stage, int count, float *output)
{
    CountingSource *s = (CountingSource *)stage;
    for (int i = 0; i < count; i++, s->Position++)
        output[i] = s->Position < s->Length ? (float)(s->Position + 1) : 0.0f;
    return 1;
}

std::vector<uint8_t> Descriptor(int halfLength, uint32_t input, int splices, uint8_t splice)
{
    std::vector<uint8_t> d = {0, (uint8_t)halfLength, (uint8_t)(input >> 24), (uint8_t)(input >> 16),
                              (uint8_t)(input >> 8), (uint8_t)input};
    d.insert(d.end(), splices, splice);
    return d;
}

struct StretchRun
{
    std::vector<uint8_t> Bytes; // the stage reads its splices from here
    CountingSource Source;
    TimeStretchStage Stage;

    StretchRun(const std::vector<uint8_t> &descriptor, int32_t rate, int length) : Bytes(descriptor)
    {
        Source.Head.Pull = PullCounting;
        Source.Length = length;
        InitTimeStretchStage(&Stage, Bytes.data(), (int)Bytes.size(), rate, &Source.Head);
    }
    // Pulls count samples in pieces of the given size.
    std::vector<float> Pull(int count, int piece)
    {
        std::vector<float> out(count);
        for (int at = 0; at < count; at += piece)
            Stage.Head.Pull(&Stage.Head, count - at < piece ? count - at : piece, out.data() + at);
        return out;
    }
};

} // namespace

TEST(TimeStretch, UnityRateCopiesItsInput)
{
    StretchRun run(Descriptor(50, 1000, 10, 30), 4096, 1000);
    const std::vector<float> out = run.Pull(1100, 37);
    for (int i = 0; i < 1100; i++)
        ASSERT_EQ(out[i], i < 1000 ? (float)(i + 1) : 0.0f) << i;
}

TEST(TimeStretch, HalfRateCrossFadesEachPairOfSegments)
{
    // N = 200, splice byte 100: r = 200, every shortening makes 200 of 400.
    StretchRun run(Descriptor(100, 1600, 8, 100), 2048, 1600);
    const std::vector<float> out = run.Pull(800, 64);
    for (int seg = 0; seg < 4; seg++)
        for (int j = 0; j < 200; j++)
        {
            const float w = j / 200.0f;
            const float x0 = (float)(400 * seg + j + 1), x1 = x0 + 200.0f;
            EXPECT_NEAR(out[200 * seg + j], (1.0f - w) * x0 + w * x1, 1e-2f) << seg << " " << j;
        }
    // The descriptor's input is used up: later pulls pass straight through.
    EXPECT_EQ(run.Stage.InputLeft, 0);
    run.Source.Length = 5000;
    const std::vector<float> after = run.Pull(10, 10);
    EXPECT_EQ(after[0], 1601.0f);
}

TEST(TimeStretch, DoubleRateLengthensEachSegment)
{
    // N = 100, splice byte 50: r = 100; each segment of 100 becomes 200.
    StretchRun run(Descriptor(50, 1000, 20, 50), 8192, 1000);
    const std::vector<float> out = run.Pull(400, 50);
    for (int seg = 0; seg < 2; seg++)
    {
        const int base = 100 * seg;
        for (int j = 0; j < 100; j++)
            EXPECT_EQ(out[200 * seg + j], (float)(base + j + 1)) << seg << " " << j;
        for (int j = 0; j < 100; j++)
        {
            const float w = 1.0f - j / 100.0f;
            EXPECT_NEAR(out[200 * seg + 100 + j], (1.0f - w) * (base + j + 1) + w * (base + j + 101), 1e-2f);
        }
    }
}

TEST(TimeStretch, DescriptorLimits)
{
    // Half-length 0 passes the input through.
    StretchRun through(Descriptor(0, 1000, 4, 10), 2048, 1000);
    std::vector<float> out = through.Pull(300, 64);
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(out[i], (float)(i + 1));
    // A splice byte whose r passes N is held at N: the same output as r = N.
    StretchRun big(Descriptor(100, 1600, 8, 255), 2048, 1600);
    StretchRun exact(Descriptor(100, 1600, 8, 100), 2048, 1600);
    EXPECT_EQ(big.Pull(800, 100), exact.Pull(800, 100));
    // A descriptor too short for its header passes through, and so does the rate set on a voice.
    TimeStretchStage stage;
    EXPECT_FALSE(InitTimeStretchStage(&stage, Descriptor(50, 10, 0, 0).data(), 4, 4096, nullptr));
    SndVoiceStages voice = {};
    voice.TimeStretch = &stage.Head;
    SetVoiceStretchRate(&voice, 6144);
    EXPECT_EQ(stage.Rate, 1.5f);
}
