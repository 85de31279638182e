/*
 * Checks the random generator and the tick counter. The generator has a global seed and variants
 * that work on a caller's seed, and each draw advances the seed it uses. The ticker shifts a fast
 * counter down so that long spans fit, and its tests replace the frequency or the clock and
 * restore them at the end.
 */
#include "base/bRandom.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(bRandom, StepFromTheDefaultSeed)
{
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    unsigned int next;
    bNextRandomSeed(0x12345678u, &next);
    unsigned int s = 0x12345678u ^ 0x1D872B41u;
    EXPECT_EQ(next, (((s >> 5) ^ s) << 27) ^ (s >> 5));
    // The draw uses the seed before the step: 0x12345678 is 305419896, whose remainder by 100 is
    // 96.
    EXPECT_EQ(bRandom(100), 96u);
    EXPECT_EQ(bGetRandomSeed(), next);
    EXPECT_EQ(bRandom(1), 0u);
    unsigned int after;
    bNextRandomSeed(next, &after);
    EXPECT_EQ(bGetRandomSeed(), after) << "bRandom(1) still advances the seed";
    EXPECT_EQ(bRandom(0), 0u);
}

TEST(bRandom, SeededSequencesAreIndependentAndRepeat)
{
    unsigned int a = 42, b = 42;
    bSetRandomSeed(7);
    for (int i = 0; i < 50; i++)
    {
        unsigned int x = bRandomSeeded(1000, &a);
        EXPECT_LT(x, 1000u);
        EXPECT_EQ(x, bRandomSeeded(1000, &b));
        float f = bRandomFloatSeeded(2.0f, &a);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 2.0f);
        // The float draw must be repeated on b, or the two sequences would fall out of step.
        bRandomFloatSeeded(2.0f, &b);
    }
    EXPECT_EQ(bGetRandomSeed(), 7u);
}

TEST(bRandom, FloatNeverReachesItsLimit)
{
    // The seed whose remainder is the largest, 0x7FFFFFFE.
    unsigned int seed = 0x7FFFFFFEu;
    // As floats, 0x7FFFFFFE and 0x7FFFFFFF both round to 2^31, so a plain quotient would be
    // exactly 1.
    EXPECT_LT(bRandomFloatSeeded(1.0f, &seed), 1.0f);
    seed = 0xFFFFFFFDu; // 0xFFFFFFFD mod 0x7FFFFFFF = 0x7FFFFFFE
    EXPECT_LT(bRandomFloatSeeded(1.0f, &seed), 1.0f);
    seed = 0;
    EXPECT_EQ(bRandomFloatSeeded(1.0f, &seed), 0.0f);
}

TEST(Ticker, ShiftCoversAMinute)
{
    bInitTickerFrequency(3579545.0);
    EXPECT_EQ(bGetTickerShift(), 0);
    bInitTickerFrequency(3.0e9);
    // A minute at 3 GHz is 1.8e11 counts. Shifted by 7 it is about 1.4e9 and fits in 31 bits;
    // shifted by 6 it would not.
    EXPECT_EQ(bGetTickerShift(), 7);
    EXPECT_FLOAT_EQ(bGetTickerDifference(1000, 2000), 1000.0f * 128.0f * (1000.0f / 3.0e9f));
    EXPECT_EQ(bGetTickerDifference(2000, 1000), 0.0f);
    bInitTicker();
}

TEST(Ticker, MeasuresTheCounter)
{
    PlatformUseVirtualClock(PlatformCounterFrequency() / 1000); // 1 ms per read
    bInitTicker();
    unsigned int start = bGetTicker();
    PlatformAdvanceVirtualClock(PlatformCounterFrequency() / 10);
    float ms = bGetTickerDifferenceToNow(start);
    // The clock moves 100 ms by hand and 1 ms for the closing read.
    EXPECT_NEAR(ms, 101.0f, 1.0f);
    PlatformUseRealClock();
}

} // namespace
