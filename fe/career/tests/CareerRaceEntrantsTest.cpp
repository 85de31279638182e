// A career event's entrants and race slots: what an event sets up, series points and their
// leader, whether the player won and by what margin.
#include "fe/career/CareerRaceEntrants.h"

#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerRewardValues.h"
#include "fe/career/CareerSaveData.h"
#include "race/rules/Race.h"
#include "race/style/StylePoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Checks how a career event's entrants and race slots turn finishing results into points, a
// leader, a win, a margin and a reward. SetUpEvent() prepares the fixture's event and has the
// entrants built from it, then Record() puts made-up results and a state into a slot, and the
// tests ask the entrants for their verdict. The order matters, since the setup creates the slots
// anew. The entrants live inside the global career save, which also points at the fixture's event
// as the engaged one.
const uint32_t kEventKey = 0xE0E0u;
const int kTicksPerSecond = 4000;

// A result: finishing position, entrant id, finish state, time in seconds.
RacerInfo Result(int place, int entrant, int state = RACING_CAR_NORMAL_COMPLETION, int seconds = 60)
{
    RacerInfo r;
    // Fields other than the four set below stay zero, so a test depends on place, entrant, status
    // and time alone.
    memset(&r, 0, sizeof(r));
    r.Place = place;
    r.CarId = entrant;
    r.Status = state;
    r.FinishTime = seconds * kTicksPerSecond;
    return r;
}

class CareerRaceEntrantsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Comes first because the entrants and the engaged event are both part of the save:
        // replacing it later would lose them.
        TheCareerSaveData = CareerSaveData();
        Event.Key = kEventKey;
        Event.RaceKind = CAREER_RACE_CIRCUIT;
        TheCareerSaveData.EngagedEvent = &Event;
        E().Init();
    }
    // The save points at this fixture's Event, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { TheCareerSaveData = CareerSaveData(); }

    CareerRaceEntrants &E() { return TheCareerSaveData.Entrants; }

    // An event of `races` races on tracks 4001, 4002... and `extras` extra entrants, set up.
    void SetUpEvent(int races, int extras)
    {
        Event.RaceCount = (uint8_t)races;
        Event.ExtraEntrantCount = (uint8_t)extras;
        // Every race entry gets its own track and value and an alternating direction, so a slot
        // filled from the wrong entry shows up.
        for (int i = 0; i < CAREER_EVENT_MAX_RACES; i++)
            Event.Races[i] = {(int16_t)(4001 + i), (uint8_t)(i % 2), (uint8_t)(10 + i)};
        E().Setup(&Event);
    }
    // The slot's results in, in the given state.
    void Record(int slot, const std::vector<RacerInfo> &results, int state = CAREER_SLOT_FINISHED)
    {
        E().Slots[slot].SetResults(results.data(), (int)results.size());
        // The state is written directly, so a test can pair complete results with any state, even
        // one where they must not count.
        E().Slots[slot].State = state;
    }

    CareerEventRecord Event{};
};

TEST_F(CareerRaceEntrantsTest, AnEventSetsUpAtMostFourRacesAndFiveExtrasBeforeThePlayer)
{
    SetUpEvent(5, 2);
    // Tracks 4001 to 4004 get slots; the fifth entry is ignored.
    ASSERT_EQ(E().RaceSlotCount, 4) << "five race entries use four";
    EXPECT_EQ(E().FirstSlot, &E().Slots[0]);
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(E().Slots[i].TrackNumber, 4001 + i);
        EXPECT_EQ(E().Slots[i].Direction, i % 2);
        EXPECT_EQ(E().Slots[i].Value, 10 + i);
        EXPECT_EQ(E().Slots[i].State, CAREER_SLOT_CREATED);
        EXPECT_EQ(E().Slots[i].ResultCount, 0);
    }

    // Extra entrants get ids from 100 upward and the player, id 0, comes last. Counts of 6 and 255
    // are both cut to five extras, which makes six entrants with the player.
    struct Case
    {
        int extras;
        std::vector<int> ids;
    } cases[] = {
        {0, {0}},
        {2, {100, 101, 0}},
        {5, {100, 101, 102, 103, 104, 0}},
        {6, {100, 101, 102, 103, 104, 0}},
        {255, {100, 101, 102, 103, 104, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.extras);
        SetUpEvent(1, c.extras);
        ASSERT_EQ(E().EntrantCount, (int)c.ids.size());
        for (size_t i = 0; i < c.ids.size(); i++)
        {
            EXPECT_EQ(E().GetEntrant((int)i)->Id, c.ids[i]);
            EXPECT_EQ(E().GetEntrant((int)i)->InRace, 1);
        }
        // An index equal to the entrant count or below zero gives null, not a leftover entry of an
        // earlier setup.
        EXPECT_EQ(E().GetEntrant((int)c.ids.size()), nullptr);
        EXPECT_EQ(E().GetEntrant(-1), nullptr);
    }

    SetUpEvent(0, 1);
    EXPECT_EQ(E().RaceSlotCount, 0);
    EXPECT_EQ(E().FirstSlot, nullptr);
}

