// The voice filter stages and the shared numeric routines: prime delay
// lengths, the 9-tap designs, the one-pole low-pass, the square-root series
// and buffer growth.
#include "medialib/sound/SoundState.h"
#include "medialib/sound/effects/VoiceFilters.h"
#include "medialib/sound/tests/SoundTestSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// Checks the voice filters and numeric helpers against worked values, then voice handle lookup and
// codec registration. The first fixture routes allocation to the C heap and puts the runtime table
// and output rate back afterwards, since both are globals. The second takes its start-up from
// SoundTest, and its tests fill in voice slots by hand instead of playing anything. Filter designs
// are judged by their computed response and by repeating the convolution directly.
void *TestAlloc(int size) { return std::malloc((size_t)size); }
void TestFree(void *p) { std::free(p); }

class VoiceFilters : public testing::Test
{
public:
    void SetUp() override
    {
        mRuntime = gSndRuntime;
        SetAllocRoutine(TestAlloc);
        SetFreeRoutine(TestFree);
        mRate = gSnd.Params.Settable.OutputRate;
    }
    void TearDown() override
    {
        gSndRuntime = mRuntime;
        gSnd.Params.Settable.OutputRate = mRate;
    }

private:
    SndRuntimeTable mRuntime;
    uint16_t mRate;
};

// The 9-tap response at a frequency (fraction of Nyquist).
float Response(const FilterDesign &r, double f)
{
    // H holds half of a symmetric filter with H[4] at the centre, so each outer tap stands for a
    // pair and adds 2 H[4 - k] cos(pi k f). At f = 0 the cosines are all 1 and the result is the
    // plain tap sum.
    const double pi = 3.14159265358979323846;
    double sum = r.H[4];
    for (int k = 1; k <= 4; k++)
        sum += 2.0 * r.H[4 - k] * std::cos(pi * k * f);
    return (float)std::fabs(sum);
}

} // namespace

TEST_F(VoiceFilters, PrimeDelayLengths)
{
    // 40 ms at 44100 Hz is 1764 samples, 110 whole units of 16, and the next prime is 113. For 50
    // ms the 137.8 units truncate to 137, already prime. The shortest delays come out at 3 units,
    // 48 samples.
    EXPECT_EQ(PrimeDelayLength(40, 44100), 16 * 113);
    EXPECT_EQ(PrimeDelayLength(50, 44100), 16 * 137);
    EXPECT_EQ(PrimeDelayLength(0, 44100), 48);
    EXPECT_EQ(PrimeDelayLength(1, 44100), 48);
    EXPECT_EQ(PrimeDelayLength(100, 48000), 16 * 307); // 300 -> 307
}

