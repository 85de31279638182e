// The Layer III repacker on frames that lame encodes without the bit
// reservoir: one packet per granule of every audio frame that mpg123 decodes
// from the same file, each packet laid out as the granule decoder reads it
// (tag, header byte, granule bit, side information, main data, padding).
#include "medialib/sound/tests/reference/Layer3ReferenceTools.h"
#include "tools/Layer3Repacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Walks the packets by the packet format alone; answers the packet count, or
// -1 when a packet does not parse or the bytes do not end with the last one.
int WalkPackets(const std::vector<uint8_t> &p, int channels, bool mpeg1, uint8_t header)
{
    size_t at = 0;
    int count = 0;
    while (at < p.size())
    {
        // The mode extension may change from frame to frame in joint stereo.
        if (at + 2 > p.size() || p[at] == 0xEE || (p[at + 1] & 0xFC) != (header & 0xFC)) return -1;
        int64_t bit = (int64_t)(at + 2) * 8;
        auto read = [&](int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; i++, bit++)
                v = v << 1 | ((bit >> 3) < (int64_t)p.size() ? (p[bit >> 3] >> (7 - (bit & 7))) & 1 : 0);
            return v;
        };
        const uint32_t granule = read(1);
        if (mpeg1 && granule != (uint32_t)(count & 1)) return -1;
        if (mpeg1 && granule == 1) read(4 * channels);
        int64_t mainBits = 0;
        for (int ch = 0; ch < channels; ch++)
        {
            mainBits += read(12);
            read(9 + 8 + (mpeg1 ? 4 : 9));
            const uint32_t windowSwitching = read(1);
            read(windowSwitching ? 2 + 1 + 10 + 9 : 15 + 4 + 3);
            read(mpeg1 ? 3 : 2);
        }
        bit += mainBits;
        at = (size_t)((bit + 7) / 8);
        count++;
    }
    return at == p.size() ? count : -1;
}

struct Case
{
    int Rate;
    int Channels;
    const char *Options;
};

} // namespace

TEST(Layer3RepackReference, OnePacketPerGranuleOfEveryFrame)
{
    ASSERT_TRUE(HaveTool("lame")) << "lame is missing (scripts/setup.sh installs it)";
    ASSERT_TRUE(HaveTool("mpg123")) << "mpg123 is missing (scripts/setup.sh installs it)";
    const Case cases[] = {{44100, 2, "-m j -b 128"}, {44100, 1, "-m m -b 64"}, {22050, 2, "-m j -b 64"},
                          {22050, 1, "-m m -b 32"}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.Channels) + " channels");
        const std::string wav = TempPath("in.wav"), mp3 = TempPath("out.mp3"), raw = TempPath("out.raw");
        WriteWav(wav, c.Rate, c.Channels, c.Rate * 2);
        const std::string encode = std::string("lame --quiet --nores -t ") + c.Options + " " + wav + " " + mp3;
        ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
        const std::string decode = "mpg123 -q -s --no-gapless " + mp3 + " > " + raw;
        ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
        const std::vector<uint8_t> frames = ReadFile(mp3);
        const size_t decodedSamples = ReadFile(raw).size() / 2 / c.Channels;
        std::remove(wav.c_str());
        std::remove(mp3.c_str());
        std::remove(raw.c_str());

        std::vector<uint8_t> packets;
        Layer3RepackInfo info;
        ASSERT_TRUE(RepackLayer3Frames(frames.data(), (int)frames.size(), &packets, &info));
        const bool mpeg1 = c.Rate == 44100;
        EXPECT_EQ(info.Channels, c.Channels);
        EXPECT_EQ(info.SampleRate, c.Rate);
        EXPECT_EQ(info.GranulesPerFrame, mpeg1 ? 2 : 1);
        EXPECT_EQ(info.Header >> 6, mpeg1 ? 3 : 2);
        EXPECT_EQ((info.Header >> 2) & 3, c.Channels == 1 ? 3 : 1);
        EXPECT_EQ((size_t)info.Frames * (mpeg1 ? 1152 : 576), decodedSamples);
        EXPECT_EQ(info.Packets, info.Frames * info.GranulesPerFrame);
        EXPECT_EQ(WalkPackets(packets, c.Channels, mpeg1, info.Header), info.Packets);
    }
}

TEST(Layer3RepackReference, FramesThatUseTheReservoirAreRefused)
{
    ASSERT_TRUE(HaveTool("lame")) << "lame is missing (scripts/setup.sh installs it)";
    const std::string wav = TempPath("res.wav"), mp3 = TempPath("res.mp3");
    WriteWav(wav, 44100, 2, 44100);
    ASSERT_EQ(std::system(("lame --quiet -t -b 32 " + wav + " " + mp3).c_str()), 0);
    std::vector<uint8_t> frames = ReadFile(mp3);
    std::remove(wav.c_str());
    std::remove(mp3.c_str());
    std::vector<uint8_t> packets = {1};
    Layer3RepackInfo info;
    EXPECT_FALSE(RepackLayer3Frames(frames.data(), (int)frames.size(), &packets, &info));
    EXPECT_TRUE(packets.empty());
    // A cut frame is refused too.
    const std::vector<uint8_t> cut(frames.begin(), frames.begin() + 100);
    EXPECT_FALSE(RepackLayer3Frames(cut.data(), (int)cut.size(), &packets, &info));
}