TEST_F(CareerRaceEntrantsTest, SetUpMarksTheRaceRunningAndWhetherTheEventWasCompleted)
{
    // Set by hand as a leftover of an earlier race; the next setup has to clear it, or that race
    // would count as won.
    E().Flags[CAREER_ENTRANTS_RESULT_OVERRIDE] = 1;
    SetUpEvent(1, 1);
    EXPECT_EQ(E().Flags[CAREER_ENTRANTS_RESULT_OVERRIDE], 0);
    EXPECT_TRUE(E().IsRaceRunning());
    EXPECT_EQ(E().Flags[CAREER_ENTRANTS_FIRST_WIN], 1);
    EXPECT_EQ(E().Flags[CAREER_ENTRANTS_COMPLETED], 0);

    // The entry is found under the same key as the event. A completed event turns the two flags
    // around: no first win, already completed.
    TheCareerSaveData.FindOrAddEventEntry(kEventKey)->ProgressState = CAREER_PROGRESS_COMPLETED;
    SetUpEvent(1, 1);
    EXPECT_EQ(E().Flags[CAREER_ENTRANTS_FIRST_WIN], 0);
    EXPECT_EQ(E().Flags[CAREER_ENTRANTS_COMPLETED], 1);
}

TEST_F(CareerRaceEntrantsTest, PositionsGiveSeriesPoints)
{
    // The index is the finishing position. Position 0 means no result and gives nothing, the first
    // six score, and everything from the seventh on gets 0.
    const int points[] = {0, 8, 6, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < (int)(sizeof(points) / sizeof(points[0])); p++)
        EXPECT_EQ(GetCareerPositionPoints(p), points[p]) << p;
    EXPECT_EQ(GetCareerPositionPoints(-3), 0);
}

TEST_F(CareerRaceEntrantsTest, ASeriesCountsTheRacesWhoseResultsAreIn)
{
    SetUpEvent(3, 2); // entrants 100, 101, player
    Record(0, {Result(1, 100), Result(2, 0), Result(3, 101)});
    Record(1, {Result(1, 0), Result(2, 101), Result(3, 100)}, CAREER_SLOT_RECORDED);
    // This slot has results, but its state says that they are not in yet, so its points are left
    // out. Entrant 100 keeps 8 + 4 = 12 and not 16.
    Record(2, {Result(1, 101), Result(2, 0), Result(3, 100)}, CAREER_SLOT_CREATED);
    EXPECT_EQ(E().GetEntrantPoints(0), 8 + 4);
    EXPECT_EQ(E().GetEntrantPoints(1), 4 + 6);
    EXPECT_EQ(E().GetEntrantPoints(2), 6 + 8);
    EXPECT_EQ(E().GetEntrantPoints(3), 0) << "no such entrant";
    EXPECT_EQ(E().GetFirstSlotPoints(0), 8);
    EXPECT_EQ(E().GetFirstSlotPoints(2), 6);
    // Takes an entrant id, while the points functions take the index in entry order. An id without
    // a result gives position 0.
    EXPECT_EQ(E().GetFirstSlotPosition(101), 3);
    EXPECT_EQ(E().GetFirstSlotPosition(102), 0);
    EXPECT_EQ(E().GetLeader(), CAREER_ENTRANT_PLAYER);
}

TEST_F(CareerRaceEntrantsTest, ThePlayerWinsATieOnPointsAndOtherTiesGoToTheEarlierEntrant)
{
    SetUpEvent(2, 2); // entrants 100, 101, player (last in entry order)
    // Entrant 100 gets 8 + 6 and the player 6 + 8, so both have 14. The player is last in entry
    // order and leads all the same, so the tie is not settled by order here.
    Record(0, {Result(1, 100), Result(2, 0), Result(3, 101)});
    Record(1, {Result(1, 0), Result(2, 100), Result(3, 101)});
    ASSERT_EQ(E().GetEntrantPoints(0), 14);
    ASSERT_EQ(E().GetEntrantPoints(2), 14);
    EXPECT_EQ(E().GetLeader(), CAREER_ENTRANT_PLAYER);
    EXPECT_TRUE(E().DidPlayerWin(true));

    // Now 100 and 101 both reach 14 while the player has 4 + 4 = 8, so the player's advantage in a
    // tie does not apply.
    Record(0, {Result(1, 100), Result(2, 101), Result(3, 0)});
    Record(1, {Result(1, 101), Result(2, 100), Result(3, 0)});
    EXPECT_EQ(E().GetLeader(), 100) << "100 and 101 tie; 100 came first";
    EXPECT_FALSE(E().DidPlayerWin(true));
}

