// Engine sample files: the header checks, the speed and cycle look-ups over
// small tables, the cycle search against a scan of a real sweep's table, and
// block decoding with its saturation.
#include "audio/engine/GinData.h"
#include "tools/DemoEngineFiles.h"
#include "tools/GinWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// A recording of S silent samples with the given tables.
GinRecording Recording(std::vector<int32_t> speeds, std::vector<int32_t> cycles, int samples = 1000)
{
    // The remaining fields keep their defaults, among them the speed range of 1000 to 9000 that
    // the expected values below rest on.
    GinRecording r;
    r.SpeedTable = std::move(speeds);
    r.CycleTable = std::move(cycles);
    r.Samples.assign((size_t)samples, 0.0f);
    return r;
}

// These overwrite four bytes in place and leave the file's size alone. The copy goes through
// memcpy because a byte offset need not be aligned for the type; the caller keeps at + 4 within
// the file.
void PutInt(std::vector<uint8_t> &f, size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); }
void PutFloat(std::vector<uint8_t> &f, size_t at, float v) { std::memcpy(&f[at], &v, 4); }

} // namespace

TEST(GinDataTest, SpeedsMapThroughTheTableAndClampAtTheEnds)
{
    // Five entries make four steps over 1000..9000, so each covers 2000. A speed of 2000 is half a
    // step, giving 50 between 0 and 100; 8000 is 3.5 steps, giving 600 between 400 and 800.
    const std::vector<uint8_t> file = BuildGinFile(Recording({0, 100, 200, 400, 800}, {0, 10, 30, 60, 100}));
    GinData d;
    ASSERT_TRUE(d.Parse(file.data(), file.size()));
    const struct
    {
        float Speed;
        int32_t Position;
    } cases[] = {{0.0f, 0}, {1000.0f, 0}, {2000.0f, 50}, {5000.0f, 200}, {8000.0f, 600}, {9000.0f, 800}, {20000.0f, 800}};
    for (const auto &c : cases)
        EXPECT_EQ(d.PositionForSpeed(c.Speed), c.Position) << c.Speed;
}

