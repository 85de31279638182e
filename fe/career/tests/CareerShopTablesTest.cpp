// The career's tables for the shops: the demo's magazine records through the career database,
// the magazine unlock list, the rating points of parts and the links the shops read them by.
#include "fe/career/CareerShopTables.h"

#include "base/core/PrintChannels.h"
#include "customization/CustomizationLinks.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerGarageTables.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoCareerData.h"

#include <gtest/gtest.h>

#include <cstring>

// Runs the career's shop tables against a database image held in memory. Set-up writes the demo
// database into a byte buffer, loads it from there and empties the unlock list; the tests then
// install the links and read through them what the career side holds. Tear-down hands the same
// buffer back to Unload, so the buffer has to live as long as the fixture. It also resets the
// links and the unlock list, which are shared by the whole program and would otherwise leak into
// the next test.
class CareerShopTablesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SysSetPrintChannel(PRINT_CH_ALERT, false);
        ChunkWriter w;
        WriteDemoCareerDatabase(w);
        Bytes = w.Bytes().Bytes();
        PassFirstCareerDatabase();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        ClearMagazineUnlocks();
    }
    void TearDown() override
    {
        EXPECT_TRUE(CareerDatabase::Unload((bChunk *)Bytes.data()));
        ClearMagazineUnlocks();
        ResetCustomizationLinks();
        SysSetPrintChannel(PRINT_CH_ALERT, true);
    }
    std::vector<uint8_t> Bytes;
};

TEST_F(CareerShopTablesTest, TheDemoMagazinesEndWithTheDefaultRecord)
{
    InstallCareerCustomizationLinks();
    int count = 0;
    const MagazinePageRecord *defaultRecord = nullptr;
    const MagazinePageRecord *table = gCustomizationLinks.GetMagazineTable(&count, &defaultRecord);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 4);
    // The default record sits one past the counted ones: count is 4, yet the block holds a fifth
    // record.
    EXPECT_EQ(defaultRecord, table + 4);
    EXPECT_EQ(strncmp(table[0].Name, "MAG_TUNER_01", sizeof(table[0].Name)), 0);
    EXPECT_EQ(table[2].Id, 201);
    EXPECT_EQ(table[3].Kind, 4);
    EXPECT_FALSE(LoadCareerMagazines(table, 63)) << "not a whole number of records";
    EXPECT_FALSE(LoadCareerMagazines((const uint8_t *)table + 2, 64)) << "misaligned";
    // An empty load is accepted and drops the table, so the link below reports null and a count of
    // 0.
    EXPECT_TRUE(LoadCareerMagazines(nullptr, 0));
    EXPECT_EQ(gCustomizationLinks.GetMagazineTable(&count, &defaultRecord), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(CareerShopTablesTest, TheUnlockListKeepsOneStatePerIdUntilItIsFull)
{
    InstallCareerCustomizationLinks();
    EXPECT_EQ(gCustomizationLinks.GetMagazineUnlockState(201), 0);
    EXPECT_TRUE(SetMagazineUnlockState(201, 1));
    EXPECT_TRUE(SetMagazineUnlockState(201, 2));
    EXPECT_EQ(gCustomizationLinks.GetMagazineUnlockState(201), 2);
    // Id 201 holds one place, because its second state replaced the first, so one fewer new id
    // than the list's size still fits.
    for (int id = 0; id < CAREER_MAGAZINE_UNLOCKS - 1; id++)
        EXPECT_TRUE(SetMagazineUnlockState(1000 + id, 1));
    EXPECT_FALSE(SetMagazineUnlockState(5000, 1)) << "the list is full";
    EXPECT_EQ(GetMagazineUnlockState(5000), 0);
}
