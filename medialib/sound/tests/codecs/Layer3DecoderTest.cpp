// The granule decoder's stream handling on hand-built packets: the start-up
// delay, patches and their clipping, budgets, refusals, data that ends the
// stream, scale-factor reuse across granules, and the looping source; and its
// Huffman decoding against the code tables.
#include "medialib/sound/codecs/Layer3Decoder.h"
#include "medialib/sound/codecs/Layer3Tables.h"
#include "medialib/sound/sources/SampleSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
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

// One value as coded after its pair's code: an escape when the table has
// them and the value is 15 or more, then a sign bit when it is not zero.
void PutValueTail(BitWriter &w, int value, int escapeBits)
{
    const int magnitude = value < 0 ? -value : value;
    if (escapeBits && magnitude >= 15) w.Put((uint32_t)(magnitude - 15), escapeBits);
    if (magnitude != 0) w.Put(value < 0 ? 1 : 0, 1);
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

// The Huffman lookups against the code tables they are built from: every
// code of every table, written with its escape and sign bits, reads back as
// its values with the right number of bits, whether the code is short enough
// for the one-step lookup or takes the long way (long codes, escapes). Also
// where the data stops: quadruples past the channel's end, data cut inside a
// code, tables that do not exist.
TEST(Layer3Huffman, EveryPairCodeOfEveryTableReadsBack)
{
    std::mt19937 rng(7);
    for (int t = 1; t < 32; t++)
    {
        const Layer3HuffmanTable &table = kLayer3Huffman[t];
        if (table.Codes == nullptr) continue;
        SCOPED_TRACE("table " + std::to_string(t));
        // Every code twice, with signs and escapes drawn at random.
        std::vector<int32_t> expected;
        const int n = table.Size * table.Size;
        for (int pass = 0; pass < 2; pass++)
            for (int v = 0; v < n; v++)
            {
                int x = v / table.Size, y = v % table.Size;
                if (table.EscapeBits && x == 15) x += (int)(rng() & ((1u << table.EscapeBits) - 1));
                if (table.EscapeBits && y == 15) y += (int)(rng() & ((1u << table.EscapeBits) - 1));
                const uint32_t signs = rng();
                expected.push_back(signs & 1 ? -x : x);
                expected.push_back(signs & 2 ? -y : y);
            }
        // A channel holds 576 lines: the pairs go in runs of up to that.
        for (size_t done = 0; done < expected.size(); done += 576)
        {
            const int lines = (int)std::min<size_t>(expected.size() - done, 576);
            std::vector<uint8_t> bytes;
            BitWriter w{&bytes, 0};
            for (int i = 0; i < lines; i += 2)
            {
                const int x = expected[done + (size_t)i], y = expected[done + (size_t)i + 1];
                const int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
                const int cx = table.EscapeBits && ax > 15 ? 15 : ax, cy = table.EscapeBits && ay > 15 ? 15 : ay;
                const int v = cx * table.Size + cy;
                w.Put(table.Codes[v], table.Lengths[v]);
                PutValueTail(w, x, table.EscapeBits);
                PutValueTail(w, y, table.EscapeBits);
            }
            int32_t values[576];
            ASSERT_EQ(Layer3DecodeSpectrum(bytes.data(), (int32_t)bytes.size(), t, lines, 0, w.Bit, values), lines);
            for (int i = 0; i < lines; i++)
                ASSERT_EQ(values[i], expected[done + (size_t)i]) << "line " << done + (size_t)i;
        }
    }
}

TEST(Layer3Huffman, QuadruplesReadUpToTheChannelsEnd)
{
    std::mt19937 rng(11);
    for (int t = 0; t < 2; t++)
    {
        const Layer3HuffmanTable &table = kLayer3Huffman[32 + t];
        SCOPED_TRACE("quadruple table " + std::to_string(t));
        // Pairs of table 1 first (two lines), then every quadruple three times.
        std::vector<uint8_t> bytes;
        BitWriter w{&bytes, 0};
        std::vector<int32_t> expected = {1, 0};
        w.Put(kLayer3Huffman[1].Codes[2], kLayer3Huffman[1].Lengths[2]);
        w.Put(0, 1);
        std::vector<int> ends;   // the bit after each quadruple
        for (int pass = 0; pass < 3; pass++)
            for (int v = 0; v < 16; v++)
            {
                w.Put(table.Codes[v], table.Lengths[v]);
                for (int k = 0; k < 4; k++)
                {
                    int value = (v >> (3 - k)) & 1;
                    if (value && (rng() & 1))
                    {
                        value = -1;
                        w.Put(1, 1);
                    }
                    else if (value)
                        w.Put(0, 1);
                    expected.push_back(value);
                }
                ends.push_back(w.Bit);
            }
        int32_t values[576];
        ASSERT_EQ(Layer3DecodeSpectrum(bytes.data(), (int32_t)bytes.size(), 1, 2, t, w.Bit, values),
                  (int)expected.size());
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(values[i], expected[i]) << "line " << i;
        // An end one bit short of the last quadruple leaves it out; an end
        // inside the first one leaves them all out.
        EXPECT_EQ(Layer3DecodeSpectrum(bytes.data(), (int32_t)bytes.size(), 1, 2, t, w.Bit - 1, values),
                  (int)expected.size() - 4);
        EXPECT_EQ(Layer3DecodeSpectrum(bytes.data(), (int32_t)bytes.size(), 1, 2, t, ends[0] - 1, values), 2);
    }
}

TEST(Layer3Huffman, DataThatStopsOrTablesThatDoNotExist)
{
    // Table 24's longest code, (0, 14), after as many (0, 0) codes as bring
    // its end to a byte's: whole, it reads back when its sign bit follows,
    // and not without it, nor cut short.
    const Layer3HuffmanTable &table = kLayer3Huffman[24];
    int longest = 0;
    for (int v = 0; v < 256; v++)
        if (table.Lengths[v] > table.Lengths[longest]) longest = v;
    ASSERT_NE(longest % 16, 0);
    std::vector<uint8_t> bytes;
    BitWriter w{&bytes, 0};
    int zeros = 0;
    while ((w.Bit + table.Lengths[longest]) % 8 != 0 && zeros < 8)
    {
        w.Put(table.Codes[0], table.Lengths[0]);
        zeros++;
    }
    ASSERT_EQ((w.Bit + table.Lengths[longest]) % 8, 0);
    w.Put(table.Codes[longest], table.Lengths[longest]);
    const int whole = w.Bit / 8;
    const int lines = 2 * zeros + 2;
    w.Put(1, 1);   // the sign: negative
    int32_t values[576];
    ASSERT_EQ(Layer3DecodeSpectrum(bytes.data(), whole + 1, 24, lines, 0, w.Bit, values), lines);
    EXPECT_EQ(values[lines - 2], 0);
    EXPECT_EQ(values[lines - 1], -(longest % 16));
    EXPECT_EQ(Layer3DecodeSpectrum(bytes.data(), whole, 24, lines, 0, whole * 8, values), -1);
    EXPECT_EQ(Layer3DecodeSpectrum(bytes.data(), whole - 1, 24, lines, 0, whole * 8 - 8, values), -1);
    // Tables 4 and 14 do not exist; table 0 codes zeros without bits.
    const uint8_t any[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Layer3DecodeSpectrum(any, 8, 4, 2, 0, 64, values), -1);
    EXPECT_EQ(Layer3DecodeSpectrum(any, 8, 14, 2, 0, 64, values), -1);
    // Table 0: 10 zeros, then quadruples of table B (0b1111 is the value 0,
    // no signs) until the end at bit 64: 16 of them.
    ASSERT_EQ(Layer3DecodeSpectrum(any, 8, 0, 10, 1, 64, values), 10 + 64);
    for (int i = 0; i < 74; i++)
        ASSERT_EQ(values[i], 0) << i;
    // Arguments out of range are refused.
    EXPECT_EQ(Layer3DecodeSpectrum(any, 8, 1, 3, 0, 64, values), -1);
    EXPECT_EQ(Layer3DecodeSpectrum(any, 8, 1, 2, 0, 65, values), -1);
    EXPECT_EQ(Layer3DecodeSpectrum(any, 8, 32, 2, 0, 64, values), -1);
}
