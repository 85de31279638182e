// The granule decoder beside mpg123: lame encodes a signal without the bit
// reservoir, mpg123 decodes the frames, the repacker turns the same frames
// into granule packets and our decoder plays them. Shifted by the 1105
// samples the decoder drops at the start, every sample that mpg123 did not
// clip equals its within 2 on the 16-bit scale. The decoder's vector widths
// agree to the bit.
#include "medialib/sound/codecs/Layer3Decoder.h"
#include "medialib/sound/codecs/Layer3Transforms.h"
#include "medialib/sound/tests/reference/Layer3ReferenceTools.h"
#include "tools/Layer3Repacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// Compares the granule decoder with mpg123 on the same encoded frames, and its wide vector path
// with its narrow one. Each case writes a two-second WAV file, has lame encode it, and repacks the
// frames into granule packets for the decoder. The first test allows a small rounding difference
// from mpg123, while the second demands identical bits. The command-line tools must be installed,
// and the temporary files are removed once they have been read into memory.
struct Case
{
    int Rate;         // of the input; lame resamples at the lowest bit rates
    int Channels;
    const char *Options;
    // Rate of the encoded frames, which is what the decoder reports. It differs from Rate where
    // lame resamples, as with 44100 Hz input coded at 32000 Hz.
    int CodedRate;
};

} // namespace

TEST(Layer3Reference, MatchesMpg123)
{
    ASSERT_TRUE(HaveTool("lame")) << "lame is missing (scripts/setup.sh installs it)";
    ASSERT_TRUE(HaveTool("mpg123")) << "mpg123 is missing (scripts/setup.sh installs it)";
    // The coded rates span the three families of the format: 44100 and 32000 Hz, the half rates
    // 22050 and 16000 Hz, and the quarter rates 11025 and 8000 Hz.
    const Case cases[] = {
        {44100, 2, "-m j -b 128", 44100}, {44100, 1, "-m m -b 64", 44100},        {44100, 2, "-m j -b 96", 32000},
        {22050, 2, "-m j -b 64", 22050},  {22050, 1, "-m m -b 32", 22050},        {44100, 2, "-m j -b 40", 16000},
        {22050, 2, "-m j -b 24", 8000},   {22050, 1, "-m m -b 16 --resample 11.025", 11025},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.Channels) + " channels, " + c.Options);
        const std::string wav = TempPath("dec.wav"), mp3 = TempPath("dec.mp3"), raw = TempPath("dec.raw");
        WriteWav(wav, c.Rate, c.Channels, c.Rate * 2);
        // Without the bit reservoir each frame carries all of its own data and can be repacked
        // alone. The -t option leaves out the info tag frame, which holds no audio.
        const std::string encode = std::string("lame --quiet --nores -t ") + c.Options + " " + wav + " " + mp3;
        ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
        // Gapless trimming is turned off so that mpg123 keeps the samples at the start and end;
        // trimming would break the fixed shift used below.
        const std::string decode = "mpg123 -q -s --no-gapless " + mp3 + " > " + raw;
        ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
        const std::vector<uint8_t> frames = ReadFile(mp3);
        const std::vector<uint8_t> rawBytes = ReadFile(raw);
        std::remove(wav.c_str());
        std::remove(mp3.c_str());
        std::remove(raw.c_str());
        std::vector<int16_t> theirs(rawBytes.size() / 2);
        std::memcpy(theirs.data(), rawBytes.data(), theirs.size() * 2);
        const int theirFrames = (int)theirs.size() / c.Channels;

        std::vector<uint8_t> packets;
        Layer3RepackInfo info;
        ASSERT_TRUE(RepackLayer3Frames(frames.data(), (int)frames.size(), &packets, &info));

        auto d = std::make_unique<LayerIIIGranuleDecoder>();
        d->Reset();
        ASSERT_EQ(d->SetData(packets.data(), (int)packets.size(), -1), 0);
        std::vector<float> ours[2];
        for (auto &v : ours)
            v.assign(theirFrames, 0.0f);
        float *outputs[2] = {ours[0].data(), ours[1].data()};
        // Asks for more than there is, so the count returned shows where the packets end: short of
        // mpg123's by exactly the start delay.
        const int got = d->Read(outputs, theirFrames);
        ASSERT_EQ(got, theirFrames - L3_START_DELAY);
        EXPECT_EQ(d->Channels, c.Channels);
        EXPECT_EQ(d->SampleRate, c.CodedRate);

        int worst = 0, worstAt = -1, compared = 0;
        double energy = 0.0;
        for (int i = 0; i < got; i++)
            for (int ch = 0; ch < c.Channels; ch++)
            {
                // mpg123 interleaves its channels while ours are separate. For stereo, i = 0 and
                // ch = 1 read element 1105 x 2 + 1 = 2211.
                const int them = theirs[(size_t)(i + L3_START_DELAY) * c.Channels + ch];
                // mpg123 clips to 16 bits and our floats do not, so samples at the limits cannot
                // be compared.
                if (them <= -32767 || them >= 32767) continue;
                const int us = (int)std::lround(ours[ch][i]);
                energy += (double)them * them;
                compared++;
                const int diff = std::abs(us - them);
                if (diff > worst)
                {
                    worst = diff;
                    worstAt = i;
                }
            }
        EXPECT_LE(worst, 2) << "at sample " << worstAt << " of " << got;
        // The comparison saw the signal, not silence.
        EXPECT_GT(compared, got * c.Channels * 9 / 10);
        // A mean square above 1.0e6 is an RMS level above 1000 on the 16-bit scale.
        EXPECT_GT(energy / compared, 1.0e6);
    }
}

