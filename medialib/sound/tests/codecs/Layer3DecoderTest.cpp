// The granule decoder's stream handling on hand-built packets: the start-up
// delay, patches and their clipping, budgets, refusals, data that ends the
// stream, scale-factor reuse across granules, and the looping source.
#include "medialib/sound/codecs/Layer3Decoder.h"
#include "medialib/sound/sources/SampleSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

const uint8_t kMono44 = 0xCC;    // MPEG-1, 44.1 kHz, one channel
const uint8_t kStereo44 = 0xC0;  // MPEG-1, 44.1 kHz, stereo

struct BitWriter
{
    std::vector<uint8_t> *Bytes;
    int Bit = 0;
    void Put(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; i--, Bit++)
        {
            if ((Bit & 7) == 0) Bytes->push_back(0);
            if ((v >> i) & 1) Bytes->back() |= (uint8_t)(0x80 >> (Bit & 7));
        }
    }
};

// One granule packet. With a tone, channel 0 carries the spectral value 1 at
// line 0 (table 1) at global gain 210, after MPEG-1 scale factors of widths
// 1 and 1 whose first group is written as group0 (all four groups when scfsi
// is 0, the others only when scfsi is 8).
struct PacketSpec
{
    uint8_t Header = kMono44;
    int Granule = 0;
    int Scfsi = 0;
    bool Tone = false;
    int Group0 = 0;
    int BigValues = -1;       // overrides the side information's field
    int Region0 = 0;
    int Region1 = 0;
};

void AppendPacket(std::vector<uint8_t> &out, const PacketSpec &p)
{
    const bool mpeg1 = (p.Header >> 6) == 3;
    const int channels = ((p.Header >> 2) & 3) == 3 ? 1 : 2;
    out.push_back(0x5A);
    out.push_back(p.Header);
    BitWriter w{&out, 0};
    w.Put(p.Granule, 1);
    if (mpeg1 && p.Granule)
        for (int ch = 0; ch < channels; ch++)
            w.Put(ch == 0 ? p.Scfsi : 0, 4);
    const int scaleBits = p.Scfsi ? 15 : 21;
    for (int ch = 0; ch < channels; ch++)
    {
        const bool tone = p.Tone && ch == 0;
        w.Put(tone ? scaleBits + 3 : 0, 12);                          // part2_3_length
        w.Put(p.BigValues >= 0 ? p.BigValues : tone ? 1 : 0, 9);      // big_values
        w.Put(210, 8);                                                // global_gain
        w.Put(tone ? 5 : 0, mpeg1 ? 4 : 9);                           // scalefac_compress
        w.Put(0, 1);                                                  // window_switching_flag
        w.Put(tone ? 1 : 0, 5);                                       // table_select
        w.Put(0, 5);
        w.Put(0, 5);
        w.Put(p.Region0, 4);
        w.Put(p.Region1, 3);
        if (mpeg1) w.Put(0, 1);                                       // preflag
        w.Put(0, 1);                                                  // scalefac_scale
        w.Put(0, 1);                                                  // count1table_select
    }
    if (p.Tone)
    {
        if (!p.Scfsi)
            for (int sfb = 0; sfb < 6; sfb++)
                w.Put(p.Group0, 1);
        for (int sfb = 6; sfb < 21; sfb++)
            w.Put(0, 1);
        w.Put(1, 2); // (1, 0) in table 1
        w.Put(0, 1); // sign
    }
}

void AppendPatch(std::vector<uint8_t> &out, int offset, int count, int channels, int (*value)(int frame, int ch))
{
    out.insert(out.end(), {0xEE, (uint8_t)(offset >> 8), (uint8_t)offset, (uint8_t)(count >> 8), (uint8_t)count});
    for (int f = 0; f < count; f++)
        for (int ch = 0; ch < channels; ch++)
        {
            const int16_t v = (int16_t)value(f, ch);
            out.push_back((uint8_t)((uint16_t)v >> 8));
            out.push_back((uint8_t)v);
        }
}

int Ramp(int f, int ch) { return 100 + f + 1000 * ch; }

std::vector<uint8_t> SilentPackets(int count, uint8_t header = kMono44)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; i++)
    {
        PacketSpec p;
        p.Header = header;
        p.Granule = i & 1;
        AppendPacket(out, p);
    }
    return out;
}

