// The result screens and the post-race menu: the results' time column, the statistics' lap pages and
// rows, the speed units, the menu's options and its end, the rewards' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fe/race/postrace/PostRaceMenu.h"
#include "fe/career/CareerRewardValues.h"
#include "fe/race/postrace/PostRaceResultsScreen.h"
#include "fe/race/postrace/PostRaceRewardsScreen.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "fe/race/postrace/PostRaceTournamentScreens.h"
#include "race/RaceLinks.h"
#include "race/rules/Race.h"

namespace
{

// The column shows totals for 4.5 s and gaps for 1.75 s, in turn, whatever the frame time.
TEST(PostRaceResultsTest, TheTimeColumnAlternatesTotalsAndGaps)
{
    // The switches are due at 4.5 s, 6.25 s and 10.75 s, so a run of 13 s holds three of them at
    // each frame length.
    for (float frame : {0.01f, 1.0f / 60.0f, 0.05f})
    {
        PostRaceGapTimer timer;
        std::vector<float> switches;
        float now = 0.0f;
        for (int i = 0; now < 13.0f; i++)
        {
            // The clock moves on before the step, so a recorded switch time includes the frame
            // that crossed the limit. A switch can therefore come up to one frame late, which the
            // tolerance below allows, plus a little for float rounding.
            now += frame;
            if (timer.Step(frame)) switches.push_back(now);
        }
        // The checks below read the first three entries, so a shorter list has to end the test
        // here.
        ASSERT_GE(switches.size(), 3u) << frame;
        EXPECT_NEAR(switches[0], 4.5f, frame + 1e-3f) << "totals first";
        EXPECT_NEAR(switches[1] - switches[0], 1.75f, frame + 1e-3f) << "then the gaps";
        EXPECT_NEAR(switches[2] - switches[1], 4.5f, frame + 1e-3f) << "then the totals again";
    }
}

// Laps count from 1 and pages from 0, so page p starts at lap 10 * p + 1. The last lap is the
// smallest of the page's end, the race's laps and the 20 laps a record holds.
TEST(PostRaceStatsTest, LapRowsComeInPagesOfTenUpToTheLapsARecordHolds)
{
    struct Case
    {
        int Laps, Page, First, Last, Rows;
    };
    // With 12 laps, page 1 starts at 11 and ends at 12, which gives 2 rows. With 25 laps, page 1
    // ends at 20, and page 2 would start at 21, past the last lap, so it has no rows.
    const Case cases[] = {
        {3, 0, 1, 3, 3},    {10, 0, 1, 10, 10}, {10, 1, 11, 10, 0}, {12, 0, 1, 10, 10},
        {12, 1, 11, 12, 2}, {20, 1, 11, 20, 10}, {25, 1, 11, 20, 10}, {25, 2, 21, 20, 0},
        {0, 0, 1, 0, 0},
    };
    for (const Case &c : cases)
    {
        int first = -1, last = -1;
        EXPECT_EQ(PostRaceLapRows(c.Laps, c.Page, &first, &last), c.Rows) << c.Laps << " laps, page " << c.Page;
        // A page without rows is judged by its count alone; its First and Last are not compared.
        if (c.Rows == 0) continue;
        EXPECT_EQ(first, c.First) << c.Laps << " laps, page " << c.Page;
        EXPECT_EQ(last, c.Last) << c.Laps << " laps, page " << c.Page;
    }
}

// The rows are compared as whole lists, so both their number and their order on the page count.
TEST(PostRaceStatsTest, TheRaceKindChoosesTheStatisticRows)
{
    struct Case
    {
        const char *What;
        bool Drift, Drag, PointToPoint;
        std::vector<PostRaceStatRow> Rows;
    };
    // A drag race is also point to point: it loses the lap rows as a sprint does and gains the
    // shift row at the end. A drift race has scores in place of the finish time and the time
    // behind.
    const Case cases[] = {
        {"circuit", false, false, false,
         {PR_FINISH_TIME, PR_TIME_BEHIND, PR_TOP_SPEED, PR_AVERAGE_SPEED, PR_BEST_LAP_TIME, PR_LAPS_LED}},
        {"sprint", false, false, true, {PR_FINISH_TIME, PR_TIME_BEHIND, PR_TOP_SPEED, PR_AVERAGE_SPEED}},
        {"drag", false, true, true, {PR_FINISH_TIME, PR_TIME_BEHIND, PR_TOP_SPEED, PR_AVERAGE_SPEED, PR_PERFECT_SHIFTS}},
        {"drift", true, false, false, {PR_SCORE, PR_BEST_DRIFT_SCORE, PR_LONGEST_DRIFT, PR_TOP_SPEED, PR_AVERAGE_SPEED}},
    };
    for (const Case &c : cases)
    {
        // The function fills the caller's array and returns how many entries it wrote, so the
        // array needs room for the longest list.
        PostRaceStatRow rows[PR_MAX_STAT_ROWS];
        const int n = PostRaceStatRows(c.Drift, c.Drag, c.PointToPoint, rows);
        EXPECT_EQ(std::vector<PostRaceStatRow>(rows, rows + n), c.Rows) << c.What;
    }
}

TEST(PostRaceStatsTest, SpeedsShowInTheProfilesUnits)
{
    // The speed goes in as metres per second: 10 m/s is 36 km/h when the flag is true and about
    // 22.37 mph when it is false.
    EXPECT_FLOAT_EQ(PostRaceShownSpeed(10.0f, true), 36.0f);
    EXPECT_FLOAT_EQ(PostRaceShownSpeed(10.0f, false), 22.37f);
}

TEST(PostRaceStatsTest, TheTimeBehindIsAGapOrTheTextOfTheFinishingState)
{
    char text[16] = "";
    // The winner has no gap to show, so the result is a label to look up and not a written time.
    EXPECT_EQ(PostRaceTimeBehind(RACING_CAR_NORMAL_COMPLETION, 4000, 4000, true, text, sizeof(text)),
              POSTRACE_LABEL_WINNER);
    // At 4000 ticks a second this is 75 s against 70 s, a gap of 5 s. A return of 0 means that
    // there is no label and the caller shows the text buffer.
    EXPECT_EQ(PostRaceTimeBehind(RACING_CAR_NORMAL_COMPLETION, 4000 * 75, 4000 * 70, false, text, sizeof(text)), 0u);
    EXPECT_STRNE(text, "") << "the gap is written";
    // A racer who did not finish normally gets the label of that state. The times are passed as 0
    // here because the status alone decides.
    const struct
    {
        int Status;
        uint32_t Label;
    } states[] = {{RACING_CAR_KNOCKED_OUT, 0x5D82DBA2u},      {RACING_CAR_DRAG_BLOWNENGINE, 0x01E66364u},
                  {RACING_CAR_DRAG_TOTALLED, 0xB7B75185u},    {RACING_CAR_TIMEUP, 0x1CE129E0u},
                  {RACING_CAR_ONLINE_DISCONNECT, 0xA7DB717Fu}, {RACING_CAR_NOT_FINISHED, 0xD4293449u}};
    for (const auto &s : states) EXPECT_EQ(PostRaceTimeBehind(s.Status, 0, 0, false, text, sizeof(text)), s.Label) << s.Status;
}

// The printed table's word for a racer's end: a racer lost or gone from an online race is out.
TEST(PostRaceResultsTest, ThePrintedTableSaysRunningFinishedKnockedOutOrOut)
{
    // Running out of time and a wrecked drag car share the word "out" with a disconnect, while a
    // knock-out keeps a word of its own.
    const struct
    {
        int Status;
        const char *Word;
    } ends[] = {{RACING_CAR_NOT_FINISHED, "running"},      {RACING_CAR_NORMAL_COMPLETION, "finished"},
                {RACING_CAR_KNOCKED_OUT, "knocked out"},    {RACING_CAR_ONLINE_DISCONNECT, "out"},
                {RACING_CAR_TIMEUP, "out"},                 {RACING_CAR_DRAG_TOTALLED, "out"}};
    for (const auto &e : ends) EXPECT_STREQ(PostRaceStatusWord(e.Status), e.Word) << e.Status;
}

TEST(PostRaceMenuTest, ExploreOnlyInCareerFreeRoamAndTheReplayOnlyWithASnapshot)
{
    struct Case
    {
        bool FreeRoam, Snapshot;
        std::vector<PostRaceMenuOption> Options;
    };
    // The order is the menu's order: exploring comes first when it is offered, the replay stands
    // just before quitting, and quitting stays last.
    const Case cases[] = {
        {false, false, {PR_OPTION_RESTART, PR_OPTION_STATS, PR_OPTION_QUIT}},
        {false, true, {PR_OPTION_RESTART, PR_OPTION_STATS, PR_OPTION_REPLAY, PR_OPTION_QUIT}},
        {true, true, {PR_OPTION_EXPLORE, PR_OPTION_RESTART, PR_OPTION_STATS, PR_OPTION_REPLAY, PR_OPTION_QUIT}},
    };
    for (const Case &c : cases)
    {
        // Sized for every option at once, since the function writes without being told the array's
        // length.
        PostRaceMenuOption options[PR_OPTION_COUNT];
        const int n = PostRaceMenuOptions(c.FreeRoam, c.Snapshot, options);
        EXPECT_EQ(std::vector<PostRaceMenuOption>(options, options + n), c.Options) << c.FreeRoam << c.Snapshot;
    }
}

// Kept outside the test because the lambda put into the audio links captures nothing and can only
// reach a variable like this one.
std::vector<int> sResumes;

TEST(PostRaceMenuTest, LeavingTheMenuResumesTheAudioForReason3)
{
    sResumes.clear();
    // The links are global, so the old ones are put back after the test or later tests would still
    // call the recording lambda.
    const RaceAudioLinks saved = gRaceAudioLinks;
    gRaceAudioLinks.Resume = [](int reason) { sResumes.push_back(reason); };
    FEScreenCreateData data{POSTRACE_MENU_PACKAGE, nullptr, 0, 0, nullptr};
    // Made on the heap so that the test decides when the menu ends: the list must still be empty
    // after construction and hold one resume after the delete.
    PostRaceMenu *menu = new PostRaceMenu(&data);
    EXPECT_TRUE(sResumes.empty());
    delete menu;
    // Only after the delete, because the destructor is what calls Resume.
    gRaceAudioLinks = saved;
    EXPECT_EQ(sResumes, std::vector<int>{PR_AUDIO_RESUME_REASON});
}

std::vector<std::string> sCareerCalls;

TEST(PostRaceMenuTest, DrivingOnAfterTheRaceEndsTheCareersRaceAndQuittingToTheCribAbortsIt)
{
    const RaceCareerLinks saved = gRaceCareerLinks;
    gRaceCareerLinks.RaceEnded = [] { sCareerCalls.push_back("ended"); };
    gRaceCareerLinks.RaceQuit = [] { sCareerCalls.push_back("quit"); };
    FEScreenCreateData data{POSTRACE_MENU_PACKAGE, nullptr, 0, 0, nullptr};
    PostRaceMenu *menu = new PostRaceMenu(&data);
    const struct
    {
        uint32_t Message;
        const char *Call;
    } cases[] = {{PR_MSG_EXPLORE_ACCEPTED, "ended"}, {PR_MSG_TO_CAREER_CRIB, "quit"}};
    for (const auto &c : cases)
    {
        // Cleared for each message, so the comparison proves that one message makes exactly one
        // call and not the other one as well.
        sCareerCalls.clear();
        menu->NotificationMessage(c.Message, nullptr, 1, nullptr);
        EXPECT_EQ(sCareerCalls, std::vector<std::string>{c.Call}) << std::hex << c.Message;
    }
    delete menu;
    gRaceCareerLinks = saved;
}

} // namespace

