// A finished race's result in the profile's race statistics: the totals per kind, the last
// race's entry, the running totals and the track record's verdict.
#include "cars/garage/ProfileDatabase.h"
#include "fe/career/RaceResultStatistics.h"
#include "feng/RaceRecords.h"
#include "race/rules/Race.h"
#include "race/rules/RacerInfo.h"

#include <gtest/gtest.h>

#include <vector>

// Feeds made-up race results into a zeroed statistics block and reads back the totals and the
// track records. RecordRaceResult changes the block in place, so the results of earlier calls
// count in later ones and the order of calls matters. It also writes its verdict into the racer's
// record, which is why the racers are passed as pointers to locals.
static RacerInfo Result(int place, int status, int time, float carValue)
{
    RacerInfo r = {};
    r.Place = place;
    r.Status = status;
    r.FinishTime = time;
    r.CarValue = carValue;
    return r;
}

TEST(RaceResultStatisticsTest, KindsCountTheirValuesAndWinsAndEveryRaceCountsInTheTotals)
{
    std::vector<uint8_t> block(PROFILE_RACE_STATISTICS_SIZE, 0);
    RacerInfo won = Result(1, RACING_CAR_NORMAL_COMPLETION, 4000, 1.5f);
    RacerInfo lost = Result(3, RACING_CAR_DRAG_TOTALLED, 6000, 2.0f);
    RecordRaceResult(block.data(), 1, 4021, 0, 1, false, &won);
    RecordRaceResult(block.data(), 1, 4021, 0, 1, true, &lost);
    RecordRaceResult(block.data(), RACE_STATISTICS_NO_KIND, 4021, 1, 3, false, &won);
    RaceStatisticsTotals t;
    t.Read(block.data());
    // Both races of kind 1 add their time, 4000 + 6000, though only the first was won.
    EXPECT_EQ(t.Value[1], 10000);
    EXPECT_EQ(t.Wins[1], 1);
    EXPECT_EQ(t.Value[0] + t.Value[2] + t.Value[3], 0) << "no kind counts nothing per kind";
    EXPECT_EQ(t.TotalledDragRaces, 1);
    EXPECT_EQ(t.Value[4], 6000) << "the flagged race's entry";
    EXPECT_EQ(t.Wins[4], 0);
    // 1.5 + 2.0 + 1.5: the race without a kind counts here and in the win total.
    EXPECT_FLOAT_EQ(t.CarValueTotal, 5.0f);
    EXPECT_EQ(t.WinTotal, 2);
    EXPECT_EQ(t.NonWins, 1);
}

TEST(RaceResultStatisticsTest, TheVerdictSaysWhetherTheResultBecameTheTracksRecord)
{
    std::vector<uint8_t> block(PROFILE_RACE_STATISTICS_SIZE, 0);
    struct Case
    {
        int Kind;
        int Time;
        float Style;
        uint8_t Verdict;
    };
    // Times must beat the stored time; a score race (kind 2) compares its style points.
    const Case cases[] = {{0, 8000, 0.0f, 1}, {0, 9000, 0.0f, 0}, {0, 7000, 0.0f, 1},
                          {2, 0, 300.0f, 1},  {2, 0, 200.0f, 0}, {2, 0, 400.0f, 1}};
    // The rows build on each other: 8000 becomes the first record, 9000 is slower and 7000 beats
    // it. For the score race more is better, so 200 fails against 300 and 400 succeeds.
    for (const Case &c : cases)
    {
        // Second place, since a record does not depend on winning.
        RacerInfo r = Result(2, RACING_CAR_NORMAL_COMPLETION, c.Time, 0.0f);
        r.StyleTotal = c.Style;
        // A value that is neither verdict proves that 0 is really written.
        r.Reserved204[0] = 0xEE;
        RecordRaceResult(block.data(), c.Kind, 4000, 0, c.Kind, false, &r);
        EXPECT_EQ(r.Reserved204[0], c.Verdict) << c.Kind << " " << c.Time << " " << c.Style;
    }
    RaceRecords records(block.data());
    // The two kinds keep separate records on the same track, so neither overwrites the other.
    EXPECT_EQ(records.GetValue(records.Find(4000, 0, 0)), 7000);
    EXPECT_EQ(records.GetValue(records.Find(4000, 0, 2)), 400);
    // No expectation follows: the calls only have to return with a null block or a null racer.
    RacerInfo r = Result(1, 1, 100, 0.0f);
    RecordRaceResult(nullptr, 0, 4000, 0, 0, false, &r); // nothing to record into
    RecordRaceResult(block.data(), 0, 4000, 0, 0, false, nullptr);
}
