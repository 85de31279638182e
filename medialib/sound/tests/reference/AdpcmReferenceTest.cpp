// The block ADPCM decoder beside ffmpeg's decoder of the same four
// predictors: the encoder's blocks, repacked into that decoder's 16-byte
// layout, decode to the same signal within the reference's integer rounding.
#include "medialib/sound/codecs/BlockAdpcm.h"
#include "tools/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

bool HaveTool(const char *tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string TempPath(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/vx_adpcm_" + std::to_string(getpid()) + "_" + name;
}

// A test signal well inside the 16-bit range: a few tones and a sweep.
std::vector<int16_t> Signal(int count)
{
    std::vector<int16_t> v(count);
    for (int i = 0; i < count; i++)
    {
        const double t = i / 22050.0;
        const double x = 16000.0 * std::sin(2 * M_PI * 220.0 * t) + 6000.0 * std::sin(2 * M_PI * 1870.0 * t) +
                         4000.0 * std::sin(2 * M_PI * (100.0 + 2000.0 * t) * t);
        v[i] = (int16_t)std::lround(x);
    }
    return v;
}

double Snr(const std::vector<float> &ours, const std::vector<int16_t> &theirs, size_t count)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < count; i++)
    {
        signal += (double)theirs[i] * theirs[i];
        const double d = ours[i] - theirs[i];
        noise += d * d;
    }
    return noise == 0.0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace

TEST(AdpcmReference, MatchesFfmpegsDecoder)
{
    ASSERT_TRUE(HaveTool("ffmpeg")) << "ffmpeg is missing (scripts/setup.sh installs it)";
    const int count = 28 * 1000;
    const std::vector<int16_t> input = Signal(count);
    AdpcmEncoderState state;
    const std::vector<uint8_t> blocks = EncodeAdpcm(input.data(), count, &state);
    const std::vector<uint8_t> vag = WrapVag(RepackAdpcmAsPsx(blocks.data(), (int)blocks.size()), 22050);
    ASSERT_EQ(vag.size(), 48u + 16u * 1000u);

    const std::string in = TempPath("in.vag"), out = TempPath("out.raw");
    FILE *f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(vag.data(), 1, vag.size(), f);
    std::fclose(f);
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f vag -i " + in +
                                " -f s16le -acodec pcm_s16le " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<int16_t> theirs(count + 64, 0);
    f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const size_t got = std::fread(theirs.data(), 2, theirs.size(), f);
    std::fclose(f);
    std::remove(in.c_str());
    std::remove(out.c_str());
    ASSERT_EQ(got, (size_t)count);

    BlockAdpcmDecoder d;
    d.Init();
    ASSERT_EQ(d.SetData(blocks.data(), (int)blocks.size(), count), 0);
    std::vector<float> ours(count);
    ASSERT_EQ(d.Read(ours.data(), count), count);
    const double snr = Snr(ours, theirs, count);
    // ffmpeg's decoder works in integers and truncates each prediction; the
    // truncation recirculates through the predictor (whose gain at 0 Hz is 64
    // for filter 2), so its output drifts by a few tens from the exact decoding.
    // On this signal that leaves about 55 dB; a decoding fault (a wrong
    // coefficient, nibble order or step) falls far below 20 dB.
    EXPECT_GT(snr, 50.0);
    // And the encoder itself keeps the signal (the figure a bank's samples get).
    EXPECT_GT(Snr(ours, input, count), 30.0);
}
