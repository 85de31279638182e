// The stage rules: reward scores, the per-stage win lists, the stage's scaled value and event
// requirements, sponsors offered and signed, shop conditions and the stage advance.
#include "fe/career/CareerStages.h"

#include "fe/career/tests/CareerProgressFixture.h"
#include "fe/career/CareerShopConditions.h"
#include "fe/career/CareerSponsorOffers.h"

#include <gtest/gtest.h>

// Checks the rules that carry a career through its stages, from the score of a single race up to
// the move to the next stage. Most tests add events, items, shops or sponsors to the fixture's
// data, call Load to turn them into the career database, and then change the global save data and
// ask it questions. Additions therefore come before Load, and wins and event entries after it.
// Wins reach a stage in two ways that the rules read separately: the stage's own win lists, and
// the progress state of each event's entry.
struct ScoreCase
{
    int EventClass;
    int RaceKind;
    int IsSUV;
    float Margin;
    float Score;
};

TEST(CareerRaceScore, ThresholdsOfEachScoreKey)
{
    // Each score is a step that begins at its threshold, with nothing interpolated between steps.
    // For a regular circuit race 0.9 gives 0, 1.0 and 1.5 both give 100, 2.0 gives 200, and 5.0 or
    // anything tested above it gives 300. Drift uses larger margins: 9.9 gives 0, 10 gives 100 and
    // 30 gives 300.
    const ScoreCase cases[] = {
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 0.9f, 0.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 1.0f, 100.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 1.5f, 100.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 2.0f, 200.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 5.0f, 300.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT, 0, 80.0f, 300.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT, 0, 9.9f, 0.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT, 0, 10.0f, 100.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT, 0, 29.0f, 200.0f},
        {CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT, 0, 30.0f, 300.0f},
        {CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG, 0, 2.5f, 200.0f},
        {CAREER_EVENT_ZEZ, CAREER_RACE_DRIFT, 0, 1.5f, 100.0f}, // a ZEZ race scores by its own row
        {0, CAREER_RACE_SPRINT, 1, 5.0f, 300.0f},                // an SUV event of any class
        {0, CAREER_RACE_SPRINT, 0, 5.0f, 0.0f},                  // no row
        {CAREER_EVENT_REGULAR, CAREER_RACE_KIND_3, 0, 5.0f, 0.0f},
    };
    for (const ScoreCase &c : cases)
    {
        const CareerEventRecord event = EventOf(c.EventClass, c.RaceKind, c.IsSUV);
        EXPECT_EQ(GetRaceScore(c.Margin, &event), c.Score) << c.EventClass << " " << c.RaceKind << " " << c.Margin;
    }
    EXPECT_EQ(GetRaceScore(5.0f, nullptr), 0.0f);
}

TEST_F(CareerProgressTest, CompletedEventsGoToTheirClassListOnce)
{
    Data.AddEvent("REGULAR", 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT);
    Data.AddEvent("SPONSOR", 1, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG);
    Data.AddEvent("ZEZ", 1, CAREER_EVENT_ZEZ, CAREER_RACE_STREET);
    // This event has the regular class as well, but its SUV flag must keep it out of the regular
    // list, so the count below stays at 1.
    Data.AddEvent("SUV", 1, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).IsSUV = 1;
    Data.AddEvent("STORY", 1, 0, CAREER_RACE_CIRCUIT);
    Load();
    CareerStageProgress &stage = TheCareerSaveData.Stages[1];
    const char *names[] = {"REGULAR", "REGULAR", "SPONSOR", "ZEZ", "SUV", "STORY"};
    // REGULAR is passed twice and must be stored once; STORY has class 0 and belongs to none of
    // the three lists.
    for (const char *name : names) stage.AddCompletedEvent(Event(name));
    stage.AddCompletedEvent(nullptr);
    EXPECT_EQ(stage.CountRegularWins(), 1);
    EXPECT_EQ(stage.RegularRaces[0], bStringHash("REGULAR"));
    EXPECT_EQ(stage.CountSponsorWins(), 1);
    EXPECT_EQ(stage.CountZEZWins(), 1);
    EXPECT_EQ(stage.ZezRaces[0], bStringHash("ZEZ"));
}