TEST(GinDataTest, CycleLengthIsTheCentralDifferenceOneSidedAtTheEnds)
{
    // The cycle boundaries are what matters here; the two speed entries just give the file a valid
    // speed table. Boundary 2 has the length (60 - 10) / 2 = 25, while the ends take their single
    // neighbouring gap, 10 and 40.
    const std::vector<uint8_t> file = BuildGinFile(Recording({0, 1}, {0, 10, 30, 60, 100}));
    GinData d;
    ASSERT_TRUE(d.Parse(file.data(), file.size()));
    EXPECT_EQ(d.MinCycleLength, 10);
    // Boundary lengths 10, 15, 25, 35, 40, interpolated between boundaries.
    const float cases[][2] = {{-3.0f, 10.0f}, {0.0f, 10.0f}, {0.5f, 12.5f}, {2.0f, 25.0f},
                              {3.5f, 37.5f},  {4.0f, 40.0f}, {9.0f, 40.0f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(d.CycleLength(c[0]), c[1]) << c[0];
    // Positions are interpolated between boundaries and clamped: 1.5 lies midway between 10 and
    // 30, hence 20.
    EXPECT_EQ(d.PositionForCycle(-1.0f), 0);
    EXPECT_EQ(d.PositionForCycle(1.5f), 20);
    EXPECT_EQ(d.PositionForCycle(7.0f), 100);
}

TEST(GinDataTest, NoStepsOrNoCyclesGivePositionAndLengthZero)
{
    // A table of one entry has no step to interpolate in. Such files still parse, but the look-ups
    // answer 0 rather than the lone entry's 500 or 40.
    const std::vector<uint8_t> noSteps = BuildGinFile(Recording({500}, {0, 10, 30}));
    const std::vector<uint8_t> noCycles = BuildGinFile(Recording({0, 500}, {40}));
    GinData a, b;
    ASSERT_TRUE(a.Parse(noSteps.data(), noSteps.size()));
    ASSERT_TRUE(b.Parse(noCycles.data(), noCycles.size()));
    for (float speed : {0.0f, 5000.0f, 9000.0f})
        EXPECT_EQ(a.PositionForSpeed(speed), 0);
    for (float x : {0.0f, 0.5f, 3.0f})
    {
        EXPECT_EQ(b.CycleLength(x), 0.0f);
        EXPECT_EQ(b.PositionForCycle(x), 0);
    }
    EXPECT_EQ(b.CycleForPosition(600), 0.0f);
}

TEST(GinDataTest, CycleSearchAgreesWithAScanOfASweepsTable)
{
    EngineSweepParams p;
    p.Seconds = 1.0f;
    const GinRecording r = SynthesizeEngineSweep(p);
    const std::vector<uint8_t> file = BuildGinFile(r);
    GinData d;
    ASSERT_TRUE(d.Parse(file.data(), file.size()));
    // The expected values come from the recording's own table, not from the parsed file, so
    // writing and reading are checked along with the search.
    const std::vector<int32_t> &e = r.CycleTable;
    ASSERT_GT(e.size(), 20u);
    // Positions only rise, so k can carry on from where the last one left it.
    size_t k = 0;
    // Starting 5 before the table and ending 4 past its last boundary covers the clamp at both
    // ends.
    for (int32_t pos = -5; pos < e.back() + 5; pos++)
    {
        // k stops at the last but one boundary, which keeps e[k + 1] inside the table. Within a
        // cycle the result is k plus the fraction covered; outside the table the two conditions
        // below replace it.
        while (k + 1 < e.size() - 1 && e[k + 1] <= pos)
            k++;
        float expected = (float)k + (float)(pos - e[k]) / (float)(e[k + 1] - e[k]);
        if (pos <= e.front()) expected = 0.0f;
        if (pos >= e.back()) expected = (float)(e.size() - 1);
        ASSERT_FLOAT_EQ(d.CycleForPosition(pos), expected) << pos;
    }
    // Each boundary must survive the round trip exactly: e[j] becomes cycle j, and cycle j becomes
    // e[j] again.
    for (size_t j = 0; j < e.size(); j++)
        EXPECT_EQ(d.PositionForCycle(d.CycleForPosition(e[j])), e[j]);
}

TEST(GinDataTest, FilesThatDoNotHoldTogetherAreRefused)
{
    const std::vector<uint8_t> good = BuildGinFile(Recording({0, 100, 999}, {0, 10, 30}, 1000));
    // The speed table's three entries start at byte 32, after the header, so the cycle table
    // starts at 44 and byte 40 is the last speed entry.
    const size_t cycles = 32 + 4 * 3;
    // Several rows sit close to a limit. The 1000 samples fill 32 blocks of 32, room for 1024, so
    // one more sample would still fit but 1032 does not. The huge step count needs 2^30 entries of
    // four bytes, a size that wraps to 0 in 32-bit arithmetic.
    struct Case
    {
        const char *What;
        // A plain function pointer accepts only lambdas without captures, so the cycle table's
        // offset is passed in.
        void (*Spoil)(std::vector<uint8_t> &f, size_t cycles);
    } cases[] = {
        {"magic", [](std::vector<uint8_t> &f, size_t) { f[4] = '3'; }},
        {"truncated blocks", [](std::vector<uint8_t> &f, size_t) { f.pop_back(); }},
        {"speed steps beyond the file", [](std::vector<uint8_t> &f, size_t) { PutInt(f, 16, 0x3FFFFFFF); }},
        {"negative cycle count", [](std::vector<uint8_t> &f, size_t) { PutInt(f, 20, -1); }},
        {"more samples than blocks", [](std::vector<uint8_t> &f, size_t) { PutInt(f, 24, 1000 + 32); }},
        {"speed entry past the end", [](std::vector<uint8_t> &f, size_t) { PutInt(f, 40, 1000); }},
        {"negative speed entry", [](std::vector<uint8_t> &f, size_t) { PutInt(f, 32, -1); }},
        {"cycle table standing still", [](std::vector<uint8_t> &f, size_t c) { PutInt(f, c + 4, 0); }},
        {"cycle table falling", [](std::vector<uint8_t> &f, size_t c) { PutInt(f, c + 8, 5); }},
        {"cycle boundary past the end", [](std::vector<uint8_t> &f, size_t c) { PutInt(f, c + 8, 1001); }},
        {"empty speed range", [](std::vector<uint8_t> &f, size_t) { PutFloat(f, 12, 1000.0f); }},
        {"inverted speed range", [](std::vector<uint8_t> &f, size_t) { PutFloat(f, 12, 500.0f); }},
        {"speed range not a number",
         [](std::vector<uint8_t> &f, size_t) { PutFloat(f, 12, std::numeric_limits<float>::quiet_NaN()); }},
    };
    GinData d;
    ASSERT_TRUE(d.Parse(good.data(), good.size()));
    for (const Case &c : cases)
    {
        std::vector<uint8_t> f = good;
        c.Spoil(f, cycles);
        // Binding the good file first gives the refusal something to clear; on an empty object the
        // zero checks below would pass by themselves.
        ASSERT_TRUE(d.Parse(good.data(), good.size()));
        EXPECT_FALSE(d.Parse(f.data(), f.size())) << c.What;
        // A refused file leaves nothing bound.
        EXPECT_EQ(d.SampleRate, 0) << c.What;
        EXPECT_EQ(d.Blocks, nullptr) << c.What;
        // The good file would answer 100 here, its middle entry, so 0 shows that the old tables
        // are gone.
        EXPECT_EQ(d.PositionForSpeed(5000.0f), 0) << c.What;
    }
    // 39 bytes end inside the speed table, after the 32-byte header and one whole entry.
    EXPECT_FALSE(d.Parse(good.data(), 39));
}

TEST(GinDataTest, BlocksDecodeAndSaturate)
{
    GinRecording r = Recording({0, 1}, {0, 32}, 64);
    std::vector<uint8_t> file = BuildGinFile(r);
    // The blocks end the file, 19 bytes for every 32 samples, so the two of them are found by
    // counting back from its end.
    const size_t blocks = file.size() - 2 * 19;
    // Block 0: samples 560 and -16, predictor 1, shift 0, codes 7 -1 7 -8 -8 -8 0 ...
    const uint8_t block0[19] = {0x31, 0x02, 0xF0, 0xFF, 0x7F, 0x78, 0x88};
    // Block 1: shift 13 adds nothing to the prediction (predictor 2).
    const uint8_t block1[19] = {0x02, 0x10, 0x0D, 0x10, 0x77, 0x77};
    // Each of a block's first two little-endian words holds a sample in its upper 12 bits and a
    // setting in its low 4. 0x0231 is sample 560 with predictor 1, and 0xFFF0 is -16 with shift 0.
    // The codes follow, high nibble first.
    std::memcpy(&file[blocks], block0, 19);
    std::memcpy(&file[blocks + 19], block1, 19);
    GinData d;
    ASSERT_TRUE(d.Parse(file.data(), file.size()));
    int16_t out[64];
    ASSERT_TRUE(d.ReadSamples(0, 64, out));
    // Saturation applies to the output, not to the history the predictor uses. The fifth value is
    // about 50018.8 before clamping, and 0.9375 x 50018.8 - 8 x 4096 gives 14125; predicting from
    // the clamped 32767 would give about -2049.
    const int16_t expected[] = {560, -16, 28657, 22770, 32767, 14125, -19526, -32768, -32768, -32768};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
    // 1.796875 x 4096 - 0.8125 x 4096, and on.
    EXPECT_EQ(out[32], 4096);
    // Block 1 begins at sample 32 with two samples of its own, so nothing of block 0's history
    // reaches it.
    EXPECT_EQ(out[33], 4096);
    EXPECT_EQ(out[34], 4032);
    EXPECT_EQ(out[35], 3917);

    // Reads past either end write nothing.
    int16_t keep[4] = {7, 7, 7, 7};
    EXPECT_FALSE(d.ReadSamples(-1, 2, keep));
    // Samples 62 and 63 exist but 64 does not, and the whole read is refused rather than
    // shortened.
    EXPECT_FALSE(d.ReadSamples(62, 3, keep));
    EXPECT_EQ(keep[0], 7);
    EXPECT_EQ(keep[3], 7);
    EXPECT_TRUE(d.ReadSamples(62, 2, keep));
}

TEST(GinDataTest, AnEncodedSweepReadsBackCloseInAnyOrder)
{
    EngineSweepParams p;
    p.Seconds = 0.5f;
    const GinRecording r = SynthesizeEngineSweep(p);
    const std::vector<uint8_t> file = BuildGinFile(r);
    GinData d;
    ASSERT_TRUE(d.Parse(file.data(), file.size()));
    const int n = (int)r.Samples.size();
    std::vector<int16_t> whole((size_t)n);
    ASSERT_TRUE(d.ReadSamples(0, n, whole.data()));
    double signal = 0.0, error = 0.0;
    for (int i = 0; i < n; i++)
    {
        signal += (double)r.Samples[(size_t)i] * r.Samples[(size_t)i];
        error += ((double)whole[(size_t)i] - r.Samples[(size_t)i]) * ((double)whole[(size_t)i] - r.Samples[(size_t)i]);
    }
    // More than 20 dB means that the squared error is below a hundredth of the signal's energy.
    EXPECT_GT(10.0 * std::log10(signal / error), 20.0);
    // Backward reads in odd pieces cross blocks through the one-block cache.
    std::vector<int16_t> pieces((size_t)n);
    // A full piece of 37 is longer than a block of 32, so it has to cross at least one block
    // boundary.
    for (int end = n; end > 0; end -= 37)
    {
        // The last piece is cut at sample 0: an end of 20 gives a start of 0 and 20 samples.
        const int first = end - 37 > 0 ? end - 37 : 0;
        ASSERT_TRUE(d.ReadSamples(first, end - first, pieces.data() + first));
    }
    EXPECT_EQ(pieces, whole);
}

TEST(GinDataTest, TheDemoEngineFilesParseAndSweepTheirWay)
{
    for (int set = 0; set < DEMO_ENGINE_SETS; set++)
        for (int layer = 0; layer < 2; layer++)
        {
            const std::vector<uint8_t> file = BuildDemoEngineFile(set, layer);
            GinData d;
            ASSERT_TRUE(d.Parse(file.data(), file.size())) << set << " " << layer;
            EXPECT_EQ(d.SampleRate, 22050);
            EXPECT_FLOAT_EQ(d.MinSpeed, 1000.0f);
            EXPECT_FLOAT_EQ(d.MaxSpeed, 9000.0f);
            // The sweep rises through the recording, the deceleration layer falls.
            const int32_t low = d.PositionForSpeed(1500.0f), high = d.PositionForSpeed(8500.0f);
            // One comparison serves both layers: low < high must be true for layer 0 and false for
            // layer 1. Both speeds lie inside 1000..9000, so neither position comes from clamping.
            EXPECT_EQ(layer == 0, low < high) << set << " " << layer;
            // A cycle of the recording is two revolutions at the speed it belongs to.
            for (float speed : {2000.0f, 6000.0f})
            {
                const float cycle = d.CycleForPosition(d.PositionForSpeed(speed));
                // Two revolutions a cycle make the speed 2 x 60 x rate / length. At 6000 a cycle
                // is 441 samples long, as 120 x 22050 / 441 = 6000; at 2000 it is 1323.
                EXPECT_NEAR(120.0f * 22050.0f / d.CycleLength(cycle), speed, speed * 0.05f) << set << " " << layer;
            }
        }
}
