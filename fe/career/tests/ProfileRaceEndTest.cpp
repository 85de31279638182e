// A race's end as the career and the profile see it: the post-race step records the results, and
// leaving the finished race for the world settles the career's engaged event.
#include "fe/career/tests/CareerProgressFixture.h"

#include "fe/career/CareerRaceLinks.h"
#include "fe/career/ProfileRaceEnd.h"
#include "fe/career/RaceResultStatistics.h"
#include "race/RaceLinks.h"
#include "race/rules/Race.h"
#include "race/rules/RacerInfo.h"

#include <cstring>

namespace
{

// Runs a career sprint from engagement to its end and checks the two steps that follow.
// OnProfileRaceEnd records the result in the entrant slots, the stage and the profile statistics,
// and gRaceCareerLinks.RaceEnded then settles the event and pays its reward. The order matters:
// the second step relies on what the first one recorded. The tests work on the global save data
// and front end database, so the fixture saves and restores what it changes there.
const int kPlayer = CAREER_ENTRANT_PLAYER;
const int kRival = 100;
// With this flag OnProfileRaceEnd returns kind 3, which is also the index of the win count checked
// below; without a flag it returns 255.
const uint32_t kTrackFlagsKind3 = 0x1;

// Zeroes the whole record first, so fields a test does not set read as 0. Times are stored at 4000
// ticks a second: 50 seconds become 200000.
RacerInfo Result(int place, int entrant, int seconds)
{
    RacerInfo r;
    std::memset(&r, 0, sizeof(r));
    r.Place = place;
    r.CarId = entrant;
    r.Status = RACING_CAR_NORMAL_COMPLETION;
    r.FinishTime = seconds * 4000;
    return r;
}

class ProfileRaceEndTest : public CareerProgressTest
{
  protected:
    void SetUp() override
    {
        CareerProgressTest::SetUp();
        SavedMode = TheFEDatabase.GameMode;
        for (int i = 0; i < 2; i++)
        {
            std::memcpy(SavedStatistics[i], TheFEDatabase.Profiles[i].RaceStatistics, PROFILE_RACE_STATISTICS_SIZE);
            std::memset(TheFEDatabase.Profiles[i].RaceStatistics, 0, PROFILE_RACE_STATISTICS_SIZE);
        }
        TheFEDatabase.GameMode = GAME_MODE_CAREER;
        // A fresh record lets the tests expect RacesEnded to be exactly 1 after one race.
        TheCareerRaceRecord = CareerRaceRecord();
        // Without these links gRaceCareerLinks.RaceEnded would not reach the career.
        InstallCareerRaceLinks();
    }
    void TearDown() override
    {
        ResetRaceLinks();
        TheFEDatabase.GameMode = SavedMode;
        for (int i = 0; i < 2; i++)
            std::memcpy(TheFEDatabase.Profiles[i].RaceStatistics, SavedStatistics[i], PROFILE_RACE_STATISTICS_SIZE);
        // The base fixture goes last, mirroring SetUp, where it comes first.
        CareerProgressTest::TearDown();
    }
    // A career with one regular sprint paying 700, engaged.
    void EngageSprint()
    {
        // The reward is set in the source data before Load, which builds the career from it.
        Data.AddEvent("SPRINT_A", 0, CAREER_EVENT_REGULAR, CAREER_RACE_SPRINT).CashReward = 700;
        Load();
        TheCareerSaveData.Cash = 1000;
        TheCareerSaveData.BeginEvent(Event("SPRINT_A"));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(TheCareerSaveData.Entrants.IsRaceRunning());
    }
    // The race ends with the player in `place` (1 or 2) against one rival.
    int EndRace(int place)
    {
        // Results are in finishing order and Players runs parallel to them, giving each racer's
        // profile index or -1 for none. For place 2 that is rival 50 s, player 55 s and Players
        // {-1, 0}.
        Results[0] = place == 1 ? Result(1, kPlayer, 50) : Result(1, kRival, 50);
        Results[1] = place == 1 ? Result(2, kRival, 55) : Result(2, kPlayer, 55);
        Players[0] = place == 1 ? 0 : -1;
        Players[1] = place == 1 ? -1 : 0;
        return OnProfileRaceEnd({Results, Players, 2}, 4001, 0, kTrackFlagsKind3);
    }
    static RaceStatisticsTotals Totals(int profile)
    {
        RaceStatisticsTotals totals;
        totals.Read(TheFEDatabase.Profiles[profile].RaceStatistics);
        return totals;
    }
    static CareerEventEntry *Entry() { return TheCareerSaveData.FindEventEntry(bStringHash("SPRINT_A")); }