class Layer3DecoderTest : public testing::Test
{
public:
    void SetUp() override { D->Reset(); }

    std::vector<float> ReadAll(int n, int channel = 0)
    {
        std::vector<float> out(n, -1.0f);
        out.resize(D->ReadChannel(out.data(), channel, n));
        return out;
    }

    std::unique_ptr<LayerIIIGranuleDecoder> D = std::make_unique<LayerIIIGranuleDecoder>();
};

} // namespace

TEST_F(Layer3DecoderTest, StartUpDelayAndPatchesThatReplaceAWholeGranule)
{
    // One packet is all delay.
    std::vector<uint8_t> one = SilentPackets(1);
    one.resize(10, 0x00);
    ASSERT_EQ(D->SetData(one.data(), (int)one.size(), -1), 0);
    EXPECT_TRUE(ReadAll(4000).empty());

    // Three packets, the third patched whole: its samples follow the 47
    // samples of the second granule that outlive the delay.
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> data = SilentPackets(3, channels == 1 ? kMono44 : kStereo44);
        AppendPatch(data, 576, 576, channels, Ramp);
        // A packet after the patch shows the patch's size was read right
        // (2 bytes a frame for one channel, 4 for two).
        std::vector<uint8_t> more = SilentPackets(1, channels == 1 ? kMono44 : kStereo44);
        data.insert(data.end(), more.begin(), more.end());
        D->Reset();
        ASSERT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
        std::vector<float> out[2] = {std::vector<float>(3000, -1.0f), std::vector<float>(3000, -1.0f)};
        float *outputs[2] = {out[0].data(), out[1].data()};
        ASSERT_EQ(D->Read(outputs, 3000), 4 * 576 - L3_START_DELAY);
        for (int ch = 0; ch < channels; ch++)
        {
            EXPECT_EQ(out[ch][46], 0.0f);
            for (int i = 0; i < 576; i++)
                ASSERT_EQ(out[ch][47 + i], (float)Ramp(i, ch)) << i;
            EXPECT_EQ(out[ch][47 + 576], 0.0f);
        }
        EXPECT_EQ(out[1][0], channels == 1 ? -1.0f : 0.0f); // one channel writes one output
    }
}

TEST_F(Layer3DecoderTest, PatchesAreClippedToTheirGranuleAndTheBytes)
{
    struct Case
    {
        int Offset;
        int Count;
        int Written;    // first patched position in the granule, and the count of them
        int First;
        int Cut;        // bytes of the samples left out at the end of the data
    };
    const Case cases[] = {
        {10, 20, 10, 566, 0},     // runs past the granule's end
        {700, 130, 6, 0, 0},      // starts 124 samples before it
        {700, 10, 0, 0, 0},       // wholly before it
        {576, 40, 30, 0, 20},     // the data ends inside the samples
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Offset);
        std::vector<uint8_t> data = SilentPackets(3);
        AppendPatch(data, c.Offset, c.Count, 1, Ramp);
        data.resize(data.size() - c.Cut);
        D->Reset();
        ASSERT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
        const std::vector<float> out = ReadAll(2000);
        ASSERT_EQ(out.size(), 3u * 576 - L3_START_DELAY);
        const int skipped = c.Offset > 576 ? c.Offset - 576 : 0;
        for (int i = 0; i < 576; i++)
        {
            const bool patched = i >= c.First && i < c.First + c.Written;
            ASSERT_EQ(out[47 + i], patched ? (float)Ramp(i - c.First + skipped, 0) : 0.0f) << i;
        }
    }
}

TEST_F(Layer3DecoderTest, BudgetsAndRefusedStreams)
{
    std::vector<uint8_t> data = SilentPackets(3);
    AppendPatch(data, 576, 576, 1, Ramp);
    const std::vector<uint8_t> again = data;

    EXPECT_EQ(D->SetData(data.data(), 9, -1), -2);
    EXPECT_EQ(D->SetData(nullptr, 100, -1), -2);
    // A budget smaller than a granule stops in the middle of the buffer.
    ASSERT_EQ(D->SetData(data.data(), (int)data.size(), 100), 0);
    std::vector<float> out = ReadAll(60);
    ASSERT_EQ(out.size(), 60u);
    EXPECT_EQ(D->SetData(again.data(), (int)again.size(), 100), -1); // 40 still to deliver
    out = ReadAll(500);
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[39], (float)Ramp(99 - 47, 0));
    EXPECT_GT(D->Buffered, 0);
    EXPECT_TRUE(ReadAll(10).empty());
    // Used up: the next stream is taken, and starts empty (no delay: not reset).
    ASSERT_EQ(D->SetData(again.data() + 10, (int)again.size() - 10, -1), 0);
    EXPECT_EQ(D->Buffered, 0);
    // An unlimited stream runs while it has bytes.
    EXPECT_EQ(D->SetData(again.data(), (int)again.size(), 5), -1);
}

