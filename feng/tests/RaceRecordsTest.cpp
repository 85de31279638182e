// The best times and scores of a profile: where a record sits in the race statistics, which
// results it keeps, a full table, and the track's par values without a record.
#include "cars/garage/ProfileDatabase.h"
#include "cars/garage/SaveBytes.h"
#include "feng/RaceRecords.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Tests the record table directly on a byte buffer that Records wraps, so what Submit stores can
// be read back as raw bytes or through Find and the GetBest calls. Submit, Find and the stored
// entry share one key: track, direction and race type. The par values come from the global track
// table, which SetUp points at two made-up tracks and TearDown hands back; Tracks must therefore
// stay unchanged in size while a test runs.
class RaceRecordsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A track number of 0 marks a free entry, so a zeroed buffer is an empty table.
        std::memset(Statistics, 0, sizeof(Statistics));
        Tracks.assign(2, TrackInfo());
        std::memset(Tracks.data(), 0, Tracks.size() * sizeof(TrackInfo));
        Tracks[0].TrackNumber = 4021;
        Tracks[0].ReferenceTimeForward = 83250.0f;  // 1:23.250
        Tracks[0].ReferenceTimeReverse = 90001.0f;
        Tracks[0].ReferenceValueForward = 1500;
        Tracks[0].ReferenceValueReverse = 2500;
        Tracks[1].TrackNumber = 4601;
        Tracks[1].ReferenceTimeForward = -5.0f;      // damaged
        // Times four this is far above 2147483647, the largest 32-bit tick count.
        Tracks[1].ReferenceTimeReverse = 1.0e12f;    // beyond the tick range
        // The old pointer and count are saved before they are overwritten; TearDown depends on
        // both.
        SavedTable = TrackInfoTable;
        SavedCount = TrackInfoCount;
        TrackInfoTable = Tracks.data();
        TrackInfoCount = (int)Tracks.size();
    }
    void TearDown() override
    {
        TrackInfoTable = SavedTable;
        TrackInfoCount = SavedCount;
    }

    uint8_t Statistics[PROFILE_RACE_STATISTICS_SIZE];
    RaceRecords Records{Statistics};
    std::vector<TrackInfo> Tracks;
    TrackInfo *SavedTable = nullptr;
    int SavedCount = 0;
};

}  // namespace

TEST_F(RaceRecordsTest, ARecordIsEightLittleEndianBytesInTheFirstFreeEntry)
{
    // A non-zero track occupies entry 0, so the new record goes to entry 1, bytes 8 to 15.
    Statistics[0] = 1;  // entry 0 holds track 1
    ASSERT_TRUE(Records.Submit(0, 4021, 1, 7, 0x01020304));
    EXPECT_EQ(Statistics[8], 4021 & 0xFF);
    EXPECT_EQ(Statistics[9], 4021 >> 8);
    EXPECT_EQ(Statistics[10], 7);   // race type
    EXPECT_EQ(Statistics[11], 1);   // direction
    EXPECT_EQ(ReadSaveWord(Statistics + 12), 0x01020304u);
    EXPECT_EQ(Records.Find(4021, 1, 7), 1);
    EXPECT_EQ(Records.Find(4021, 0, 7), RACE_RECORD_NONE);
    EXPECT_EQ(Records.Find(4021, 1, 6), RACE_RECORD_NONE);
}

// Which results become or replace a record, per kind (2 scores, others times).
TEST_F(RaceRecordsTest, OnlyABetterUsableResultIsWritten)
{
    struct Case
    {
        // Times must be above 0, must not be the unset mark, and replace a record when lower.
        // Scores may be 0 and replace when higher. An equal result is refused for both, so 1000
        // against 1000 writes nothing.
        int Kind;
        bool Stored;    // a record exists with value 1000
        int32_t Result;
        bool Written;
    };
    const Case cases[] = {
        {0, false, 4000, true},  {0, false, 0, false},     {0, false, RACE_RECORD_TIME_UNSET, false},
        {0, false, -4, false},   {0, true, 999, true},     {0, true, 1000, false},
        {0, true, 1001, false},  {0, true, 0, false},      {0, true, RACE_RECORD_TIME_UNSET, false},
        {5, true, 10, true},     {2, false, 0, true},      {2, false, -1, false},
        {2, true, 1001, true},   {2, true, 1000, false},   {2, true, 10, false},
    };
    for (const Case &c : cases)
    {
        std::memset(Statistics, 0, sizeof(Statistics));
        if (c.Stored)
        {
            ASSERT_TRUE(Records.Submit(c.Kind, 4021, 0, 3, 1000));
        }
        EXPECT_EQ(Records.Submit(c.Kind, 4021, 0, 3, c.Result), c.Written) << c.Kind << " " << c.Result;
        const int index = Records.Find(4021, 0, 3);
        // A refused result must leave the stored 1000 as it was, not just return false.
        const int32_t expected = c.Written ? c.Result : 1000;
        if (c.Written || c.Stored)
        {
            EXPECT_EQ(Records.GetValue(index), expected) << c.Kind << " " << c.Result;
        }
        else
        {
            EXPECT_EQ(index, RACE_RECORD_NONE) << c.Kind << " " << c.Result;
        }
    }
}

