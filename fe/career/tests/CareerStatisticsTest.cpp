// The career status screen's figures: a fresh career, then one with races, items, shops, a
// sponsor and scores, and the stage cells of the showcase and the scores.
#include "fe/career/CareerStatistics.h"

#include "fe/career/tests/CareerProgressFixture.h"

#include <gtest/gtest.h>

// Checks the one call that gathers all figures of the career status screen into a single
// structure. Set-up extends the progress fixture with a small fixed career of six events, eight
// items, four shops and one sponsor, and loads it; the expected totals in the tests are counted
// from that list, so adding a record there shifts them. The tests then change only the save data
// and call GetStatistics again, which combines database totals with the save's event entries,
// stage win lists and score sums.
class CareerStatisticsTest : public CareerProgressTest
{
  protected:
    void SetUp() override
    {
        CareerProgressTest::SetUp();
        Data.AddEvent("CIRCUIT", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
        Data.AddEvent("SPRINT", 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
        Data.AddEvent("DRAG", 1, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG);
        Data.AddEvent("DRIFT", 2, CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT);
        Data.AddEvent("ZEZ", 2, CAREER_EVENT_ZEZ, CAREER_RACE_STREET);
        Data.AddEvent("STORY", 0, 0, CAREER_RACE_CIRCUIT);
        // The last argument is the item's kind. Kinds 1 and 3 are counted as magazines, 2 and 4 as
        // showcase items.
        Data.AddItem("MAGAZINE_1", 0, 1);
        Data.AddItem("MAGAZINE_2", 2, 3);
        // Five showcase items in stage 2: the status screen shows the first four.
        const float ratings[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
        // The kinds alternate between 2 and 4, so the cells have to take both and keep the order
        // in which the items were added.
        for (int i = 0; i < 5; i++)
            Data.AddItem(("SHOWCASE_" + std::to_string(i)).c_str(), 2, i % 2 ? 4 : 2).Rating = ratings[i];
        Data.AddItem("SHOWCASE_STAGE_0", 0, 2).Rating = 0.5f;
        Data.AddShop("OPEN_SHOP", 1).NeedsEventEntry = 1;
        Data.AddShop("CLOSED_SHOP", 1).NeedsEventEntry = 1;
        // Only shops that need an entry enter the figures, so stage 1 reports two although it has
        // three shops.
        Data.AddShop("NO_ENTRY_SHOP", 1);
        Data.AddShop("LATE_SHOP", 4).NeedsEventEntry = 1;
        Data.AddSponsor("SPONSOR");
        Data.OfferSponsor(1, 0, "SPONSOR", 0);
        Load();
    }
};

TEST_F(CareerStatisticsTest, FreshCareerCountsNothingButTheTotals)
{
    TheCareerSaveData.Cash = 0;
    CareerStatistics s;
    // The fill pattern makes a field that GetStatistics leaves unwritten stand out, where zeroed
    // memory would pass as a correct 0.
    memset(&s, 0x5A, sizeof(s));
    TheCareerSaveData.GetStatistics(&s);
    const int32_t zeroCounts[] = {s.cash, s.racesEngaged, s.racesWon, s.circuitWins, s.sprintWins, s.dragWins,
                                  s.driftWins, s.streetWins, s.zezWins, s.magazineItemsDone, s.sponsoredStages,
                                  s.currentStage, s.stageRegularWins, s.stageSponsorWins, s.stageZezWins,
                                  s.showcaseItemsDone, s.stageShowcaseItemsDone};
    for (const int32_t count : zeroCounts) EXPECT_EQ(count, 0);
    // No race has been engaged, so the win ratio in particular must be 0 and not the result of 0 /
    // 0.
    const float zeroRatios[] = {s.winRatio, s.unlockRatio, s.completionRatio, s.stageRatio};
    for (const float ratio : zeroRatios) EXPECT_EQ(ratio, 0.0f);
    for (int stage = 0; stage < CAREER_STAGES; stage++)
    {
        EXPECT_EQ(s.stageShops[stage].Opened, 0);
        EXPECT_EQ(s.rewardScoreSum[stage], 0.0f);
        EXPECT_EQ(s.averageScore[stage], 0.0f);
        for (const CareerShowcaseCell &cell : s.stageShowcase[stage].Cells) EXPECT_EQ(cell.Done, 0);
    }
    // The totals come from the database and the stage totals table (stage 0: none).
    EXPECT_EQ(s.magazineItems, 2);
    EXPECT_EQ(s.showcaseItems, 6);
    // A fresh career is in stage 0, whose single showcase item is SHOWCASE_STAGE_0; the other five
    // belong to stage 2.
    EXPECT_EQ(s.stageShowcaseItems, 1);
    EXPECT_EQ(s.stageShops[1].NeedEntry, 2);
    EXPECT_EQ(s.stageShops[4].NeedEntry, 1);
    EXPECT_EQ(s.stageShops[0].NeedEntry, 0);
    EXPECT_EQ(s.stageRegularTotal, 0);
    EXPECT_EQ(s.stageSponsorTotal, 0);
    EXPECT_EQ(s.stageZezTotal, 0);
}

TEST_F(CareerStatisticsTest, StageTotalsFollowTheCurrentStage)
{
    struct TotalsCase
    {
        int Stage, Regular, Sponsor, Zez;
    };
    // The totals stop growing at stage 5, so 5 and 7 give the same figures, and stage 9 has no
    // totals and reads as zeros.
    const TotalsCase cases[] = {{1, 5, 0, 0}, {2, 10, 3, 3}, {3, 20, 3, 5}, {4, 30, 3, 7},
                                {5, 35, 3, 9}, {7, 35, 3, 9}, {9, 0, 0, 0}};
    for (const TotalsCase &c : cases)
    {
        TheCareerSaveData.CurrentStage = c.Stage;
        CareerStatistics s;
        TheCareerSaveData.GetStatistics(&s);
        EXPECT_EQ(s.stageRegularTotal, c.Regular) << c.Stage;
        EXPECT_EQ(s.stageSponsorTotal, c.Sponsor) << c.Stage;
        EXPECT_EQ(s.stageZezTotal, c.Zez) << c.Stage;
    }
}

TEST_F(CareerStatisticsTest, PlayedCareer)
{
    CareerSaveData &save = TheCareerSaveData;
    save.Cash = 12345;
    save.RacesEngaged = 8;
    save.CurrentStage = 2;
    for (const char *name : {"CIRCUIT", "SPRINT", "DRAG", "ZEZ", "STORY", "MAGAZINE_2", "SHOWCASE_1", "SHOWCASE_4"})
        Complete(name);
    save.FindOrAddEventEntry(bStringHash("OPEN_SHOP"))->OfferState = CAREER_OFFER_OFFERED;
    // Only OFFERED counts as opened, so stage 1 reports one shop opened out of two.
    save.FindOrAddEventEntry(bStringHash("CLOSED_SHOP"))->OfferState = CAREER_OFFER_OPEN;
    save.Stages[1].Sponsors[0] = FindStageRecord(1)->GetSponsor(0);
    // These six wins go into the stage's lists only. The career-wide wins are counted from
    // completed events, so racesWon stays at 4 below.
    WinRaces(2, 4, 1, 1);
    save.Stages[0].ScoreSum = 300.0f;
    save.Stages[0].ScoreCount = 1;
    save.Stages[1].ScoreSum = 300.0f;
    save.Stages[1].ScoreCount = 2;
    save.Stages[2].ScoreSum = 500.0f;
    save.Stages[2].ScoreCount = 4;

    CareerStatistics s;
    save.GetStatistics(&s);
    EXPECT_EQ(s.cash, 12345);
    EXPECT_EQ(s.racesEngaged, 8);
    EXPECT_EQ(s.racesWon, 4); // the class-0 story event is no race
    // 4 races won out of 8 engaged.
    EXPECT_EQ(s.winRatio, 0.5f);
    EXPECT_EQ(s.circuitWins, 1);
    EXPECT_EQ(s.sprintWins, 1);
    EXPECT_EQ(s.dragWins, 1);
    EXPECT_EQ(s.driftWins, 0);
    EXPECT_EQ(s.streetWins, 0); // the street race won is a ZEZ race
    EXPECT_EQ(s.zezWins, 1);
    EXPECT_EQ(s.magazineItemsDone, 1);
    EXPECT_EQ(s.sponsoredStages, 1);
    EXPECT_EQ(s.stageShops[1].Opened, 1);
    EXPECT_EQ(s.stageShops[1].NeedEntry, 2);
    // Here the story event does count: five of the six events are completed and only DRIFT is
    // left. The items play no part.
    EXPECT_FLOAT_EQ(s.completionRatio, 5.0f / 6.0f);
    EXPECT_EQ(s.currentStage, 2);
    EXPECT_EQ(s.stageRegularWins, 4);
    EXPECT_EQ(s.stageSponsorWins, 1);
    EXPECT_EQ(s.stageZezWins, 1);
    EXPECT_EQ(s.showcaseItemsDone, 2);
    EXPECT_EQ(s.showcaseItems, 6);
    EXPECT_EQ(s.stageShowcaseItemsDone, 2);
    EXPECT_EQ(s.stageShowcaseItems, 5);
    // (2 items + 4 + 1 + 1 wins) / (5 items + 10 + 3 + 3)
    EXPECT_FLOAT_EQ(s.stageRatio, 8.0f / 21.0f);

    const CareerStageShowcase &stage2 = s.stageShowcase[2];
    EXPECT_EQ(stage2.ShowcaseItems, 5);
    EXPECT_EQ(stage2.MagazineItems, 1);
    const float ratings[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(stage2.Cells[i].Rating, ratings[i]);
        // SHOWCASE_4 is completed too and is included in the two items done, but as the fifth item
        // it has no cell, so only cell 1 is marked.
        EXPECT_EQ(stage2.Cells[i].Done, i == 1 ? 1 : 0);
    }
    EXPECT_EQ(s.stageShowcase[0].ShowcaseItems, 1);
    EXPECT_EQ(s.stageShowcase[0].Cells[0].Rating, 0.5f);
    EXPECT_EQ(s.stageShowcase[0].MagazineItems, 1);

    // The stage 1 cells hold stages 0 and 1 together.
    EXPECT_EQ(s.rewardScoreSum[0], 300.0f);
    EXPECT_EQ(s.averageScore[0], 300.0f);
    // 300 from each of the two stages.
    EXPECT_EQ(s.rewardScoreSum[1], 600.0f);
    // The joint average divides the joint sum by the joint count, 600 / (1 + 2), and is not the
    // mean of the two stage averages, 300 and 150.
    EXPECT_EQ(s.averageScore[1], 200.0f);
    EXPECT_EQ(s.rewardScoreSum[2], 500.0f);
    // From stage 2 on a cell holds its own stage alone: 500 / 4.
    EXPECT_EQ(s.averageScore[2], 125.0f);
    EXPECT_EQ(s.averageScore[3], 0.0f);
}
