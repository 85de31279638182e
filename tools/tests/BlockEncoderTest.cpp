// The block encoders must reach every path of the decoders: these tests read the
// encoders' output token by token (or, for HUFF, its code table) and check that
// each kind of token and table entry appears, and that the blocks decode back.
#include "base/files/CompressedBlock.h"
#include "tools/ByteWriter.h"
#include "tools/CompEncoder.h"
#include "tools/HuffEncoder.h"
#include "tools/JdlzEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static void ExpectRoundTrip(const Bytes &block, const Bytes &data)
{
    Bytes out(data.size() + 1, 0xA5);
    ASSERT_EQ(Decompress(block.data(), (int)block.size(), out.data(), (int)data.size()), (int)data.size());
    EXPECT_EQ(out.back(), 0xA5);
    out.pop_back();
    EXPECT_TRUE(out == data);
}

// What kinds of LZ token a block holds.
struct LzTokenKinds
{
    int Literals = 0;
    int NearMatches = 0;        // JDLZ only
    int FarMatches = 0;         // JDLZ only
    int Overlapping = 0;        // distance below length: the copy reads what it writes
    int LongestLength = 0;
    int LongestDistance = 0;
    int LongestFarLength = 0;   // JDLZ only
    int LongestNearLength = 0;  // JDLZ only
};

// Walks a JDLZ block's tokens with the flag bytes where the decoder reads them.
static LzTokenKinds ReadJdlzTokens(const Bytes &block)
{
    LzTokenKinds k;
    const uint32_t total = block[12] | block[13] << 8 | block[14] << 16 | (uint32_t)block[15] << 24;
    size_t at = 18;
    uint32_t f = block[16] | 0x100u;
    uint32_t g = block[17] | 0x100u;
    while (at < total)
    {
        if (f & 1)
        {
            uint32_t b0 = block[at], b1 = block[at + 1];
            int length, distance;
            if (g & 1)
            {
                length = (int)(((b0 >> 4) << 8 | b1) + 3);
                distance = (int)(b0 & 0x0F) + 1;
                k.NearMatches++;
                k.LongestNearLength = std::max(k.LongestNearLength, length);
            }
            else
            {
                length = (int)((b0 & 0x1F) + 3);
                distance = (int)(((b0 >> 5) << 8 | b1) + 17);
                k.FarMatches++;
                k.LongestFarLength = std::max(k.LongestFarLength, length);
            }
            k.Overlapping += distance < length;
            k.LongestLength = std::max(k.LongestLength, length);
            k.LongestDistance = std::max(k.LongestDistance, distance);
            g >>= 1;
            at += 2;
        }
        else
        {
            k.Literals++;
            at++;
        }
        f >>= 1;
        if (f == 1 && at < total)
            f = block[at++] | 0x100u;
        if (g == 1 && at < total)
            g = block[at++] | 0x100u;
    }
    return k;
}

// Walks a COMP block's tokens, 16 per flag word.
static LzTokenKinds ReadCompTokens(const Bytes &block)
{
    LzTokenKinds k;
    size_t at = 16;
    uint32_t c = 1;
    while (at < block.size())
    {
        if (c == 1)
        {
            c = block[at] | block[at + 1] << 8 | 0x10000u;
            at += 2;
        }
        if (c & 1)
        {
            uint32_t b0 = block[at], b1 = block[at + 1];
            int distance = (int)(((b0 & 0xF0) << 4) | b1);
            int length = (int)(b0 & 0x0F) + 3;
            k.Overlapping += distance < length;
            k.LongestLength = std::max(k.LongestLength, length);
            k.LongestDistance = std::max(k.LongestDistance, distance);
            at += 2;
        }
        else
        {
            k.Literals++;
            at++;
        }
        c >>= 1;
    }
    return k;
}

// Runs of one byte, a repeating short pattern, noise, and far copies of earlier noise.
static Bytes LzSample()
{
    std::mt19937 rng(3);
    Bytes b(6000, 0x42);
    for (int i = 0; i < 600; i++)
        b.push_back("ROAD_"[i % 5]);
    size_t noise = b.size();
    for (int i = 0; i < 3000; i++)
        b.push_back((uint8_t)rng());
    for (int copy = 0; copy < 20; copy++)
    {
        size_t from = noise + rng() % 500;
        for (int i = 0; i < 60; i++)
            b.push_back(b[from + i]);
        for (int i = 0; i < 40; i++)
            b.push_back((uint8_t)rng());
    }
    return b;
}

TEST(BlockEncoder, JdlzReachesNearFarLongAndOverlappingMatches)
{
    Bytes data = LzSample();
    ByteWriter w;
    EncodeJDLZ(data.data(), data.size(), &w);
    Bytes block = w.Bytes();
    LzTokenKinds k = ReadJdlzTokens(block);
    EXPECT_GT(k.Literals, 0);
    EXPECT_GT(k.NearMatches, 0);
    EXPECT_GT(k.FarMatches, 0);
    EXPECT_GT(k.Overlapping, 0);
    EXPECT_EQ(k.LongestNearLength, 4098); // the 6000-byte run needs the longest near match
    EXPECT_EQ(k.LongestFarLength, 34);    // the 60-byte far copies are cut to the longest far match
    EXPECT_GT(k.LongestDistance, 256);    // far distances use the high bits of the first byte
    ExpectRoundTrip(block, data);
}