TEST_F(CareerRaceEntrantsTest, OneRaceIsWonInFirstPlaceOnceItsResultsAreIn)
{
    SetUpEvent(1, 1);
    // A strict check wants the slot in the finished state, while the loose one also accepts
    // recorded results. A slot that is merely created counts for neither. The player's own status
    // matters too: a normal completion or a time-up counts as finishing, another value does not,
    // even in first place.
    struct Case
    {
        const char *what;
        std::vector<RacerInfo> results;
        int state;
        bool strict, won;
    } cases[] = {
        {"first", {Result(1, 0), Result(2, 100)}, CAREER_SLOT_FINISHED, true, true},
        {"first, late finish", {Result(1, 0, RACING_CAR_TIMEUP), Result(2, 100)}, CAREER_SLOT_FINISHED,
         true, true},
        {"second", {Result(1, 100), Result(2, 0)}, CAREER_SLOT_FINISHED, true, false},
        {"first, not finished", {Result(1, 0, 9), Result(2, 100)}, CAREER_SLOT_FINISHED, true, false},
        {"no result of the player", {Result(1, 100)}, CAREER_SLOT_FINISHED, false, false},
        {"results in, not finished: strict", {Result(1, 0), Result(2, 100)}, CAREER_SLOT_RECORDED, true, false},
        {"results in, not finished", {Result(1, 0), Result(2, 100)}, CAREER_SLOT_RECORDED, false, true},
        {"still running", {Result(1, 0), Result(2, 100)}, CAREER_SLOT_CREATED, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        Record(0, c.results, c.state);
        EXPECT_EQ(E().DidPlayerWin(c.strict), c.won);
    }
    Record(0, {Result(1, 100), Result(2, 0)});
    // Set after the results show the player second, so the win and the full margin can only come
    // from the flag.
    E().Flags[CAREER_ENTRANTS_RESULT_OVERRIDE] = 1;
    EXPECT_TRUE(E().DidPlayerWin(true)) << "the override wins";
    EXPECT_EQ(E().GetMarginPercent(), 100.0f);
}

TEST_F(CareerRaceEntrantsTest, AnEventWithoutARaceIsNotWon)
{
    SetUpEvent(0, 1);
    // With no race there is no first slot, so the win check has to cope with a null slot.
    EXPECT_FALSE(E().DidPlayerWin(false));
}

TEST_F(CareerRaceEntrantsTest, OneRaceMarginIsTheTimeGapToSecondPlace)
{
    SetUpEvent(1, 1);
    // The gap is taken relative to the second time: (50 - 40) / 50 = 20%. The results are stored
    // with second place first, so the places have to be found by their number.
    Record(0, {Result(2, 100, RACING_CAR_NORMAL_COMPLETION, 50), Result(1, 0, RACING_CAR_NORMAL_COMPLETION, 40)});
    EXPECT_NEAR(E().GetMarginPercent(), 20.0f, 1e-4f);

    // A second time of 0 would be a division by zero, so it gives the full margin instead.
    Record(0, {Result(1, 0, RACING_CAR_NORMAL_COMPLETION, 40), Result(2, 100, RACING_CAR_NORMAL_COMPLETION, 0)});
    EXPECT_EQ(E().GetMarginPercent(), 100.0f) << "a second result of 0";

    Record(0, {Result(1, 0, RACING_CAR_NORMAL_COMPLETION, 40), Result(2, 100, RACING_CAR_NORMAL_COMPLETION, -10)});
    EXPECT_EQ(E().GetMarginPercent(), 0.0f) << "a negative second result";
}

TEST_F(CareerRaceEntrantsTest, ASeriesMarginIsThePointsGapOfTheBestTwo)
{
    SetUpEvent(2, 2);
    // The player has 8 + 8 = 16, and the others have 6 + 4 and 4 + 6, so second place stands at
    // 10. The gap is relative to it: (16 - 10) / 10 = 60%.
    Record(0, {Result(1, 0), Result(2, 100), Result(3, 101)});
    Record(1, {Result(1, 0), Result(2, 101), Result(3, 100)});
    // 16 against 10.
    EXPECT_NEAR(E().GetMarginPercent(), 60.0f, 1e-4f);
}

TEST_F(CareerRaceEntrantsTest, ADriftEventIsWonAndMeasuredOnTheStyleRanking)
{
    Event.RaceKind = CAREER_RACE_DRIFT;
    SetUpEvent(1, 1);
    // The finishing order puts entrant 100 first; the style ranking decides.
    Record(0, {Result(1, 100), Result(2, 0)});
    // Both entries are locals that the global ranking links to, so it has to be emptied before
    // they go out of scope, as the last line does.
    StyleRankingEntry player, other;
    player.CarId = CAREER_ENTRANT_PLAYER;
    player.Score = 30000.0f;
    other.CarId = 100;
    other.Score = 20000.0f;
    bTList<StyleRankingEntry> *ranking = StylePoints::GetRanking();
    StylePoints::ClearRanking();
    ranking->AddTail(&player);
    ranking->AddTail(&other);
    EXPECT_TRUE(E().DidPlayerWin(true));
    // The gap is relative to the runner-up's score: (30000 - 20000) / 20000 = 50%.
    EXPECT_NEAR(E().GetMarginPercent(), 50.0f, 1e-3f);

    // The entries are linked into the list themselves, so they have to be out of it before being
    // added again. The player's score is still the higher one, but the order of the list decides
    // who won.
    StylePoints::ClearRanking();
    ranking->AddTail(&other);
    ranking->AddTail(&player);
    EXPECT_FALSE(E().DidPlayerWin(true));
    StylePoints::ClearRanking();
}

TEST_F(CareerRaceEntrantsTest, SlotResultsPointAtTheirFirstAndSecondPlaces)
{
    CareerRaceSlot &slot = E().Slots[0];
    // Out of order on purpose: first and second place are found by their place number, not by
    // position in the array.
    const RacerInfo results[] = {Result(3, 5), Result(1, 6), Result(2, 7)};
    slot.SetResults(results, 3);
    ASSERT_NE(slot.FirstPlace, nullptr);
    ASSERT_NE(slot.SecondPlace, nullptr);
    EXPECT_EQ(slot.FirstPlace->CarId, 6);
    EXPECT_EQ(slot.SecondPlace->CarId, 7);
    EXPECT_EQ(slot.FindResult(5)->Place, 3);

    // Nine results are more than a slot holds, so the count is capped. All of them are in fourth
    // place, so the first-place pointer has to become null and not keep the one from the call
    // before.
    std::vector<RacerInfo> many(9, Result(4, 1));
    slot.SetResults(many.data(), 9);
    EXPECT_EQ(slot.ResultCount, CAREER_SLOT_RESULTS);
    EXPECT_EQ(slot.FirstPlace, nullptr);
    // A null array counts as no results, whatever the count says.
    slot.SetResults(nullptr, 3);
    EXPECT_EQ(slot.ResultCount, 0);
    EXPECT_EQ(slot.FindResult(1), nullptr);
}

} // namespace