namespace
{

TEST(PostRaceTournamentTest, EntrantsAreRankedByPointsAndEqualPointsShareARank)
{
    // Results 1 and 2 lead with 7 points and share rank 1. Results 0 and 4 follow with 3 points
    // and share rank 3, as two entrants stand before them. Result 3 has 1 point and rank 5.
    const int32_t points[5] = {3, 7, 7, 1, 3};
    PostRaceEntrant e[POSTRACE_MAX_RESULTS];
    ASSERT_EQ(PostRaceRankEntrants(points, 5, e), 5);
    const int results[5] = {1, 2, 0, 4, 3};
    const int ranks[5] = {1, 1, 3, 3, 5};
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ(e[i].Result, results[i]) << i << ": higher points first, equal points in result order";
        EXPECT_EQ(e[i].Rank, ranks[i]) << i;
        // Result is an index into the points passed in, so a sorted row still leads back to its
        // entrant.
        EXPECT_EQ(e[i].Points, points[results[i]]) << i;
    }
    const int32_t many[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Nine entrants go in but the array has six places, so the count must be capped before
    // anything is written past its end.
    EXPECT_EQ(PostRaceRankEntrants(many, 9, e), POSTRACE_MAX_RESULTS) << "a table holds six rows";
    // A negative count is taken as no entrants.
    EXPECT_EQ(PostRaceRankEntrants(many, -1, e), 0);
}

TEST(PostRaceTournamentTest, TheStandingsSayWhetherAnotherRaceFollows)
{
    // The flag says that the match is over, so false announces the next race.
    EXPECT_EQ(PostRaceStandingsNextLabel(false), POSTRACE_LABEL_NEXT_RACE);
    EXPECT_EQ(PostRaceStandingsNextLabel(true), POSTRACE_LABEL_MATCH_OVER);
}

// The first value shows to its nearest integer, and one that is no number or beyond an integer as 0;
// a name that fills the profile's 32 characters without an end is cut there.
TEST(PostRaceRewardsTest, TheTextsShowTheRoundedValuesAndTheName)
{
    char full[33];
    std::memcpy(full, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", sizeof(full));  // 33 characters, no end
    struct Case
    {
        float First;
        int32_t Second;
        const char *Name;
        // Halves round away from zero: 1234.5 gives 1235 and -2.5 gives -3. A null name gives an
        // empty text. The name without an end must stop after its 32nd character, the 5, so the 6
        // behind it never shows.
        const char *Texts[3];
    } cases[] = {
        {1234.5f, 7, "ROOKIE", {"1235", "7", "ROOKIE"}},
        {1234.4f, -3, nullptr, {"1234", "-3", ""}},
        {-2.5f, 0, "", {"-3", "0", ""}},
        {std::numeric_limits<float>::quiet_NaN(), 1, "A", {"0", "1", "A"}},
        {3.0e10f, 2, full, {"0", "2", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}},
    };
    for (const Case &c : cases)
    {
        char out[REWARD_TEXT_OBJECTS][REWARD_TEXT_BYTES];
        PostRaceRewardTexts({c.First, c.Second}, c.Name, out);
        for (int i = 0; i < REWARD_TEXT_OBJECTS; i++) EXPECT_STREQ(out[i], c.Texts[i]) << c.First << " " << i;
    }
}

} // namespace
