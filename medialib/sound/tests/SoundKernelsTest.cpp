// The sound library's kernels: the pitch stage's rates and history, the
// agreement of the plain and SSE forms, the output conversion, the
// interleaver and the pan curve.
#include "medialib/sound/SoundKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A source of given samples, then silence; it reports its end once the
// samples ran out before a pull began (or, with EndMidPull, as soon as a
// pull reaches past them).
struct TestSource
{
    // Has to stay the first member: PullSource is handed a pointer to Head and casts it back to
    // the whole TestSource.
    SndStage Head;
    std::vector<float> Samples;
    size_t Position = 0;
    bool EndMidPull = false;
    float After = 0.0f;
};

int PullSource(SndStage *stage, int count, float *output)
{
    TestSource *s = (TestSource *)stage;
    // Judged before the loop moves Position, so a pull that runs dry halfway still returns 1 and
    // the one after it returns -1. With 10 samples and Position at 8, a pull of 4 returns 1, or -1
    // when EndMidPull is set.
    const bool ended = s->Position >= s->Samples.size() ||
                       (s->EndMidPull && s->Position + (size_t)count > s->Samples.size());
    // Position keeps counting past the last sample, so it can end up larger than Samples.size().
    for (int i = 0; i < count; i++, s->Position++)
        output[i] = s->Position < s->Samples.size() ? s->Samples[s->Position] : s->After;
    return ended ? -1 : 1;
}

struct Chain
{
    Chain(std::vector<float> samples, uint32_t ratio, int cubic, uint32_t features = SND_FEATURE_BASE)
    {
        // Clears the head alone; zeroing the whole TestSource would overwrite the vector inside
        // it.
        std::memset(&Source.Head, 0, sizeof(Source.Head));
        Source.Head.Pull = PullSource;
        Source.Samples = std::move(samples);
        std::memset(&Pitch, 0, sizeof(Pitch));
        InitPitchStage(&Pitch, features, cubic);
        // Points into this same object, so a copied or moved Chain would still pull from the old
        // one's Source. Build it in place.
        Pitch.Head.Upstream = &Source.Head;
        SetPitchRatio(&Pitch, ratio);
    }
    std::vector<float> Pull(int count, int *result = nullptr)
    {
        // Leaves four floats of room past count, which the resize below cuts off again. An output
        // the kernel failed to write shows up as -999.
        std::vector<float> out((size_t)count + 4, -999.0f);
        const int r = PitchStagePull(&Pitch.Head, count, out.data());
        if (result != nullptr) *result = r;
        out.resize((size_t)count);
        return out;
    }
    TestSource Source;
    PitchStage Pitch;
};

std::vector<float> Ramp(int n, float start = 100.0f, float step = 10.0f)
{
    std::vector<float> v((size_t)n);
    for (int i = 0; i < n; i++)
        v[(size_t)i] = start + step * (float)i;
    return v;
}

TEST(SoundKernels, DoubleRateDeliversEverySecondSampleFromTheFirst)
{
    for (int cubic = 0; cubic <= 1; cubic++)
    {
        // The ratio is 16.16 fixed point, source samples per output: 0x20000 steps by 2, so output
        // 3 is sample 6, 160. On a straight ramp the cubic form has to give the same values as the
        // linear one.
        Chain chain(Ramp(100), 0x20000, cubic);
        std::vector<float> out = chain.Pull(8);
        std::vector<float> more = chain.Pull(8);
        out.insert(out.end(), more.begin(), more.end());
        for (size_t i = 0; i < out.size(); i++)
            EXPECT_FLOAT_EQ(out[i], 100.0f + 20.0f * (float)i) << "cubic " << cubic << " output " << i;
    }
}

