// The three career screens built over careers read from damaged save blocks (the garage fuzz
// seeds' career with bytes overwritten from a fixed pseudo-random sequence): the crib offers its items
// by the stage it reads, the world map lists at most 61 events in a region it can reach and its
// steps stay within its regions and entries, and every screen takes the pad's messages and
// frames without harm.
#include "fe/career/screens/CareerWorldMapScreen.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "fe/career/screens/tests/CareerScreensFixture.h"
#include "feng/FEMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using careerscreens::CareerScreensTest;

class CareerScreensOverLoadedCareersTest : public CareerScreensTest
{
  protected:
    void SetUp() override
    {
        CareerScreensTest::SetUp();
        LoadPackages({CRIB_PACKAGE, START_CAREER_PACKAGE, WORLD_MAP_PACKAGE});
    }

    // A career's save block as the garage fuzz seeds write one (entries in every progress state,
    // a stage and its completed stages by the seed), with 32 of its bytes then overwritten from a
    // fixed linear congruential sequence, read into a fresh career.
    static void ReadDamagedCareer(uint32_t seed)
    {
        static CareerSaveData career;
        career = CareerSaveData();
        career.Reset(false);
        for (uint32_t k = 0; k < 40; k++)
            career.FindOrAddEventEntry(0x9000u + k)->ProgressState = (uint8_t)(k % 6);
        career.CurrentStage = (int32_t)(seed % CAREER_STAGES);
        for (int r = 1; r < CAREER_STAGES; r++)
            career.Stages[r].Complete = (uint8_t)((seed >> (r % 4)) & 1);
        std::vector<uint8_t> block(CAREER_SAVE_BLOCK_SIZE);
        career.WriteBlock(block.data());
        uint32_t x = seed * 2654435761u + 1u;
        for (int i = 0; i < 32; i++)
        {
            x = x * 1664525u + 1013904223u;
            block[(x >> 8) % block.size()] = (uint8_t)(x >> 24);
        }
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        TheCareerSaveData.ReadBlock(block.data(), (int)block.size());
    }

    static void Pad(const char *package, std::initializer_list<uint32_t> messages, int times)
    {
        for (int i = 0; i < times; i++)
            for (uint32_t m : messages)
                Send(package, m);
    }
};

TEST_F(CareerScreensOverLoadedCareersTest, EachScreenIsBuiltAndDrivenOverDamagedCareers)
{
    int withMap = 0, withoutMap = 0, manyRegions = 0;
    for (uint32_t seed = 1; seed <= 24; seed++)
    {
        SCOPED_TRACE(seed);
        ReadDamagedCareer(seed);
        const int stage = TheCareerSaveData.CurrentStage;
        ASSERT_GE(stage, 0);
        ASSERT_LT(stage, CAREER_STAGES);

        uiCareerCrib *crib = Open<uiCareerCrib>(CRIB_PACKAGE);
        ASSERT_NE(crib, nullptr);
        EXPECT_EQ(crib->Scroller.Count(), stage >= CRIB_WORLD_MAP_FIRST_STAGE ? 8 : 7);
        Pad(CRIB_PACKAGE, {FE_MESSAGE_PAD_RIGHT}, 9);
        Pad(CRIB_PACKAGE, {FE_MESSAGE_PAD_LEFT}, 9);
        Frames(3);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);

        UIStartCareer *start = Open<UIStartCareer>(START_CAREER_PACKAGE);
        ASSERT_NE(start, nullptr);
        Pad(START_CAREER_PACKAGE, {FE_MESSAGE_PAD_RIGHT, FE_MESSAGE_ICON_STOP_DIM}, 3);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);

        CribWorldMapScreen *map = Open<CribWorldMapScreen>(WORLD_MAP_PACKAGE);
        ASSERT_NE(map, nullptr);
        int regions = 0;
        while (regions + 1 < CAREER_STAGES && TheCareerSaveData.GetStageCompleteFlag(regions + 1))
            regions++;
        EXPECT_EQ(map->RegionCount, regions);
        (stage >= CRIB_WORLD_MAP_FIRST_STAGE ? withMap : withoutMap)++;
        manyRegions += regions >= 2 ? 1 : 0;
        for (int step = 0; step < CAREER_STAGES + 1; step++)
        {
            Pad(WORLD_MAP_PACKAGE, {FE_MESSAGE_PAD_DOWN}, 5);
            Frames(2);
            EXPECT_LE(map->EntryCount, WORLD_MAP_MAX_ENTRIES);
            EXPECT_GE(map->EntryCount, 1) << "the region summary at least";
            EXPECT_LT(map->Current, map->EntryCount);
            EXPECT_GE(map->CurrentRegion, 1);
            EXPECT_LE(map->CurrentRegion, regions > 0 ? regions : 1);
            Send(WORLD_MAP_PACKAGE, FE_MESSAGE_PAD_RIGHT);
        }
        Pad(WORLD_MAP_PACKAGE, {FE_MESSAGE_PAD_LEFT, FE_MESSAGE_PAD_UP}, CAREER_STAGES);
        Frames(10);
        EXPECT_EQ(map->CurrentRegion, 1);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
    // The sequence reaches both kinds of crib and a world map of several regions.
    EXPECT_GT(withMap, 0);
    EXPECT_GT(withoutMap, 0);
    EXPECT_GT(manyRegions, 0);
}

} // namespace