TEST_F(VoiceFilters, DesignsHaveUnitGainInTheirPassBand)
{
    FilterDesign low = {};
    low.F2 = 0.5f;
    DesignFilter(&low, SND_FILTER_LOWPASS);
    float sum = low.H[4];
    for (int i = 0; i < 4; i++)
        sum += 2.0f * low.H[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_LT(Response(low, 0.95), 0.05f);

    FilterDesign high = {};
    high.F1 = 0.9f; // held at 0.8
    DesignFilter(&high, SND_FILTER_HIGHPASS);
    // The design writes the limited edge back into the caller's F1.
    EXPECT_EQ(high.F1, 0.8f);
    EXPECT_NEAR(Response(high, 1.0), 1.0f, 1e-5f);
    EXPECT_LT(Response(high, 0.0), 0.1f);

    FilterDesign band = {};
    band.F1 = 0.3f;
    band.F2 = 0.7f;
    DesignFilter(&band, SND_FILTER_BANDPASS);
    EXPECT_NEAR(Response(band, 0.0), 1.0f, 1e-5f); // normalised at 0 Hz, as the rule has it
    EXPECT_GT(Response(band, 0.5), Response(band, 0.0));

    // Applying it is the symmetric convolution over the last 8 inputs.
    std::vector<float> in(20), out(20);
    for (int i = 0; i < 20; i++)
        in[i] = (float)((i * 37) % 11) - 5.0f;
    ApplyFilter(&low, 20, in.data(), out.data());
    // out[n] is centred on in[n - 4] and reaches back to in[n - 8], so 8 is the first index whose
    // inputs all lie in this array.
    for (int n = 8; n < 20; n++)
    {
        float y = low.H[4] * in[n - 4];
        for (int k = 1; k <= 4; k++)
            y += low.H[4 - k] * (in[n - 4 - k] + in[n - 4 + k]);
        EXPECT_NEAR(out[n], y, 1e-4f) << n;
    }
}

TEST_F(VoiceFilters, LowPassStageComesAndGoesByItsCoefficient)
{
    gSnd.Params.Settable.OutputRate = 44100;
    SndVoiceStages voice = {};
    ASSERT_TRUE(SetVoiceLowPass(&voice, 0.999f));
    ASSERT_NE(voice.LowPass, nullptr);
    const OnePoleStage *s = (const OnePoleStage *)voice.LowPass;
    // 0.999 x 44100 is 44055.9, so the gain becomes 44056/44100.
    EXPECT_EQ(s->Filter.Gain, std::round(0.999f * 44100.0f) / 44100.0f);
    EXPECT_EQ(s->Filter.Pole, 1.0f - s->Filter.Gain);
    EXPECT_EQ(s->Head.Priority, SND_LOWPASS_PRIORITY);
    SndStage *first = voice.LowPass;
    ASSERT_TRUE(SetVoiceLowPass(&voice, 0.5f));
    EXPECT_EQ(voice.LowPass, first); // kept, only its coefficient changes
    EXPECT_EQ(s->Filter.Gain, 0.5f);
    // With a coefficient of 1 the pole would be 0 and the filter would pass its input unchanged,
    // so the stage is dropped. s must not be read after this.
    ASSERT_TRUE(SetVoiceLowPass(&voice, 1.0f));
    EXPECT_EQ(voice.LowPass, nullptr);

    OnePoleState f = {0.0f, 0.75f, 0.25f};
    const float in[4] = {4.0f, 4.0f, 0.0f, -8.0f};
    float out[4];
    OnePoleFilter(&f, 4, in, out);
    // Each output is 0.25 x input + 0.75 x the previous output: 1, then 1 + 0.75, then 0.75 x 1.75
    // = 1.3125. These values are exact in binary, so plain equality works.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.75f);
    EXPECT_EQ(out[2], 1.3125f);
    EXPECT_EQ(out[3], 0.75f * 1.3125f - 2.0f);
    EXPECT_EQ(f.Y, out[3]);
}

TEST_F(VoiceFilters, SquareRootSeriesAndBufferGrowth)
{
    for (float x : {-0.3f, -0.1f, 0.0f, 0.05f, 0.2f, 0.4f})
        EXPECT_NEAR(SqrtOnePlus(x), std::sqrt(1.0f + x), 2e-4f) << x;

    void *buffer = nullptr;
    int32_t capacity = 0;
    ASSERT_TRUE(GrowBuffer(&buffer, &capacity, 100, 4));
    EXPECT_EQ(capacity, 100);
    ((int32_t *)buffer)[99] = 1234;
    ASSERT_TRUE(GrowBuffer(&buffer, &capacity, 300, 4));
    EXPECT_EQ(capacity, 400);
    EXPECT_EQ(((int32_t *)buffer)[99], 1234);
    void *same = buffer;
    // 350 elements fit the 400 already held, so the block must not move.
    ASSERT_TRUE(GrowBuffer(&buffer, &capacity, 350, 4));
    EXPECT_EQ(buffer, same);
    // Must run before TearDown puts back the table whose Free pairs with TestAlloc.
    gSndRuntime.Free(buffer);
}

namespace
{

class VoiceHandles : public SoundTest
{
};

int32_t FixedPosition(SndStage *) { return 1234; }

} // namespace

TEST_F(VoiceHandles, HandlesResolveToPlayingVoicesOnly)
{
    EXPECT_EQ(IsInvalidHandle(5), SND_ERR_NOT_READY);
    ASSERT_EQ(Start(), SND_OK);
    ASSERT_GT(gSnd.VoiceTableSize, 4);
    gSnd.VoiceTable[3].Handle = 77;
    gSnd.VoiceTable[3].Active = 1;
    gSnd.VoiceTable[4].Handle = 78; // not playing
    EXPECT_EQ(FindVoiceIndex(77), 3);
    EXPECT_EQ(FindVoiceIndex(78), -1);
    EXPECT_EQ(IsInvalidHandle(77), 0);
    EXPECT_EQ(IsInvalidHandle(78), 1);

    SndVoiceStages voice = {};
    EXPECT_EQ(GetVoiceStagePosition(&voice), -1);
    SndStage source = {};
    voice.Source = &source;
    voice.Position = FixedPosition;
    EXPECT_EQ(GetVoiceStagePosition(&voice), 1234);
    // No voice was really started in this slot, so the hand-set mark is taken back before the
    // fixture tears down.
    gSnd.VoiceTable[3].Active = 0;
}

TEST_F(VoiceHandles, StartUpRegistersTheSourceCodecs)
{
    // Emptied first so that the lookups below can only succeed through what Start registers.
    SourceCodecTable = SndSourceCodecTable{};
    EXPECT_EQ(FindSourceCodec(SND_CODEC_ADPCM, 1, 0), nullptr);
    ASSERT_EQ(Start(), SND_OK);
    for (int codec : {(int)SND_CODEC_PCM8, (int)SND_CODEC_PCM16, (int)SND_CODEC_ADPCM, (int)SND_CODEC_SPEECH,
                      (int)SND_CODEC_SPEECH_ALT})
        EXPECT_NE(FindSourceCodec(codec, 1, 0), nullptr) << codec;
    EXPECT_EQ(FindSourceCodec(SND_CODEC_LAYER3, 1, 0), nullptr) << "the Layer III row has its own registration";
}