TEST_F(Layer3DecoderTest, DataThatCannotDecodeEndsTheStream)
{
    std::vector<uint8_t> good = SilentPackets(2);
    PacketSpec third;
    AppendPacket(good, third);
    AppendPatch(good, 576, 576, 1, Ramp);
    struct Case
    {
        const char *Name;
        PacketSpec Bad;
        uint8_t Header;
        int Cut;
    };
    PacketSpec bigValues;
    bigValues.BigValues = 289;
    PacketSpec regions;
    regions.Region0 = 15;
    regions.Region1 = 6;
    PacketSpec tone;
    tone.Tone = true;
    const Case cases[] = {
        {"rate index 3", PacketSpec(), 0xFC, 0},
        {"big_values above 288", bigValues, kMono44, 0},
        {"regions past the band table", regions, kMono44, 0},
        {"main data past the bytes", tone, kMono44, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> data = good;
        PacketSpec bad = c.Bad;
        bad.Header = c.Header;
        AppendPacket(data, bad);
        const std::vector<uint8_t> after = SilentPackets(2);
        if (c.Cut == 0) data.insert(data.end(), after.begin(), after.end());
        data.resize(data.size() - c.Cut);
        D->Reset();
        ASSERT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
        const std::vector<float> out = ReadAll(5000);
        EXPECT_EQ(out.size(), 3u * 576 - L3_START_DELAY);
        EXPECT_EQ(out.back(), (float)Ramp(575, 0));
        EXPECT_EQ(D->Budget, 0);
    }
    // The legal bounds decode.
    std::vector<uint8_t> data = good;
    PacketSpec edge;
    edge.BigValues = 288;
    edge.Region0 = 15;
    edge.Region1 = 5;
    AppendPacket(data, edge);
    D->Reset();
    ASSERT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
    EXPECT_EQ(ReadAll(5000).size(), 4u * 576 - L3_START_DELAY);
}

TEST_F(Layer3DecoderTest, GranuleOneReusesTheFlaggedScaleFactors)
{
    // Granule 0 sets the first group's factors to 1; granule 1 either keeps
    // them (scfsi 8) or writes them again as 1 or as 0.
    auto decode = [&](int scfsi, int group0) {
        std::vector<uint8_t> data;
        PacketSpec a;
        a.Tone = true;
        a.Group0 = 1;
        AppendPacket(data, a);
        PacketSpec b = a;
        b.Granule = 1;
        b.Scfsi = scfsi;
        b.Group0 = group0;
        AppendPacket(data, b);
        const std::vector<uint8_t> tail = SilentPackets(3);
        data.insert(data.end(), tail.begin(), tail.end());
        D->Reset();
        EXPECT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
        return ReadAll(5000);
    };
    const std::vector<float> kept = decode(8, 0);
    const std::vector<float> rewritten = decode(0, 1);
    const std::vector<float> other = decode(0, 0);
    ASSERT_EQ(kept.size(), 5u * 576 - L3_START_DELAY);
    EXPECT_EQ(kept, rewritten);
    double peak = 0.0, difference = 0.0;
    for (size_t i = 0; i < kept.size(); i++)
    {
        peak = std::max(peak, (double)std::fabs(kept[i]));
        difference = std::max(difference, (double)std::fabs(kept[i] - other[i]));
    }
    EXPECT_GT(peak, 100.0);          // the tone is heard
    EXPECT_GT(difference, 20.0);     // and a factor of 1 against 0 shows
}

TEST_F(Layer3DecoderTest, EveryLoopPassDropsTheDelayAgain)
{
    // The sample's own packets: a marked third granule. The loop's packets:
    // the last 47 samples of their second granule and all of the third marked.
    std::vector<uint8_t> sample = SilentPackets(3);
    AppendPatch(sample, 576, 576, 1, [](int f, int) { return 5000 + f; });
    std::vector<uint8_t> loop = SilentPackets(2);
    AppendPatch(loop, 47, 47, 1, [](int f, int) { return 7000 + f; });
    const std::vector<uint8_t> third = SilentPackets(1);
    loop.insert(loop.end(), third.begin(), third.end());
    AppendPatch(loop, 576, 576, 1, [](int f, int) { return 8000 + f; });

    SndSourceArgs args = {};
    args.Data = sample.data();
    args.DataBytes = (int)sample.size();
    args.LoopData = loop.data();
    args.LoopDataBytes = (int)loop.size();
    args.Length = 300;
    args.LoopStart = 50;
    args.LoopEnd = 149;
    SndPositionFunction position = nullptr;
    args.PositionOut = &position;
    std::vector<uint8_t> state(Layer3SourceStateSize(1));
    SndStage *s = CreateLayer3LoopingSource(state.data(), &args);
    std::vector<float> out(350);
    ASSERT_EQ(s->Pull(s, 350, out.data()), 1);
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(out[i], i < 47 ? 0.0f : (float)(5000 + i - 47)) << i;
    for (int pass = 0; pass < 3; pass++)
        for (int k = 0; k < 100; k++)
            ASSERT_EQ(out[50 + 100 * pass + k], (float)(k < 47 ? 7000 + k : 8000 + k - 47)) << pass << " " << k;
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position(s), 150);
    // Without the loop's own packets the sample plays once.
    args.LoopData = nullptr;
    s = CreateLayer3LoopingSource(state.data(), &args);
    ASSERT_EQ(s->Pull(s, 350, out.data()), 1);
    EXPECT_EQ(out[300], 0.0f);
    EXPECT_LT(s->Pull(s, 10, out.data()), 0);
}

