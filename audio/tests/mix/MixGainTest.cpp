// The mixer's gain law (levels to linear gains and back) and its response curves.
#include "audio/mix/MixGain.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(MixGain, LevelToLinearPoints)
{
    struct Case
    {
        int32_t Mb;
        int32_t Linear;
    } cases[] = {
        {0, 0x7FFF},       {250, 0x7FFF},        {-602, 16365},  // half of unity, read from the table's last entry
        {-1204, 8182},     {-5631, 50},          {-5632, 0},     // 49 and less is cut to silence
        {-6020, 0},        {MIX_SILENCE_MB, 0},  {-10001, 0},    {INT_MIN, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MixDbToLinear(c.Mb), c.Linear) << c.Mb;
}

TEST(MixGain, LevelToLinearFollowsTheDecibelLawAndNeverRises)
{
    int32_t previous = MixDbToLinear(0);
    for (int32_t mb = -1; mb >= -5000; mb--)
    {
        const int32_t linear = MixDbToLinear(mb);
        ASSERT_LE(linear, previous) << mb;
        previous = linear;
        const double expected = 32767.0 * std::pow(10.0, mb / 2000.0);
        ASSERT_NEAR(linear, expected, expected * 0.004 + 1.0) << mb;
    }
}

TEST(MixGain, LinearToLevel)
{
    EXPECT_EQ(MixLinearToDb(0x7FFF), -1);
    EXPECT_EQ(MixLinearToDb(1), -8429);
    EXPECT_EQ(MixLinearToDb(0), MIX_SILENCE_MB);
    EXPECT_EQ(MixLinearToDb(-40), MIX_SILENCE_MB);
    EXPECT_EQ(MixLinearToDb(0x12345), -1);  // above unity counts as unity
    // Level -> linear -> level comes back within a few millibels over the usable range.
    for (int32_t mb = 0; mb >= -4000; mb -= 7)
        ASSERT_NEAR(MixLinearToDb(MixDbToLinear(mb)), mb, 4) << mb;
}

TEST(MixGain, TablesHoldTheirEnds)
{
    EXPECT_EQ(MixTableA()[0], 32767);
    EXPECT_EQ(MixTableA()[MIX_TABLE_A_SIZE - 1], 0);
    EXPECT_EQ(MixTableB()[0], 0);
    EXPECT_EQ(MixTableB()[MIX_TABLE_B_SIZE - 1], 32767);
    EXPECT_EQ(MixTableL()[0], 0);
    EXPECT_EQ(MixTableL()[MIX_TABLE_L_SIZE - 1], 601);
    EXPECT_EQ(MixTableT()[0], 0x7FFF);
    EXPECT_EQ(MixTableT()[2], 16384);
}

TEST(MixGain, CurvesFallAndOddShapesMirror)
{
    for (int even = 0; even <= 8; even += 2)
    {
        EXPECT_NEAR(MixCurve(even, 0, false), 0x7FFF, 40) << even;
        EXPECT_LT(MixCurve(even, 0x7FFF, false), 600) << even;
        for (int32_t x = 0; x <= 0x7FFF; x += 97)
        {
            ASSERT_LE(MixCurve(even, x + 97 > 0x7FFF ? 0x7FFF : x + 97, false), MixCurve(even, x, false) + 1)
                << even << " " << x;
            ASSERT_EQ(MixCurve(even + 1, x, false), MixCurve(even, 0x7FFF - x, false)) << even << " " << x;
            const int32_t db = MixCurve(even, x, true);
            ASSERT_TRUE(db >= -9600 || db == MIX_SILENCE_MB) << even << " " << x;
            if (db != MIX_SILENCE_MB) ASSERT_EQ(MixCurve(even + 1, x, true), -db) << even << " " << x;
        }
    }
    // Squared shapes are twice the level of their base shape.
    EXPECT_EQ(MixCurve(2, 0x5000, true), 2 * MixCurve(0, 0x5000, true));
    EXPECT_EQ(MixCurve(8, 0x2000, false), 0x7FFF - 0x2000);
    EXPECT_EQ(MixCurve(10, 0x2000, false), 0);
    EXPECT_EQ(MixCurve(-1, 0x2000, true), 0);
    // Out-of-range x is clamped, not read past the tables.
    EXPECT_EQ(MixCurve(0, -500, false), MixCurve(0, 0, false));
    EXPECT_EQ(MixCurve(4, 0x40000, false), MixCurve(4, 0x7FFF, false));
}

TEST(MixGain, CrossfadeMovesFromTheFirstPointToTheSecond)
{
    // At angle 0 only the first point counts; towards 0x3FFF the second one takes over.
    EXPECT_EQ(MixCrossfade(8, 0, 0x7FFF, 0), MixLinearToDb(0x7FFF * 0x7FFF >> 15));
    EXPECT_LT(MixCrossfade(8, 0, 0x7FFF, 0x3FFF), -7000);
    const int32_t half = MixCrossfade(8, 0, 0x7FFF, 0x2000);
    EXPECT_NEAR(half, -602, 10);
}
