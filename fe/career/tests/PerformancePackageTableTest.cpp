/*
 * Builds a career database chunk in memory, loads it, and checks what the package table and the
 * tuning range records hold afterwards. The fixture keeps the bytes as a member because Unload
 * takes the same chunk that Load was given. TearDown unloads whatever a test left loaded and
 * resets the performance links. Damage is made either in the descriptions before they are written
 * or in the finished bytes.
 */
#include "fe/career/PerformancePackageTable.h"

#include "base/core/PrintChannels.h"
#include "fe/career/CareerDatabase.h"
#include "performance/PerformanceLinks.h"
#include "performance/PerformanceUpgrades.h"
#include "performance/TuningSettings.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoPerformanceData.h"

#include <gtest/gtest.h>

class PerformancePackageTableTest : public ::testing::Test
{
  protected:
    // Alerts are muted because several tests load damaged data on purpose; TearDown turns them
    // back on.
    void SetUp() override { SysSetPrintChannel(PRINT_CH_ALERT, false); }
    void TearDown() override
    {
        if (!Bytes.empty())
            EXPECT_TRUE(CareerDatabase::Unload((bChunk *)Bytes.data()));
        ResetPerformanceLinks();
        SysSetPrintChannel(PRINT_CH_ALERT, true);
    }
    bool Load(const std::vector<PerformancePackageDesc> &packages, const std::vector<TuningRangeDesc> &ranges)
    {
        ChunkWriter w;
        WriteCareerPerformanceChunk(w, packages, ranges);
        Bytes = w.Bytes().Bytes();
        PassFirstCareerDatabase();
        return CareerDatabase::Load((bChunk *)Bytes.data());
    }
    std::vector<uint8_t> Bytes;
};

TEST_F(PerformancePackageTableTest, DatabaseHandsDownPackagesAndRanges)
{
    ASSERT_TRUE(Load(GetDemoPerformancePackages(), GetDemoTuningRanges()));
    EXPECT_EQ(PerformancePackageTable::GetCount(), 30);
    ASSERT_NE(PerformancePackageTable::Find(PERF_PACKAGE_TYPE_ECU, 3), nullptr);
    EXPECT_EQ(PerformancePackageTable::Find(PERF_PACKAGE_TYPE_ECU, 3)->Parts[0].Id, 46);
    EXPECT_EQ(PerformancePackageTable::Find(PERF_PACKAGE_TYPE_ECU, 4), nullptr);
    ASSERT_NE(PerformancePackageTable::GetPart(30), nullptr);
    EXPECT_EQ(PerformancePackageTable::GetPart(30)->Prerequisites[0], 28);
    // The demo part ids end at 67, so 68 is the first one that finds nothing.
    EXPECT_EQ(PerformancePackageTable::GetPart(68), nullptr);
    EXPECT_EQ(PerformancePackageTable::GetPackage(30), nullptr);
    EXPECT_EQ(GetTuningRangeRecordCount(), (int)GetDemoTuningRanges().size());

    // Through the performance model's links once installed.
    PerformanceUpgrades u;
    // The table is already loaded here, yet nothing is installed: the upgrades reach it through
    // the links alone.
    EXPECT_EQ(u.InstallPackage(3, -1), 0);
    InstallCareerPerformanceLinks();
    EXPECT_EQ(u.InstallPackage(3, -1), 68);
    EXPECT_NEAR(u.ComputeCategoryLevel(PERF_PACKAGE_TYPE_TIRES), 1.0f, 1e-6f);

    EXPECT_TRUE(CareerDatabase::Unload((bChunk *)Bytes.data()));
    // Emptying the buffer tells TearDown that there is nothing left to unload.
    Bytes.clear();
    EXPECT_EQ(PerformancePackageTable::GetCount(), 0);
    EXPECT_EQ(PerformancePackageTable::GetPart(30), nullptr);
    EXPECT_EQ(GetTuningRangeRecordCount(), 0);
}

TEST_F(PerformancePackageTableTest, DamagedPackagesAreLeftOut)
{
    std::vector<PerformancePackageDesc> packages = GetDemoPerformancePackages();
    // Six packages get one fault each, so 30 - 6 = 24 remain. The rest of the database still
    // loads.
    packages[0].Category = 10;
    packages[1].Level = 0;
    packages[2].Parts[0].Id = 68;
    packages[3].Parts[1].Removes[2] = 70;
    packages[4].Parts[0].Prerequisites[1] = -2;
    // Five parts: a part count past four.
    packages[5].Parts.insert(packages[5].Parts.end(), packages[6].Parts.begin(), packages[6].Parts.end());
    // Two parts of its own plus three copies of the next package's single part make five.
    packages[5].Parts.insert(packages[5].Parts.end(), packages[6].Parts.begin(), packages[6].Parts.end());
    packages[5].Parts.insert(packages[5].Parts.end(), packages[6].Parts.begin(), packages[6].Parts.end());
    ASSERT_EQ(packages[5].Parts.size(), 5u);
    ASSERT_TRUE(Load(packages, {}));
    EXPECT_EQ(PerformancePackageTable::GetCount(), 24);
    EXPECT_EQ(PerformancePackageTable::Find(0, 1), nullptr);
    // The demo packages run three levels to a category, so index 5 is category 1, level 3.
    EXPECT_EQ(PerformancePackageTable::Find(1, 3), nullptr);
    EXPECT_EQ(PerformancePackageTable::GetPart(0), nullptr);
    EXPECT_NE(PerformancePackageTable::Find(2, 1), nullptr);
    EXPECT_NE(PerformancePackageTable::GetPart(12), nullptr);
}

TEST_F(PerformancePackageTableTest, SubChunksPastTheDatabaseAndMisalignedRecordsAreRefused)
{
    ASSERT_TRUE(Load(GetDemoPerformancePackages(), GetDemoTuningRanges()));
    // The range records' sub-chunk now claims more than the database holds: the walk stops there.
    bChunk *database = (bChunk *)Bytes.data();
    bChunk *child = database->GetFirstChunk();
    // The loop has no end test: it relies on the writer having put a range sub-chunk into the
    // database.
    while (child->GetID() != BCHUNK_TUNING_RANGE_TABLE)
        child = child->GetNext();
    child->SetSize(child->GetSize() + 64);
    // Loaded again over the first load without an Unload between; the 0 ranges below show that the
    // earlier records do not linger.
    ASSERT_TRUE(CareerDatabase::Load(database));
    EXPECT_EQ(PerformancePackageTable::GetCount(), 30);
    EXPECT_EQ(GetTuningRangeRecordCount(), 0);

    // Records that are not 4-byte aligned are refused whole.
    alignas(4) static uint8_t buffer[380 + 4];
    EXPECT_FALSE(PerformancePackageTable::Load(buffer + 1, 380));
    // A refused load also empties the table; the 30 packages from before are gone.
    EXPECT_EQ(PerformancePackageTable::GetCount(), 0);
    EXPECT_FALSE(LoadTuningRangeRecords(buffer + 2, 24));
    // A sub-chunk passed in place of the database itself is refused.
    EXPECT_FALSE(CareerDatabase::Load(child));
}
