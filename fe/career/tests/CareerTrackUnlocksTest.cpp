// The quick race's tracks as the career opens them: a track is open once an event racing on it
// is completed, or at once when the event's race entry says so; a track no event races on stays
// shut offline and online, the free-roam group opens everything, and so does unlock-all.
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/CareerTrackUnlocks.h"
#include "fe/career/PartUnlockTests.h"
#include "feng/widgets/RaceOptionRowLinks.h"
#include "tools/CareerDatabaseRun.h"
#include "tools/CareerDatabaseWriter.h"
#include "tools/ChunkWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const uint32_t kCircuitEvent = 0xC1C1u;
const uint32_t kSprintEvent = 0x5151u;
const uint32_t kOpenEvent = 0x0E0Eu;

CareerEventRecord Event(uint32_t key, std::vector<CareerRaceEntry> races)
{
    CareerEventRecord e = {};
    e.Key = key;
    for (size_t i = 0; i < races.size(); i++)
        e.Races[i] = races[i];
    e.RaceCount = (uint8_t)races.size();
    return e;
}

class CareerTrackUnlocksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The circuit event races 4021 then 4100; the sprint event 4100 (its fifth entry is
        // beyond the used count); the open event's entry lets 4177 in before it is won, while
        // its second entry on 4021 does not.
        Events = {Event(kCircuitEvent, {{4021, 0, 0}, {4100, 1, 0}}), Event(kSprintEvent, {{4100, 0, 0}}),
                  Event(kOpenEvent, {{4177, 2, 0}, {4021, 0, 0}})};
        Events[1].Races[1] = {4500, 2, 0};
        PassFirstCareerDatabase();
        ChunkWriter w;
        w.BeginChunk(BCHUNK_CAREER_DATABASE);
        AddCareerTable(w, BCHUNK_CAREER_EVENTS, Events);
        w.EndChunk();
        Bytes = w.Bytes().Bytes();
        ASSERT_TRUE(CareerDatabase::Load((bChunk *)Bytes.data()));
        TheCareerSaveData = CareerSaveData();
        TheCareerSaveData.Reset(false);
        gUnlockAllSwitch = 0;
    }
    void TearDown() override
    {
        gUnlockAllSwitch = 1;
        CareerDatabase::Unload((bChunk *)Bytes.data());
        TheCareerSaveData = CareerSaveData();
        ResetRaceOptionRowLinks();
    }
    static void Complete(uint32_t key)
    {
        TheCareerSaveData.FindOrAddEventEntry(key)->ProgressState = CAREER_PROGRESS_COMPLETED;
    }

    std::vector<CareerEventRecord> Events;
    std::vector<uint8_t> Bytes;
};

TEST_F(CareerTrackUnlocksTest, ATrackOpensWhenAnEventRacingOnItIsCompletedOrItsEntryOpensIt)
{
    EXPECT_FALSE(IsTrackOpenedByCareer(4021));
    EXPECT_FALSE(IsTrackOpenedByCareer(4100));
    EXPECT_TRUE(IsTrackOpenedByCareer(4177));
    EXPECT_FALSE(IsTrackOpenedByCareer(4500)) << "an entry beyond the used races counts for nothing";
    EXPECT_FALSE(IsTrackOpenedByCareer(9999));

    TheCareerSaveData.FindOrAddEventEntry(kSprintEvent)->ProgressState = CAREER_PROGRESS_LOST;
    EXPECT_FALSE(IsTrackOpenedByCareer(4100));
    Complete(kSprintEvent);
    EXPECT_TRUE(IsTrackOpenedByCareer(4100));
    EXPECT_FALSE(IsTrackOpenedByCareer(4021));
    Complete(kCircuitEvent);
    EXPECT_TRUE(IsTrackOpenedByCareer(4021));

    EXPECT_TRUE(IsTrackEntryOpen(nullptr, 4021));
    EXPECT_TRUE(IsTrackEntryOpen(FindCareerRecord(kOpenEvent), 4177));
    EXPECT_FALSE(IsTrackEntryOpen(FindCareerRecord(kOpenEvent), 4021));
}

TEST_F(CareerTrackUnlocksTest, EachMaskGroupAsksItsOwnTestAndUnlockAllOpensEveryTrack)
{
    const struct
    {
        int Flags;
        int Track;
        bool Unlocked;
    } cases[] = {
        {1, 4021, false}, {1, 4177, true},  {504, 4021, false}, {504, 4177, true}, {8, 4177, true},
        {2, 4021, true},  {4, 9999, true},  {1 | 2, 4021, true}, {0, 4177, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTrackUnlockedByEvents(c.Flags, c.Track), c.Unlocked) << c.Flags << " " << c.Track;

    gUnlockAllSwitch = 1;
    for (int track : {4000, 4021, 4100, 4177, 4500, 9999})
    {
        EXPECT_TRUE(IsTrackUnlockedByEvents(1, track)) << track;
        EXPECT_TRUE(IsTrackUnlockedByEvents(504, track)) << track;
    }
}

TEST_F(CareerTrackUnlocksTest, WithoutADatabaseNoTrackIsOpenedAndTheRowsGetTheCareersTest)
{
    CareerDatabase::Unload((bChunk *)Bytes.data());
    EXPECT_FALSE(IsTrackOpenedByCareer(4177));
    EXPECT_TRUE(IsTrackUnlockedByEvents(2, 4177));

    EXPECT_TRUE(gRaceOptionRowLinks.IsTrackUnlockedByEvents(1, 4021)) << "neutral: every track";
    InstallCareerRaceOptionRowLinks();
    EXPECT_FALSE(gRaceOptionRowLinks.IsTrackUnlockedByEvents(1, 4021));
}

} // namespace