TEST_F(CareerProgressTest, SponsorRaceWithFourOtherKeysStoredIsNotRecorded)
{
    Data.AddEvent("SPONSOR", 1, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG);
    Load();
    CareerStageProgress &stage = TheCareerSaveData.Stages[1];
    // Fills every sponsor place with other keys, so the win added below finds no free one.
    WinRaces(1, 0, CAREER_STAGE_SPONSOR_RACES, 0);
    // The copy is taken after the filling. Both lists are compared with it, so a key that replaced
    // an old one or landed in the regular list would show.
    const CareerStageProgress before = stage;
    stage.AddCompletedEvent(Event("SPONSOR"));
    EXPECT_EQ(memcmp(before.SponsorRaces, stage.SponsorRaces, sizeof(stage.SponsorRaces)), 0);
    EXPECT_EQ(memcmp(before.RegularRaces, stage.RegularRaces, sizeof(stage.RegularRaces)), 0);
    EXPECT_EQ(stage.CountSponsorWins(), 4);
}

TEST_F(CareerProgressTest, RaceScoresAverageExceptTheStoryEvents)
{
    Data.AddEvent("CIRCUIT", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    // Both DDAY events share stage, class and race kind with CIRCUIT, so only their names can keep
    // them out of the average.
    Data.AddEvent("DDAY_EVENT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("DDAY_EVENT_B", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Load();
    CareerStageProgress &stage = TheCareerSaveData.Stages[0];
    // With no scores the average is 0, not the result of dividing by a count of zero.
    EXPECT_EQ(stage.GetAverageScore(), 0.0f);
    stage.AddRaceScore(5.0f, Event("DDAY_EVENT_A"));
    stage.AddRaceScore(5.0f, Event("DDAY_EVENT_B"));
    EXPECT_EQ(stage.ScoreCount, 0);
    stage.AddRaceScore(5.0f, Event("CIRCUIT"));
    stage.AddRaceScore(1.5f, Event("CIRCUIT"));
    // A margin of 0.5 scores nothing but still counts as a race: 300 + 100 + 0 is 400 over 3
    // races, about 133.3.
    stage.AddRaceScore(0.5f, Event("CIRCUIT"));
    EXPECT_EQ(stage.ScoreSum, 400.0f);
    EXPECT_EQ(stage.ScoreCount, 3);
    EXPECT_FLOAT_EQ(stage.GetAverageScore(), 400.0f / 3.0f);
}

TEST_F(CareerProgressTest, ScaledValueRunsFromStartToEndWithTheStageWins)
{
    Data.Stages[2].StartValue = 2.0f;
    Data.Stages[2].EndValue = 6.0f;
    Data.Stages[2].RaceCount = 8;
    Data.Stages[3].StartValue = 1.0f;
    Data.Stages[3].EndValue = 9.0f;
    Load();
    const CareerStageProgress &stage = TheCareerSaveData.Stages[2];
    EXPECT_EQ(stage.GetScaledValue(), 2.0f);
    // Regular, sponsor and ZEZ wins add up: 2 + 1 + 1 is 4 of 8 races, halfway from 2 to 6, which
    // gives 4.
    WinRaces(2, 2, 1, 1);
    EXPECT_EQ(stage.GetScaledValue(), 4.0f);
    WinRaces(2, 6, 1, 1);
    EXPECT_EQ(stage.GetScaledValue(), 6.0f);
    WinRaces(2, 7, 1, 1); // more wins than the total: the end value
    EXPECT_EQ(stage.GetScaledValue(), 6.0f);
    EXPECT_EQ(TheCareerSaveData.Stages[3].GetScaledValue(), 9.0f); // no race total

    // The race set-up's stage level is the current stage's value.
    TheCareerSaveData.CurrentStage = 2;
    EXPECT_EQ(TheCareerSaveData.GetCurrentStageLevel(), 6.0f);
    TheCareerSaveData.CurrentStage = 3;
    EXPECT_EQ(TheCareerSaveData.GetCurrentStageLevel(), 9.0f);
    // CAREER_STAGES is one past the last stage, so the level has to be 0 without a stage being
    // read.
    TheCareerSaveData.CurrentStage = CAREER_STAGES;
    EXPECT_EQ(TheCareerSaveData.GetCurrentStageLevel(), 0.0f);
}

TEST_F(CareerProgressTest, EventRequirementsCountTheStageWinsAndItems)
{
    CareerEventRecord &byRegular = Data.AddEvent("BY_REGULAR", 2, CAREER_EVENT_ZEZ, CAREER_RACE_SPRINT);
    byRegular.RequirementKind = 3;
    // Kind 3 asks for regular wins alone and keeps the number in bits 16 to 23, so this value asks
    // for three.
    byRegular.RequirementValue = 3u << 16;
    CareerEventRecord &byAll = Data.AddEvent("BY_ALL", 2, CAREER_EVENT_ZEZ, CAREER_RACE_SPRINT);
    byAll.RequirementKind = 4;
    // Kind 4 packs three numbers, one to a byte: 1 ZEZ win in the top byte, 2 sponsor wins below
    // it and 3 regular wins below that. The regular count is thus in a different byte than for
    // kind 3.
    byAll.RequirementValue = (1u << 24) | (2u << 16) | (3u << 8);
    Data.AddEvent("NO_KIND", 2, CAREER_EVENT_ZEZ, CAREER_RACE_SPRINT).RequirementKind = 1;
    Data.AddItem("ITEM", 2, 2).CountsForStage = 1;
    // Without CountsForStage this item is left out: it is never completed, yet the stage's items
    // count as done once ITEM is.
    Data.AddItem("NOT_COUNTED", 2, 2);
    Load();
    const CareerStageProgress &stage = TheCareerSaveData.Stages[2];
    EXPECT_FALSE(stage.MeetsEventRequirement(Event("BY_REGULAR")));
    WinRaces(2, 3, 2, 1);
    EXPECT_TRUE(stage.MeetsEventRequirement(Event("BY_REGULAR")));
    EXPECT_FALSE(stage.MeetsEventRequirement(Event("NO_KIND")));
    EXPECT_FALSE(stage.AllShowcaseItemsDone());
    // The wins are already 3, 2 and 1, so what still holds the event back is the open showcase
    // item.
    EXPECT_FALSE(stage.MeetsEventRequirement(Event("BY_ALL")));
    Complete("ITEM");
    EXPECT_TRUE(stage.AllShowcaseItemsDone());
    EXPECT_TRUE(stage.MeetsEventRequirement(Event("BY_ALL")));
    WinRaces(2, 3, 1, 1);
    // Emptying the second place by hand leaves one sponsor win against the two that BY_ALL needs.
    TheCareerSaveData.Stages[2].SponsorRaces[1] = 0;
    EXPECT_FALSE(stage.MeetsEventRequirement(Event("BY_ALL")));
    EXPECT_TRUE(TheCareerSaveData.Stages[5].AllShowcaseItemsDone()); // none
}

TEST_F(CareerProgressTest, SponsorsOfferedFromTheirThresholdUntilOneIsSigned)
{
    Data.AddSponsor("EARLY").SigningBonus = 1500;
    Data.AddSponsor("LATE").Requirement = 40;
    // The last argument is the number of stage wins from which the sponsor is offered: 2 for EARLY
    // and 4 for LATE.
    Data.OfferSponsor(1, 0, "EARLY", 2);
    Data.OfferSponsor(1, 1, "LATE", 4);
    Data.OfferSponsor(1, 2, "UNKNOWN", 0); // names no sponsor
    Load();
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    garage.NumCareerCars = 3;
    garage.CareerCars[0].TrailingBytes[0] = 0;
    garage.CareerCars[1].TrailingBytes[0] = 1;
    garage.CareerCars[2].TrailingBytes[0] = 1;
    TheCareerSaveData.CurrentStage = 1;
    TheCareerSaveData.Cash = 100;

    // The unknown sponsor's threshold is 0 and so already reached, but a name that matches no
    // sponsor must not count as an offer.
    EXPECT_FALSE(SponsorOffers::AnyAvailable());
    WinRaces(1, 2, 0, 0);
    EXPECT_TRUE(SponsorOffers::AnyAvailable());
    EXPECT_EQ(SponsorOffers::CountAvailable(100.0f), 1);
    WinRaces(1, 4, 0, 0);
    EXPECT_EQ(SponsorOffers::CountAvailable(100.0f), 2);
    // LATE requires 40, so a value of 39 leaves only EARLY although the wins are enough for both.
    EXPECT_EQ(SponsorOffers::CountAvailable(39.0f), 1);
    EXPECT_EQ(SponsorOffers::GetOffer(2), nullptr);
    EXPECT_EQ(SponsorOffers::GetOffer(3), nullptr);
    EXPECT_EQ(SponsorOffers::GetOffer(-1), nullptr);
    const SponsorRecord *early = SponsorOffers::GetOffer(0);
    ASSERT_NE(early, nullptr);

    TheCareerSaveData.SignSponsor(early);
    EXPECT_EQ(TheCareerSaveData.Stages[1].Sponsors[0], early);
    // The signing bonus is paid at once: 100 + 1500.
    EXPECT_EQ(TheCareerSaveData.Cash, 1600);
    // One signing clears the byte of one car. Car 1, the first with the byte set, drops to 0,
    // while car 2 keeps its 1.
    EXPECT_EQ(garage.CareerCars[1].TrailingBytes[0], 0);
    EXPECT_EQ(garage.CareerCars[2].TrailingBytes[0], 1);
    // LATE still has its four wins, but a signed stage offers nobody else.
    EXPECT_FALSE(SponsorOffers::AnyAvailable());
    EXPECT_EQ(TheCareerSaveData.CountSignedStages(), 1);

    // Signing is final for the stage.
    TheCareerSaveData.SignSponsor(SponsorOffers::GetOffer(1));
    // Sponsor, cash and garage are all checked again, since a second signing must neither replace
    // the first nor repeat its bonus or its car.
    EXPECT_EQ(TheCareerSaveData.Stages[1].Sponsors[0], early);
    EXPECT_EQ(TheCareerSaveData.Cash, 1600);
    EXPECT_EQ(garage.CareerCars[2].TrailingBytes[0], 1);
}

TEST_F(CareerProgressTest, SponsorRacePaysTheSignedSponsorsRate)
{
    Data.AddSponsor("PAYER").RacePay = 750;
    Data.AddEvent("SPONSOR", 2, CAREER_EVENT_SPONSOR, CAREER_RACE_DRAG).CashReward = 9999;
    Data.AddEvent("REGULAR", 2, CAREER_EVENT_REGULAR, CAREER_RACE_DRAG).CashReward = 1200;
    Data.OfferSponsor(2, 0, "PAYER", 0);
    Load();
    // Until a sponsor is signed the race pays nothing; its own CashReward of 9999 is not used as a
    // fallback.
    EXPECT_EQ(GetSponsorRaceReward(Event("SPONSOR")), 0);
    // The sponsor is stored directly, without SignSponsor, and the current stage is left at 0, so
    // the rate does not depend on stage 2 being the current one.
    TheCareerSaveData.Stages[2].Sponsors[0] = FindStageRecord(2)->GetSponsor(0);
    EXPECT_EQ(GetSponsorRaceReward(Event("SPONSOR")), 750);
    EXPECT_EQ(GetSponsorRaceReward(Event("REGULAR")), 1200);
    EXPECT_EQ(GetSponsorRaceReward(nullptr), 0);
}

TEST_F(CareerProgressTest, ShopsOpenByStageEntryAndCondition)
{
    struct ShopCase
    {
        const char *Name;
        int OpenStage, NeedsEntry, ConditionKind, ConditionValue;
        bool OpenBefore, OpenAfter; // before and after the wins and the entries below
    };
    // ConditionValue is read by kind: an event key for kind 1, and a number of ZEZ, regular or
    // sponsor wins for kinds 2, 3 and 4. BY_SPONSOR asks for 2 but gets only 1 below, so it stays
    // shut; LATER_STAGE opens at 3 while the career is in stage 2.
    const ShopCase cases[] = {
        {"ALWAYS", 0, 0, 0, 0, true, true},
        {"LATER_STAGE", 3, 0, 0, 0, false, false},
        {"NEEDS_ENTRY", 0, 1, 0, 0, false, true},
        {"BY_EVENT", 0, 0, 1, (int)bStringHash("WON_EVENT"), false, true},
        {"BY_ZEZ", 2, 0, 2, 1, false, true},
        {"BY_REGULAR", 2, 0, 3, 3, false, true},
        {"BY_SPONSOR", 2, 0, 4, 2, false, false},
        {"UNKNOWN_KIND", 0, 0, 9, 0, false, false},
    };
    for (const ShopCase &c : cases)
    {
        CareerShopRecord &shop = Data.AddShop(c.Name, c.OpenStage);
        shop.NeedsEventEntry = (uint8_t)c.NeedsEntry;
        shop.ConditionKind = (uint8_t)c.ConditionKind;
        shop.ConditionValue = c.ConditionValue;
    }
    Load();
    TheCareerSaveData.CurrentStage = 2;
    for (const ShopCase &c : cases) EXPECT_EQ(IsShopOpen(FindShopByKey(bStringHash(c.Name))), c.OpenBefore) << c.Name;
    TheCareerSaveData.FindOrAddEventEntry(bStringHash("NEEDS_ENTRY"))->OfferState = CAREER_OFFER_OFFERED;
    Complete("WON_EVENT");
    WinRaces(2, 3, 1, 1);
    for (const ShopCase &c : cases) EXPECT_EQ(IsShopOpen(FindShopByKey(bStringHash(c.Name))), c.OpenAfter) << c.Name;
    // The entry still exists here, so its mere presence is not enough: the shop needs the OFFERED
    // state and shuts again with OPEN.
    TheCareerSaveData.FindOrAddEventEntry(bStringHash("NEEDS_ENTRY"))->OfferState = CAREER_OFFER_OPEN;
    EXPECT_FALSE(IsShopOpen(FindShopByKey(bStringHash("NEEDS_ENTRY"))));
    EXPECT_FALSE(IsShopOpen(nullptr));
}

TEST_F(CareerProgressTest, AdvanceStageMovesOnOnceAndAnnouncesOnce)
{
    Load();
    CareerSaveData &save = TheCareerSaveData;
    // The argument is the stage to leave, not the one to enter, so a repeated call for a stage
    // already left changes nothing.
    save.AdvanceStage(1); // not the current stage
    EXPECT_EQ(save.CurrentStage, 0);
    // A fresh notifier ensures that the slot found below was queued by the advance itself.
    TheCareerNotifier = CareerNotifier();
    save.AdvanceStage(0);
    EXPECT_EQ(save.CurrentStage, 1);
    EXPECT_GE(TheCareerNotifier.FindSlot(12), 0);
    EXPECT_EQ(TheCareerNotifier.Slots[TheCareerNotifier.FindSlot(12)].Delay, 60000);
    EXPECT_EQ(TheCareerNotifier.LastAnnouncedStage, 1);
    save.AdvanceStage(1);
    EXPECT_EQ(save.CurrentStage, 2);
    EXPECT_EQ(TheCareerNotifier.LastAnnouncedStage, 2);
    int announcements = 0;
    // Kind 12 is still queued when the second advance comes, so that advance updates the last
    // announced stage but adds no second slot.
    for (const CareerScheduleSlot &slot : TheCareerNotifier.Slots) announcements += slot.Kind == 12 ? 1 : 0;
    EXPECT_EQ(announcements, 1);
    // The last stage is final.
    save.CurrentStage = CAREER_STAGES - 1;
    save.AdvanceStage(CAREER_STAGES - 1);
    EXPECT_EQ(save.CurrentStage, CAREER_STAGES - 1);
}

TEST_F(CareerProgressTest, LostEventsKeepAWin)
{
    Load();
    Complete("WON");
    TheCareerSaveData.EventLost(bStringHash("WON"));
    // The test makes no entry for LOST beforehand; EventLost has to add one for the state read
    // below to exist.
    TheCareerSaveData.EventLost(bStringHash("LOST"));
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(bStringHash("WON"))->ProgressState, CAREER_PROGRESS_COMPLETED);
    EXPECT_EQ(TheCareerSaveData.FindEventEntry(bStringHash("LOST"))->ProgressState, CAREER_PROGRESS_LOST);
}

TEST_F(CareerProgressTest, StageEventsDoneAndEventCountsByType)
{
    Data.AddEvent("C1", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("C2", 0, CAREER_EVENT_REGULAR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("SPONSOR_C", 0, CAREER_EVENT_SPONSOR, CAREER_RACE_CIRCUIT);
    Data.AddEvent("D1", 1, CAREER_EVENT_REGULAR, CAREER_RACE_DRIFT);
    Data.AddEvent("Z1", 1, CAREER_EVENT_ZEZ, CAREER_RACE_DRIFT);
    Data.AddEvent("S1", 1, CAREER_EVENT_REGULAR, CAREER_RACE_STREET).IsSUV = 1;
    Load();
    Complete("C1");
    Complete("Z1");
    struct CountCase
    {
        int Type, Total, Completed;
    };
    // Sponsor, ZEZ and SUV events stay out of the counts by race kind: SPONSOR_C is no circuit, Z1
    // counts as ZEZ and not as drift, and S1 as SUV and not as street. The unknown type 9 gives 0
    // for both numbers.
    const CountCase cases[] = {{CAREER_COUNT_CIRCUIT, 2, 1}, {CAREER_COUNT_DRIFT, 1, 0}, {CAREER_COUNT_ZEZ, 1, 1},
                               {CAREER_COUNT_SUV, 1, 0},     {CAREER_COUNT_STREET, 0, 0}, {9, 0, 0}};
    for (const CountCase &c : cases)
    {
        // Starting at -1 shows whether both results are really written, as 0 is an expected answer
        // for some types.
        int total = -1, completed = -1;
        CountEventsOfType(c.Type, &total, &completed);
        EXPECT_EQ(total, c.Total) << c.Type;
        EXPECT_EQ(completed, c.Completed) << c.Type;
    }
    EXPECT_FALSE(TheCareerSaveData.AllStageEventsDone(0));
    Complete("C2");
    Complete("SPONSOR_C");
    EXPECT_TRUE(TheCareerSaveData.AllStageEventsDone(0));
    EXPECT_FALSE(TheCareerSaveData.AllStageEventsDone(1));
    // A stage without events counts as done.
    EXPECT_TRUE(TheCareerSaveData.AllStageEventsDone(6));
}

TEST_F(CareerProgressTest, InitBindsTheStageRecord)
{
    Load();
    CareerStageProgress &stage = TheCareerSaveData.Stages[3];
    stage.ScoreSum = 5.0f;
    stage.RegularRaces[0] = 7;
    // The place with index 3 is given stage 4, so the record must come from the argument and not
    // from the position in the array. The score and the win stored above must both be gone.
    stage.Init(4);
    EXPECT_EQ(stage.Stage, FindStageRecord(4));
    EXPECT_EQ(stage.ScoreSum, 0.0f);
    EXPECT_EQ(stage.CountRegularWins(), 0);
}