// The filter bank's 256-bit and 128-bit vectors give the same floats, sample
// for sample, on encoded music with long and short blocks, stereo and mono.
TEST(Layer3Reference, WideAndNarrowVectorsDecodeTheSameFloats)
{
    ASSERT_TRUE(HaveTool("lame")) << "lame is missing (scripts/setup.sh installs it)";
    if (!Layer3HasAvx2()) GTEST_SKIP() << "the processor has no AVX2: only the 128-bit vectors run";
    const Case cases[] = {{44100, 2, "-m j -b 128", 44100}, {22050, 1, "-m m -b 32", 22050}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.Channels) + " channels, " + c.Options);
        const std::string wav = TempPath("wide.wav"), mp3 = TempPath("wide.mp3");
        WriteWav(wav, c.Rate, c.Channels, c.Rate * 2);
        const std::string encode = std::string("lame --quiet --nores -t ") + c.Options + " " + wav + " " + mp3;
        ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
        const std::vector<uint8_t> frames = ReadFile(mp3);
        std::remove(wav.c_str());
        std::remove(mp3.c_str());
        std::vector<uint8_t> packets;
        Layer3RepackInfo info;
        ASSERT_TRUE(RepackLayer3Frames(frames.data(), (int)frames.size(), &packets, &info));
        std::vector<float> decoded[2][2];
        for (int wide = 0; wide < 2; wide++)
        {
            // The switch is global and is set before the decoder is made; pass 0 uses narrow
            // vectors and pass 1 wide ones.
            SetLayer3WideVectors(wide == 1);
            auto d = std::make_unique<LayerIIIGranuleDecoder>();
            d->Reset();
            ASSERT_EQ(d->SetData(packets.data(), (int)packets.size(), -1), 0);
            // The buffers are compared whole, so the part beyond the decoded samples has to start
            // out the same in both passes.
            for (auto &v : decoded[wide])
                v.assign((size_t)c.Rate * 2, 0.0f);
            float *outputs[2] = {decoded[wide][0].data(), decoded[wide][1].data()};
            ASSERT_GT(d->Read(outputs, c.Rate * 2), c.Rate);
        }
        // Puts the wide vectors back for whatever decodes next in this process.
        SetLayer3WideVectors(true);
        for (int ch = 0; ch < c.Channels; ch++)
        {
            const size_t bytes = decoded[0][ch].size() * sizeof(float);
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers
            // but would fail here.
            EXPECT_EQ(std::memcmp(decoded[0][ch].data(), decoded[1][ch].data(), bytes), 0) << "channel " << ch;
            double energy = 0.0;
            for (float v : decoded[1][ch])
                energy += (double)v * v;
            // Spread over the 2 x Rate samples of the buffer, this is a mean square above 500000,
            // so two silent outputs cannot pass as a match.
            EXPECT_GT(energy, 1.0e6 * c.Rate) << "channel " << ch;
        }
    }
}