TEST_F(RaceRecordsTest, AFullTableTakesNoNewTrackButStillImprovesItsRecords)
{
    // Fills entry i with track i + 1, so track 320 ends up in entry 319. The later 100 would beat
    // any time here, but its track has no entry and none is free.
    for (int i = 0; i < RACE_RECORDS; i++) ASSERT_TRUE(Records.Submit(0, 1 + i, 0, 0, 5000)) << i;
    EXPECT_FALSE(Records.Submit(0, 4021, 0, 0, 100));
    EXPECT_EQ(Records.Find(4021, 0, 0), RACE_RECORD_NONE);
    EXPECT_TRUE(Records.Submit(0, 320, 0, 0, 4000)) << "the last entry's track improves";
    EXPECT_EQ(Records.GetValue(319), 4000);
    EXPECT_EQ(ReadSaveWord(Statistics + PROFILE_RACE_COUNTER_AT), 0u) << "the race counter is untouched";
}

TEST_F(RaceRecordsTest, ResultsThatCouldNeverBeFoundAreRefused)
{
    EXPECT_FALSE(Records.Submit(0, 0, 0, 0, 100)) << "track 0 marks a free entry";
    // The entry has 16 bits for the track and 8 each for direction and type. 0x10000 would be cut
    // to 0, 256 to 0 and -1 to 255, so a search with the original value would not match.
    EXPECT_FALSE(Records.Submit(0, 0x10000, 0, 0, 100));
    EXPECT_FALSE(Records.Submit(0, 4021, 256, 0, 100));
    EXPECT_FALSE(Records.Submit(0, 4021, 0, -1, 100));
    for (uint8_t b : Statistics) ASSERT_EQ(b, 0);
}

TEST_F(RaceRecordsTest, BestTimeAndScoreWithAndWithoutRecords)
{
    // Starts as true, so the false below shows that the call sets it.
    bool found = true;
    // Without a record: the par time of the direction in ticks (ms x 4) and the default score.
    EXPECT_EQ(Records.GetBestTime(4021, 0, &found), 333000);
    EXPECT_FALSE(found);
    EXPECT_EQ(Records.GetBestTime(4021, 1, &found), 360004);
    EXPECT_EQ(Records.GetBestScore(4021, 0), 1500);
    EXPECT_EQ(Records.GetBestScore(4021, 1), 2500);
    EXPECT_EQ(Records.GetBestTime(4601, 0, &found), 0) << "a damaged par time";
    EXPECT_EQ(Records.GetBestTime(4601, 1, &found), 0);
    EXPECT_EQ(Records.GetBestTime(9999, 0, &found), 0) << "no track information";

    ASSERT_TRUE(Records.Submit(0, 4021, 0, 0, 300000));
    ASSERT_TRUE(Records.Submit(0, 4021, 0, 3, 250000));
    ASSERT_TRUE(Records.Submit(0, 4021, 1, 0, 100000));
    // The best over the race types in one direction: 250000 of type 3 beats 300000 of type 0,
    // while the faster 100000 belongs to the reverse direction and is ignored.
    EXPECT_EQ(Records.GetBestTime(4021, 0, &found), 250000);
    EXPECT_TRUE(found);
    ASSERT_TRUE(Records.Submit(2, 4601, 0, 2, 0));
    EXPECT_EQ(Records.GetBestScore(4601, 0), 0) << "a best score of 0 gives the track's default";
    ASSERT_TRUE(Records.Submit(2, 4601, 0, 5, 42));
    EXPECT_EQ(Records.GetBestScore(4601, 0), 42);
    // Track 0 equals the mark of the free entries, which a plain comparison of track numbers would
    // match.
    EXPECT_EQ(Records.GetBestTime(0, 0, &found), 0) << "free entries are no records";
    EXPECT_FALSE(found);
}