TEST_F(CareerRaceEntrantsTest, TheRewardsScreenShowsTheScoreAndPayOfAWonRaceOnly)
{
    Event.EventClass = CAREER_EVENT_REGULAR;
    Event.CashReward = 1500;
    SetUpEvent(1, 1);
    // Won by 40 s against 50 s: a 20% margin, over the circuit's top threshold.
    Record(0, {Result(1, 0, RACING_CAR_NORMAL_COMPLETION, 40), Result(2, 100, RACING_CAR_NORMAL_COMPLETION, 50)});
    CareerRewardValues won = GetCareerRewardValues();
    EXPECT_EQ(won.First, 300.0f);
    EXPECT_EQ(won.Second, 1500);

    // The same times with the places swapped: the event's cash reward of 1500 is still set, but
    // without a win neither score nor cash is shown.
    Record(0, {Result(1, 100, RACING_CAR_NORMAL_COMPLETION, 40), Result(2, 0, RACING_CAR_NORMAL_COMPLETION, 50)});
    CareerRewardValues second = GetCareerRewardValues();
    EXPECT_EQ(second.First, 0.0f) << "second place scores nothing";
    EXPECT_EQ(second.Second, 0);

    // The save has no event to take a reward from, so the values fall back to zero.
    TheCareerSaveData.EngagedEvent = nullptr;
    EXPECT_EQ(GetCareerRewardValues().First, 0.0f) << "no engaged event";
}
