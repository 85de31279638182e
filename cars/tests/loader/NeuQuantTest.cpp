#include "cars/loader/NeuQuant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

static int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int k = 0; k < 4; k++)
        d += abs((int)((a >> (8 * k)) & 0xFF) - (int)((b >> (8 * k)) & 0xFF));
    return d;
}

TEST(NeuQuant, LearnsClustersInFourChannels)
{
    // Four clusters that differ in gloss as well as colour; 2000 samples of small noise.
    const uint32_t centres[4] = {0x10E01020, 0xF020E010, 0x80808080, 0x20F0F0F0};
    std::vector<uint32_t> colours;
    unsigned seed = 7;
    for (int i = 0; i < 2000; i++)
    {
        uint32_t c = centres[i % 4];
        uint32_t out = 0;
        for (int k = 0; k < 4; k++)
        {
            seed = seed * 1103515245 + 12345;
            int v = (int)((c >> (8 * k)) & 0xFF) + (int)((seed >> 16) % 7) - 3;
            out |= (uint32_t)(v < 0 ? 0 : (v > 255 ? 255 : v)) << (8 * k);
        }
        colours.push_back(out);
    }
    NeuQuant nq;
    nq.Learn(colours.data(), (int)colours.size(), 16, 1);
    EXPECT_EQ(nq.GetSize(), 16);
    for (uint32_t c : centres)
        EXPECT_LE(Distance(nq.GetColour(nq.Map(c)), c), 24) << std::hex << c;
    // Map finds the nearest entry: no entry is closer than the one it returns.
    for (int i = 0; i < 200; i++)
    {
        uint32_t c = colours[i * 7];
        int best = Distance(nq.GetColour(nq.Map(c)), c);
        for (int e = 0; e < nq.GetSize(); e++)
            EXPECT_GE(Distance(nq.GetColour(e), c), best);
    }
}

TEST(NeuQuant, TinyInputs)
{
    uint32_t one = 0x11223344;
    NeuQuant nq;
    nq.Learn(&one, 1, 1, 20);
    EXPECT_EQ(nq.Map(one), 0);
    nq.Learn(nullptr, 0, 300, 20);
    EXPECT_EQ(nq.GetSize(), 256);
}

TEST(NeuQuant, ShortListsKeepTheSamplingFactor)
{
    // 400 colours with factor 20 give 20 samples, taken at positions k x 499 mod 400. Only those
    // are red; the 380 others are blue and must not be learnt (a quantiser that samples every
    // colour of a short list would learn blue).
    const uint32_t red = 0xFF0000FF;
    const uint32_t blue = 0xFFFF0000;
    std::vector<uint32_t> colours(400, blue);
    for (int k = 0; k < 20; k++)
        colours[(k * 499) % 400] = red;
    NeuQuant nq;
    nq.Learn(colours.data(), (int)colours.size(), 4, 20);
    EXPECT_LE(Distance(nq.GetColour(nq.Map(red)), red), 8);
    EXPECT_GT(Distance(nq.GetColour(nq.Map(blue)), blue), 200);

    // The same list sampled in full learns both colours.
    nq.Learn(colours.data(), (int)colours.size(), 4, 1);
    EXPECT_LE(Distance(nq.GetColour(nq.Map(blue)), blue), 8);
}
