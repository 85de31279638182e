// The demo's performance data loads through the real loaders and links: the demo cars land in
// different classes with believable launches and top speeds, their stored part sets run in
// ascending score, and the range records open every setting with every range mode in use.
#include "tools/DemoPerformanceData.h"

#include "base/MemoryPool.h"
#include "base/files/ChunkLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/career/PerformancePackageTable.h"
#include "performance/CarDataChunk.h"
#include "performance/CarPerformance.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformanceRatings.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoData.h"
#include "tools/LoadedDemoCars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

class DemoPerformanceDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallChunkLoaderTable();
        ASSERT_TRUE(Cars.Load());
        InstallCarPerformanceLinks();
        InstallCareerPerformanceLinks();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Cars.Unload());
        ResetCarPartDatabase();
        ResetPerformanceLinks();
        ResetRatingBounds();
    }
    LoadedDemoCars Cars;
};

TEST_F(DemoPerformanceDataTest, DemoCarsPerformApart)
{
    std::set<int> classes;
    for (int car = 0; car < GetDemoPerformanceCarCount(); car++)
    {
        SCOPED_TRACE(car);
        CarPerformance p;
        p.SetCarType(car);
        classes.insert(p.GetClass());
        EXPECT_GT(p.GetTimeTo60(), 2.5f);
        EXPECT_LT(p.GetTimeTo60(), 7.0f);
        EXPECT_GE(p.GetTopSpeed(), 55.0f);
        EXPECT_LE(p.GetTopSpeed(), 85.0f);
        for (float rating : {p.GetAccelerationRating(), p.GetHandlingRating(), p.GetTopSpeedRating()})
        {
            EXPECT_GT(rating, 0.03f);
            EXPECT_LT(rating, 1.0f);
        }
        const float index = p.GetPerformanceIndex(true, -1.0f);
        EXPECT_GT(index, 0.0f);
        EXPECT_LT(index, 10.0f);

        // The stored part sets run in ascending score, from the stock car to the full one.
        const uint8_t *first;
        const int count = GetStoredPartSets(car, &first);
        ASSERT_EQ(count, 7);
        for (int i = 1; i < count; i++)
            EXPECT_LT(GetPartSetScore(first + 16 * (i - 1)), GetPartSetScore(first + 16 * i));
        EXPECT_FLOAT_EQ(GetPartSetScore(first), p.GetScore());
        CarPerformance matched;
        matched.SetCarType(car);
        matched.MatchScore(10.0f, true, -1.0f);
        EXPECT_NEAR(matched.GetScore(), GetPartSetScore(first + 16 * 6), 1e-3f);
        EXPECT_EQ(matched.GetUpgrades().GetLevel(PERF_PACKAGE_TYPE_ENGINE), 3);
    }
    EXPECT_EQ(classes.size(), 3u);
    LookupTable reference;
    for (int c = 0; c < 4; c++)
        EXPECT_TRUE(CarPerformance::SetReferenceCurve(reference, c));
}

TEST_F(DemoPerformanceDataTest, RangeRecordsOpenEverySetting)
{
    CarPerformance p;
    p.SetCarType(0);
    p.GetUpgrades().InstallPackage(1, -1);
    p.Update(true, true, false);
    EXPECT_EQ(p.GetTuningSettings().GetAvailableCount(), TUNING_SETTING_COUNT);
    std::set<int> modes;
    for (const TuningRangeDesc &r : GetDemoTuningRanges())
        modes.insert(r.Mode);
    EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4}));
    // The speed limiter goes with the ECU parts 45, 46 and 51, and the render factor with 35, 36.
    p.GetUpgrades().InstallPackage(3, -1);
    p.Update(true, true, false);
    EXPECT_EQ(p.GetTuning(false).TopSpeedLimit, 0.0f);
    EXPECT_EQ(p.GetRenderPartFactor(), 1.0f);
}