TEST(SoundKernels, HalfRateLinearDeliversTheFirstTheMeanThenTheSecond)
{
    // A step of one half reads positions 0, 0.5, 1, 1.5 and 2; output 3 is the mean of 30 and 70,
    // 50.
    Chain chain({10.0f, 30.0f, 70.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0x8000, 0);
    const std::vector<float> out = chain.Pull(5);
    const float expected[5] = {10.0f, 20.0f, 30.0f, 50.0f, 70.0f};
    for (int i = 0; i < 5; i++)
        EXPECT_FLOAT_EQ(out[(size_t)i], expected[i]) << i;
}

TEST(SoundKernels, TheExactRatePassesSamplesThroughAcrossPulls)
{
    for (int cubic = 0; cubic <= 1; cubic++)
    {
        Chain chain(Ramp(200), SND_PITCH_UNITY, cubic);
        std::vector<float> all;
        // Uneven lengths, down to a single sample, make the stage carry its position and history
        // from one pull to the next.
        for (int pull : {7, 16, 1, 30})
        {
            const std::vector<float> out = chain.Pull(pull);
            all.insert(all.end(), out.begin(), out.end());
        }
        for (size_t i = 0; i < all.size(); i++)
            ASSERT_FLOAT_EQ(all[i], 100.0f + 10.0f * (float)i) << "cubic " << cubic << " sample " << i;
    }
}

TEST(SoundKernels, ALongPullEqualsManyShortOnes)
{
    for (uint32_t ratio : {0x8000u, 0x1234Fu, 0x30000u, 0x3FFFFFu})
    {
        for (int cubic = 0; cubic <= 1; cubic++)
        {
            // Long enough for the highest ratio: 0x3FFFFF is just under 64, and 6000 outputs at
            // that rate use about 384000 samples.
            std::vector<float> input(400000);
            for (size_t i = 0; i < input.size(); i++)
                input[i] = (float)((i * 7919) % 2001) - 1000.0f;
            Chain whole(input, ratio, cubic), pieces(input, ratio, cubic);
            const std::vector<float> a = whole.Pull(6000);
            std::vector<float> b;
            for (int i = 0; i < 60; i++)
            {
                const std::vector<float> piece = pieces.Pull(100);
                b.insert(b.end(), piece.begin(), piece.end());
            }
            // Compared without tolerance: a fraction or history sample lost at any of the 60 joins
            // would change the result.
            ASSERT_EQ(a, b) << "ratio " << ratio << " cubic " << cubic;
        }
    }
}

TEST(SoundKernels, ASourceEndingMidPullClearsTheHistory)
{
    Chain chain(Ramp(10, 1000.0f, 0.0f), 0x8000, 0);
    chain.Pull(4); // primed: history holds source samples
    chain.Source.EndMidPull = true;
    // Past its end the source now delivers 500, not silence, so zeros in the history can come only
    // from the stage clearing it.
    chain.Source.After = 500.0f;
    int result = 0;
    chain.Pull(20, &result); // needs 10 more: the source ends within
    EXPECT_LE(result, 0);
    // Still primed, so the next pull goes on from the zeroed history and does not load it afresh
    // from the source.
    EXPECT_EQ(chain.Pitch.Primed, 1);
    for (float h : chain.Pitch.History)
        EXPECT_EQ(h, 0.0f);
    // The next pull starts from the silence of the cleared history.
    chain.Source.EndMidPull = false;
    // Sized from Position, which has run past the ten original samples; a shorter vector would
    // make the source report its end again. With 500 in every sample, a first output of 0 must
    // stem from the history.
    chain.Source.Samples.assign(chain.Source.Position + 100, 500.0f);
    const std::vector<float> out = chain.Pull(4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(SoundKernels, PlainAndSseKernelsAgreeWithinFloatRounding)
{
    std::vector<float> input(5000);
    for (size_t i = 0; i < input.size(); i++)
        input[i] = 20000.0f * std::sin(0.013f * (float)i) + 3000.0f * std::sin(0.41f * (float)i);
    for (uint32_t ratio : {0x8000u, 0xC123u, 0x1234Fu, 0x20000u, 0x31111u})
    {
        for (int cubic = 0; cubic <= 1; cubic++)
        {
            Chain plain(input, ratio, cubic, SND_FEATURE_BASE);
            Chain sse(input, ratio, cubic, SND_FEATURE_BASE | SND_FEATURE_SSE);
            for (int pull = 0; pull < 6; pull++)
            {
                // 203 is no multiple of four, so a kernel working in fours has three outputs left
                // over. Six pulls at the highest ratio, about 3.07, use some 3735 of the 5000
                // samples.
                const std::vector<float> a = plain.Pull(203), b = sse.Pull(203);
                // Floats near 20000 lie about 0.002 apart, so 0.05 allows for some 25 such steps.
                for (size_t i = 0; i < a.size(); i++)
                    ASSERT_NEAR(a[i], b[i], 0.05f) << "ratio " << ratio << " cubic " << cubic << " pull " << pull;
            }
        }
    }
    // Accumulate and conversion give the same bits, aligned or not.
    alignas(16) float mixA[67], mixB[67], source[67];
    for (int i = 0; i < 67; i++)
    {
        mixA[i] = mixB[i] = (float)(i * 37 % 101) - 50.0f;
        source[i] = (float)(i * 13 % 71) * 0.7f;
    }
    MixAccumulatePlain(64, 0.37f, source, mixA);
    MixAccumulateSse(64, 0.37f, source, mixB);
    // Starts one float off the 16-byte boundary and mixes onto the first call's result. Elements
    // 64 to 66 belong to neither call, so the memcmp also notices if one form alone writes too
    // far.
    MixAccumulatePlain(63, 1.5f, source + 1, mixA + 1);
    MixAccumulateSse(63, 1.5f, source + 1, mixB + 1);
    EXPECT_EQ(std::memcmp(mixA, mixB, sizeof(mixA)), 0);
    std::vector<float> wide(1001);
    // Runs from -40250 to 40250, beyond both 16-bit limits, and odd offsets from the middle end in
    // .5, which tests ties as well.
    for (size_t i = 0; i < wide.size(); i++)
        wide[i] = ((float)i - 500.0f) * 80.5f;
    std::vector<int16_t> p(wide.size()), s(wide.size());
    ConvertToPcm16Plain((int)wide.size(), wide.data(), p.data());
    ConvertToPcm16Sse((int)wide.size(), wide.data(), s.data());
    EXPECT_EQ(p, s);
}

TEST(SoundKernels, OutputConversionRoundsToEvenAndClips)
{
    // 32767.6 would round to 32768, which 16 bits cannot hold, so it clips to 32767. The ties 2.5
    // and 3.5 go to the even neighbours 2 and 4.
    const struct
    {
        float In;
        int16_t Out;
    } cases[] = {{32767.4f, 32767}, {32767.6f, 32767}, {-32768.7f, -32768}, {2.5f, 2}, {3.5f, 4},
                 {-2.5f, -2},       {-0.4f, 0},        {1.0e9f, 32767},     {-1.0e9f, -32768}, {NAN, -32768}};
    for (auto convert : {ConvertToPcm16Plain, ConvertToPcm16Sse})
    {
        // Eight at a time and one at a time: both paths of the SSE form.
        float in[16];
        int16_t out[16];
        for (size_t i = 0; i < std::size(cases); i++)
            in[i] = cases[i].In;
        convert((int)std::size(cases), in, out);
        for (size_t i = 0; i < std::size(cases); i++)
            EXPECT_EQ(out[i], cases[i].Out) << cases[i].In;
    }
}

float sOutputSource[8] = {1.4f, -1.6f, 40000.0f, 0.5f, 7.0f, -7.5f, 100.2f, 2.5f};
int PullFixed(SndStage *, int count, float *output)
{
    // The array holds eight floats, so a pull may ask for at most eight.
    std::memcpy(output, sOutputSource, sizeof(float) * (size_t)count);
    return 1;
}

TEST(SoundKernels, TheOutputStagePullsAndConverts)
{
    SndStage source{};
    source.Pull = PullFixed;
    OutputStage stage;
    // Takes whichever form this processor supports; the expected values hold for both.
    InitOutputStage(&stage, GetProcessorFeatures(), &source);
    float buffer[8];
    int16_t out[8];
    EXPECT_EQ(OutputStagePull(&stage, 8, buffer, out), 1);
    const int16_t expected[8] = {1, -2, 32767, 0, 7, -8, 100, 2};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(SoundKernels, InterleavingTakesEachSlotFromItsPlanarChannel)
{
    // Four channels of three frames, one after another. Slot s of frame f is planar[order[s] * 3 +
    // f]: slot 0 of frame 1 reads channel 2, planar[7], 200.
    const int16_t planar[12] = {1, 2, 3, 10, 20, 30, 100, 200, 300, 7, 8, 9};
    const uint8_t order[4] = {2, 0, 3, 1};
    int16_t out[12] = {};
    ASSERT_TRUE(InterleaveChannels(3, 4, order, planar, out));
    const int16_t expected[12] = {100, 1, 7, 10, 200, 2, 8, 20, 300, 3, 9, 30};
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
    EXPECT_FALSE(InterleaveChannels(3, 3, order, planar, out));
}

TEST(SoundKernels, ThePanCurveRunsAlongAQuarterSineEachSide)
{
    // The left side has 64 steps and the right 63, hence the uneven neighbours of the centre:
    // 16384 times the sine of 90/64 degrees is about 402, of 90/63 degrees about 408.
    const struct
    {
        int P;
        int Value;
    } cases[] = {{0, -16384}, {3, -16337}, {63, -401}, {64, 0}, {65, 408}, {126, 16377}, {127, 16383}};
    for (const auto &k : cases)
        EXPECT_NEAR(PanCurveValue(k.P), k.Value, 3) << k.P;
    // Near both ends the curve flattens to steps of about 5, so the tolerance of 3 above could
    // hide two equal neighbours.
    for (int p = 1; p < 128; p++)
        EXPECT_GT(PanCurveValue(p), PanCurveValue(p - 1)) << p;
}

} // namespace
