// The statistics page on its demo package: the lap rows of a long race on two pages, and a drag
// race without lap rows or lap headers but with the shift row.
#include "feng/tests/FEngTestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestData.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "tools/DemoFrontEndData.h"
#include "tools/LanguageWriter.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LocalisedText.h"

namespace
{

// Opens the statistics screen on a demo package and reads back what its objects show for different
// kinds of race. The fixture starts the front end, pushes the package and fills a results manager
// by hand with two finished racers, so no race has to be run. Each test sets the race parameters
// first and then builds the screen, which lays out its rows from them. Objects are found by name,
// and hidden ones count as showing nothing.
class PostRaceStatsPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The engine has to run before a package can be pushed, and the package has to be there
        // before a screen is built on it.
        InitFrontEndEngine();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, POSTRACE_STATS_PACKAGE);
        Files.Register(w);
        ASSERT_TRUE(FEngPushPackage(POSTRACE_STATS_PACKAGE, nullptr, 1, nullptr));
        TheRaceParameters.SetDefaults();
        PostRaceConditions c{};
        c.GameMode = FE_MODE_QUICK_RACE;
        Manager = new cPostRaceScreenManager(nullptr, c);
        // Set by hand, together with the records below, in place of results from a race.
        Manager->ResultCount = 2;
        for (int i = 0; i < 2; i++)
        {
            RacerInfo &r = Manager->Results[i];
            r.Place = i + 1;
            r.Status = RACING_CAR_NORMAL_COMPLETION;
            // Laps are stored from index 1 up to 20, each 40 s long at 4000 ticks a second.
            for (int lap = 1; lap <= 20; lap++) r.LapTime[lap] = 4000 * 40;
            r.Stats.ShiftCount = 9;
            r.Stats.GoodShiftCount = 4;
            std::snprintf(Manager->Names[i], sizeof(Manager->Names[i]), "RACER %d", i + 1);
        }
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, with the engine last.
        delete Manager;
        FEngPopPackage(POSTRACE_STATS_PACKAGE);
        ShutdownFrontEndEngine();
    }

    FEObject *Find(const char *name) { return FEngFindObjectByName(POSTRACE_STATS_PACKAGE, name); }
    std::string TextOf(const char *name)
    {
        const FEObject *o = Find(name);
        return o != nullptr ? FEngTestObjects::Text(o) : std::string("<none>");
    }

    FEngTestFiles Files;
    cPostRaceScreenManager *Manager = nullptr;
    FEScreenCreateData Data{POSTRACE_STATS_PACKAGE, nullptr, 0, 0, nullptr};
};

TEST_F(PostRaceStatsPageTest, TwelveLapsShowOnTwoPages)
{
    TheRaceParameters.LapCount = 12;
    PostRaceStatsScreen screen(&Data);
    ASSERT_NE(Find("TIME_DATA_10"), nullptr);
    EXPECT_TRUE(FEngIsObjectVisible(Find("TIME_DATA_10")));
    // Finding the prefix at position 0 means that the text starts with it. The spaces belong to
    // the prefix, so lap 1 is not mistaken for lap 10 or 11.
    EXPECT_EQ(TextOf("TIME_DATA_1").rfind("1   ", 0), 0u) << TextOf("TIME_DATA_1");
    EXPECT_EQ(TextOf("TIME_DATA_10").rfind("10   ", 0), 0u) << TextOf("TIME_DATA_10");
    // Accept turns to the second page, which reuses the same objects from the top: laps 11 and 12
    // go into rows 1 and 2.
    screen.NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 1, nullptr);
    EXPECT_EQ(TextOf("TIME_DATA_1").rfind("11   ", 0), 0u) << TextOf("TIME_DATA_1");
    EXPECT_EQ(TextOf("TIME_DATA_2").rfind("12   ", 0), 0u) << TextOf("TIME_DATA_2");
    EXPECT_FALSE(FEngIsObjectVisible(Find("TIME_DATA_3"))) << "the second page has two rows";
    EXPECT_TRUE(FEngIsObjectVisible(Find("HEAD_TEXT_2")));
}

TEST_F(PostRaceStatsPageTest, ADragRaceShowsItsShiftsAndNoLapHeaders)
{
    // The parameters must be set before the screen is built, since the checks follow its
    // construction directly.
    TheRaceParameters.LapCount = 1;
    TheRaceParameters.DragRace = 1;
    TheRaceParameters.PointToPoint = 1;
    PostRaceStatsScreen screen(&Data);
    EXPECT_FALSE(FEngIsObjectVisible(Find("HEAD_TEXT_2")));
    EXPECT_FALSE(FEngIsObjectVisible(Find("HEAD_TEXT_3")));
    EXPECT_FALSE(FEngIsObjectVisible(Find("TIME_DATA_1")));
    // The shifts are the fifth statistic of a drag race; 4 good ones of 9 come from the fixture's
    // records.
    EXPECT_EQ(TextOf("STAT_DATA_5"), "4/9") << "perfect shifts of all shifts";
}

// Every statistic the page shows has its caption, the lap list its headings, in the demo's
// language; the rows a race kind has no statistic for show neither caption nor value.
TEST_F(PostRaceStatsPageTest, EachStatisticAndTheLapListHaveTheirCaptions)
{
    LanguageTableFixture language(DemoLanguage("ENGLISH"));
    ASSERT_TRUE(language.Loaded());
    auto shown = [this](const std::string &name) {
        const FEObject *o = Find(name.c_str());
        // A hidden object counts as empty, because an old text may remain in it without being
        // seen.
        if (o == nullptr || !FEngIsObjectVisible(o)) return std::string();
        wchar16 buffer[FE_TEXT_BUFFER];
        char text[128];
        ConvertFEToChars(text, (int)sizeof(text), FEngStringText(o, buffer));
        return std::string(text);
    };
    const struct
    {
        const char *What;
        uint8_t Drift, Drag;
        // How many statistics this kind of race has; the rows after them must be empty.
        int Rows;
    } cases[] = {{"a circuit", 0, 0, 6}, {"a drift race", 1, 0, 5}, {"a drag race", 0, 1, 5}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        // Starts each case afresh, so the drift flag of one case does not reach the next.
        TheRaceParameters.SetDefaults();
        TheRaceParameters.LapCount = 3;
        TheRaceParameters.DriftTypeRace = c.Drift;
        TheRaceParameters.DragRace = c.Drag;
        TheRaceParameters.PointToPoint = c.Drag;
        PostRaceStatsScreen screen(&Data);
        // Collects the captions seen so far; an insert that fails means two rows carry the same
        // caption.
        std::set<std::string> captions;
        for (int row = 1; row <= PR_MAX_STAT_ROWS; row++)
        {
            const std::string caption = shown("STAT_NAME_" + std::to_string(row));
            if (row > c.Rows)
            {
                EXPECT_EQ(caption, "") << row;
                EXPECT_EQ(shown("STAT_DATA_" + std::to_string(row)), "") << row;
                continue;
            }
            EXPECT_NE(caption, "") << row;
            EXPECT_TRUE(captions.insert(caption).second) << caption << " twice";
        }
        EXPECT_NE(shown("HEAD_TEXT_1"), "");
        // A drag race has no lap list, so the two lap headings are only expected in the other
        // cases.
        if (c.Drag == 0)
        {
            for (const char *heading : {"HEAD_TEXT_2", "HEAD_TEXT_3"}) EXPECT_NE(shown(heading), "") << heading;
        }
    }
}

} // namespace