TEST_F(Layer3DecoderTest, IntensityStereoMovesASilentRightChannelsBandsByPosition)
{
    // The left channel carries a tone, the right nothing, so every band of
    // the right channel is an intensity band at position 0: all to the right.
    auto decode = [&](uint8_t header, std::vector<float> *left, std::vector<float> *right) {
        std::vector<uint8_t> data;
        PacketSpec tone;
        tone.Header = header;
        tone.Tone = true;
        AppendPacket(data, tone);
        const std::vector<uint8_t> tail = SilentPackets(3, header);
        data.insert(data.end(), tail.begin(), tail.end());
        D->Reset();
        ASSERT_EQ(D->SetData(data.data(), (int)data.size(), -1), 0);
        left->assign(2000, -1.0f);
        right->assign(2000, -1.0f);
        float *outputs[2] = {left->data(), right->data()};
        ASSERT_EQ(D->Read(outputs, 2000), 4 * 576 - L3_START_DELAY);
        left->resize(4 * 576 - L3_START_DELAY);
        right->resize(4 * 576 - L3_START_DELAY);
    };
    std::vector<float> plainLeft, plainRight;
    decode(kStereo44, &plainLeft, &plainRight);
    double peak = 0.0;
    for (float v : plainLeft)
        peak = std::max(peak, (double)std::fabs(v));
    ASSERT_GT(peak, 100.0);
    EXPECT_EQ(plainRight, std::vector<float>(plainRight.size(), 0.0f));
    // Joint stereo with intensity, with and without mid/side.
    for (uint8_t header : {(uint8_t)0xC5, (uint8_t)0xC7})
    {
        SCOPED_TRACE(header);
        std::vector<float> left, right;
        decode(header, &left, &right);
        EXPECT_EQ(left, std::vector<float>(left.size(), 0.0f));
        EXPECT_EQ(right, plainLeft);
    }
    // Mid/side alone: both channels carry the mid channel times 0.70710677.
    std::vector<float> left, right;
    decode(0xC6, &left, &right);
    for (size_t i = 0; i < left.size(); i++)
    {
        ASSERT_NEAR(left[i], plainLeft[i] * 0.70710677f, 0.01 + 1e-4 * std::fabs(plainLeft[i])) << i;
        ASSERT_EQ(left[i], right[i]) << i;
    }
}