TEST(BlockEncoder, CompReachesRunsLongMatchesAndFarDistances)
{
    Bytes data = LzSample();
    ByteWriter w;
    EncodeCOMP(data.data(), data.size(), &w);
    Bytes block = w.Bytes();
    LzTokenKinds k = ReadCompTokens(block);
    EXPECT_GT(k.Literals, 0);
    EXPECT_GT(k.Overlapping, 0);
    EXPECT_EQ(k.LongestLength, 18);
    EXPECT_GT(k.LongestDistance, 255);
    ExpectRoundTrip(block, data);
}

// The code table at the head of a HUFF stream, read back as the decoder reads it.
struct HuffTable
{
    uint32_t Type = 0;
    int Clue = 0;
    int ClueLength = 0;
    int MaxLength = 0;
    int LongNonClueCodes = 0; // codes over 8 bits for symbols other than the clue
};

class StreamBits
{
public:
    explicit StreamBits(const uint8_t *data) : mData(data), mBit(0) {}
    uint32_t Get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; i++, mBit++)
            v = v << 1 | ((mData[mBit >> 3] >> (7 - (mBit & 7))) & 1);
        return v;
    }
    uint32_t GetNumber()
    {
        if (Get(1))
            return Get(2);
        int zeros = 1;
        while (Get(1) == 0)
            zeros++;
        int n = zeros + 2;
        return Get(n) + (1u << n) - 4;
    }

private:
    const uint8_t *mData;
    size_t mBit;
};

static HuffTable ReadHuffTable(const Bytes &block)
{
    HuffTable t;
    StreamBits bits(block.data() + 16);
    t.Type = bits.Get(16);
    int sizeBits = (t.Type & 0x8000) ? 32 : 24;
    if (t.Type & 0x100)
        bits.Get(sizeBits);
    bits.Get(sizeBits);
    t.Clue = (int)bits.Get(8);
    std::vector<int> counts(1, 0);
    uint32_t v = 0;
    int total = 0;
    for (int length = 1; length <= 16; length++)
    {
        int count = (int)bits.GetNumber();
        counts.push_back(count);
        v = 2 * v + count;
        total += count;
        if (count != 0 && v == (1u << length))
        {
            t.MaxLength = length;
            break;
        }
    }
    bool taken[256] = {};
    int p = 255;
    int length = 1;
    int left = counts[1];
    for (int i = 0; i < total; i++)
    {
        uint32_t step = bits.GetNumber() + 1;
        while (step != 0)
        {
            p = (p + 1) & 255;
            if (!taken[p])
                step--;
        }
        taken[p] = true;
        while (left == 0)
            left = counts[++length];
        left--;
        if (p == t.Clue)
            t.ClueLength = length;
        else if (length > 8)
            t.LongNonClueCodes++;
    }
    return t;
}

TEST(BlockEncoder, HuffReachesEveryTableKind)
{
    // Bytes with halving frequencies over all 256 values: an unlimited code would be
    // far deeper than 16 bits, so the encoder must flatten it to exactly 16.
    std::mt19937 rng(5);
    Bytes skewed(100000);
    for (auto &b : skewed)
    {
        int s = 0;
        while (s < 255 && (rng() & 1))
            s++;
        b = (uint8_t)s;
    }
    for (int s = 0; s < 256; s++)
        skewed.push_back((uint8_t)s);

    Bytes clueCommon;
    for (int i = 0; i < 400; i++)
        clueCommon.push_back(i % 3 == 0 ? 'x' : (uint8_t)('a' + i % 7));

    struct Case
    {
        const char *name;
        const Bytes *data;
        int clue;
        bool shortClue; // the clue's code fits the 8-bit table (its entries are escapes)
    } cases[] = {
        {"rare clue among 256 symbols", &skewed, -1, false},
        {"common clue", &clueCommon, 'x', true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        HuffEncodeOptions options;
        options.Clue = c.clue;
        options.MinRun = 0;
        ByteWriter w;
        EncodeHUFF(c.data->data(), c.data->size(), &w, options);
        Bytes block = w.Bytes();
        HuffTable t = ReadHuffTable(block);
        if (c.clue >= 0)
        {
            EXPECT_EQ(t.Clue, c.clue);
        }
        if (c.shortClue)
        {
            EXPECT_LE(t.ClueLength, 8);
        }
        else
        {
            EXPECT_GT(t.ClueLength, 8);
            EXPECT_EQ(t.MaxLength, 16);
            EXPECT_GT(t.LongNonClueCodes, 0);
        }
        EXPECT_GT(t.ClueLength, 0);
        ExpectRoundTrip(block, *c.data);
    }
}