    int32_t SavedMode = 0;
    uint8_t SavedStatistics[2][PROFILE_RACE_STATISTICS_SIZE];
    RacerInfo Results[2];
    int8_t Players[2] = {-1, -1};
};

TEST_F(ProfileRaceEndTest, AWonCareerRaceIsRecordedAtItsEndAndWonAndPaidWhenThePlayerDrivesOn)
{
    EngageSprint();
    EXPECT_EQ(EndRace(1), 3) << "track flag bit 0";
    CareerSaveData &s = TheCareerSaveData;
    EXPECT_EQ(s.Entrants.Slots[0].State, CAREER_SLOT_RECORDED);
    // The event's name hash fills the stage's first free slot; after a lost race the slot stays 0.
    EXPECT_EQ(s.Stages[0].RegularRaces[0], bStringHash("SPRINT_A")) << "counted in its stage at once";
    EXPECT_EQ(Entry()->ProgressState, CAREER_PROGRESS_ENGAGED) << "settled only when the race is left";
    EXPECT_EQ(Totals(0).Wins[3], 1);
    EXPECT_EQ(Totals(0).WinTotal, 1);

    gRaceCareerLinks.RaceEnded();
    EXPECT_EQ(Entry()->ProgressState, CAREER_PROGRESS_COMPLETED);
    EXPECT_EQ(s.Cash, 1700) << "the event's reward";
    EXPECT_EQ(s.EngagedEvent, nullptr);
    EXPECT_FALSE(s.Entrants.IsRaceRunning());
    EXPECT_EQ(s.RaceEnded, 1);
    EXPECT_EQ(TheCareerRaceRecord.RacesEnded, 1);

    // No event is engaged any more, so a repeated call finds nothing to settle.
    gRaceCareerLinks.RaceEnded();
    EXPECT_EQ(s.Cash, 1700) << "paid once";
}

TEST_F(ProfileRaceEndTest, ALostCareerRaceIsMarkedLostAndPaysNothing)
{
    EngageSprint();
    EndRace(2);
    EXPECT_EQ(TheCareerSaveData.Stages[0].RegularRaces[0], 0u);
    EXPECT_EQ(Totals(0).NonWins, 1);
    gRaceCareerLinks.RaceEnded();
    EXPECT_EQ(Entry()->ProgressState, CAREER_PROGRESS_LOST);
    EXPECT_EQ(TheCareerSaveData.Cash, 1000);
}

TEST_F(ProfileRaceEndTest, OutsideTheCareerOnlyTheProfilesCountAndTheQuickRaceCountsBoth)
{
    // A career race is left running on purpose, so that a career step taken in the wrong mode
    // would show in the slot state.
    EngageSprint();
    struct Case
    {
        const char *What;
        int32_t GameMode;
        int SecondProfileRaces;
    } cases[] = {
        {"quick race: both profiles", GAME_MODE_QUICK_RACE, 1},
        {"another mode: the first profile only", 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        // Both cases share the profiles, so the counts start from zero each time.
        for (int i = 0; i < 2; i++)
            std::memset(TheFEDatabase.Profiles[i].RaceStatistics, 0, PROFILE_RACE_STATISTICS_SIZE);
        TheFEDatabase.GameMode = c.GameMode;
        Results[0] = Result(1, kRival, 50);
        Results[1] = Result(2, kPlayer, 55);
        // The winner belongs to the second profile and the runner-up to the first, so one race
        // gives profile 1 a win and profile 0 a non-win.
        Players[0] = 1;
        Players[1] = 0;
        EXPECT_EQ(OnProfileRaceEnd({Results, Players, 2}, 4001, 0, 0), 255) << "no kind flag";
        EXPECT_EQ(Totals(0).NonWins, 1);
        EXPECT_EQ(Totals(1).WinTotal, c.SecondProfileRaces);
        EXPECT_EQ(TheCareerSaveData.Entrants.Slots[0].State, CAREER_SLOT_CREATED) << "the career records nothing";
    }
}

} // namespace
