// The online rankings views and the career view over a lobby made connected without a server: the
// tests answer the screens' requests as the server would ("user" with a statistics block, "snap"
// with its entries) and read what the screens printed into the demo's packages.
#include "fe/online/MessengerUserInfo.h"
#include "fe/online/RankingsScreens.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/widgets/OptionRows.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "tools/DemoOnlineRankingsPackages.h"

#include <vector>

namespace
{
using namespace onlinetest;

// Ten thresholds per race type, for tiers 0 to 9, in rising order. The bar and elite cases further
// down are worked out from the circuit line, so a change there needs new expected numbers: 3500
// and 5500 are tiers 4 and 5, and 20000 is tier 9.
const char kConfig[] = "CIRCUIT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"
                       "SPRINT_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
                       "DRAG_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
                       "DRIFT_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
                       "STREET_CROSS_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
                       "ZEZ_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n";

// A ladder entry: name, points, place, wins and losses.
struct Entry
{
    std::string Name;
    int Points;
    int Rank;
    int Wins;
    int Losses;
};

// Points and place go out in decimal, but wins and losses in hexadecimal, after a leading 0 in the
// S field. Racer1 with 9000 points, 20 wins and 10 losses ends in "S=0,14,a". snprintf cuts a body
// that would not fit the buffer.
std::string EntryBody(const Entry &e)
{
    char body[128];
    std::snprintf(body, sizeof(body), "N=%s\nP=%d\nR=%d\nS=0,%x,%x\n", e.Name.c_str(), e.Points, e.Rank, e.Wins,
                  e.Losses);
    return body;
}

// A statistics block of 38 values as the server sends it (hexadecimal, comma-separated).
std::string StatBody(const char *name, const std::vector<std::pair<int, int>> &values)
{
    // The pairs are index and value. Indices not named stay zero, a repeated index keeps its last
    // value, and an index must lie within 0 to 37 because nothing checks it here.
    int32_t s[38] = {};
    for (const auto &v : values)
        s[v.first] = v.second;
    std::string text = std::string("PERS=") + name + "\nSTAT=";
    for (int i = 0; i < 38; i++)
    {
        // Room enough for the longest piece: a comma, eight hexadecimal digits and the terminator
        // make ten characters.
        char n[16];
        std::snprintf(n, sizeof(n), "%s%x", i == 0 ? "" : ",", s[i]);
        text += n;
    }
    return text + "\n";
}

// Shared ground for the tests: SetUp builds the texts, the packages and a connected lobby, and the
// helpers play the server. A typical round opens a screen, lets Sent push its queued request out,
// answers it, and runs a frame so that the screen prints the answer. Requests must be answered in
// the order the screen makes them, since the helpers assert the kind of command in flight.
class RankingsScreensTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        // Every text its own label's number; the career header keeps its argument.
        LanguageDesc demo;
        AddDemoOnlineRankingsStrings(demo, false);
        // The demo's texts are rebuilt as numbers so that an expected text can be computed with
        // LabelText from the label alone, whatever the wording in the demo.
        LanguageDesc language = NumberedLanguage();
        for (uint32_t label : kOverallRaceTypeNames)
            language.Strings.push_back({label, LabelText(label)});
        for (const LanguageStringDesc &s : demo.Strings)
            language.Strings.push_back(
                {s.Label, LabelText(s.Label) + (s.Label == OL_CAREER_LABEL_HEADER ? " %s" : "")});
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        for (const char *name : {OL_RANKINGS_PACKAGE, OL_RANKINGS_PERSONAL_PACKAGE, OL_RANKINGS_OVERALL_PACKAGE,
                                 OL_RANKINGS_MONTHLY_PACKAGE, OL_VIEW_CAREER_PACKAGE})
            Files.Add(DemoFrontEndPackageDesc(name));
        ASSERT_TRUE(StartTestSession());
        // Name and configuration are written straight into the client, so the session has to be
        // started before this point.
        std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Me");
        std::snprintf(LobbyCore::Get().Client()->Config, sizeof(LobbyCore::Get().Client()->Config), "%s", kConfig);
        // Thresholds and rankings are global and outlive a test. They are emptied here so that
        // nothing from an earlier test is taken for this one's data.
        std::memset(gRankTierPoints, 0, sizeof(gRankTierPoints));
        LobbyRankings::Get().Reset();
        LobbyPersona::Get().Clear();
        // The options record is global too. Its unit is kept for TearDown, and the tests start
        // from 0, which prints miles per hour and feet.
        SavedUnits = GetOptionsRecord().SpeedoUnits;
        GetOptionsRecord().SpeedoUnits = 0;
        SetSelectedUserName("");
    }
    void TearDown() override
    {
        // Screens go first, while the lobby session still stands, because a view that closes
        // cancels its pending requests there. The session ends after the rankings and the persona
        // are cleared.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        GetOptionsRecord().SpeedoUnits = SavedUnits;
        LobbyRankings::Get().Reset();
        LobbyPersona::Get().Clear();
        EndTestSession();
        OnlineScreens::TearDown();
    }

    // The in-flight command after the lobby's next update (the screens queue, the update sends).
    static const LobbyCommand *Sent()
    {
        // Without this update a request the screen has just made would still sit in the queue and
        // InFlight would not show it. The result is null when nothing was asked, so callers check
        // it before reading.
        LobbyCore::Get().Update();
        return LobbyCore::Get().InFlight();
    }
    // Both places count: a request a screen has just made waits in the queue until an update, so
    // an empty flight slot alone would not prove that nothing was asked.
    static bool NothingAsked() { return LobbyCore::Get().InFlight() == nullptr && QueuedCount() == 0; }

    // Answers the own statistics ("user") with the points in a race type.
    static void AnswerUser(const std::string &body)
    {
        // The assertions end this helper but not the test that called it. A wrong request
        // therefore shows up here first and then again in the caller's own checks.
        const LobbyCommand *c = Sent();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->Code, LobbyTag("user"));
        ReplyToOldest("user", 0, body.c_str());
        Frames(1);
    }
    // Answers the two "snap" requests of a ladder: the own place, then the entries.
    static void AnswerLadder(const std::vector<Entry> &own, const std::vector<Entry> &ladder)
    {
        // The order is fixed by the screen: the second request is looked for after the first has
        // been answered. Looping over pointers spares copies of the two lists.
        for (const std::vector<Entry> *list : {&own, &ladder})
        {
            const LobbyCommand *c = Sent();
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->Code, LobbyTag("snap"));
            char reply[64];
            // The channel is echoed from the request, so callers need not know which one a race
            // type uses. RANGE announces how many entries follow; an empty list gives RANGE=0 and
            // no entry messages.
            std::snprintf(reply, sizeof(reply), "CHAN=%d START=0 RANGE=%d", TagFieldReadInt(c->Body, "CHAN"),
                          (int)list->size());
            ReplyToOldest("snap", 0, reply);
            for (const Entry &e : *list)
            {
                const std::string body = EntryBody(e);
                // Entries are not replies to a command but separate "+snp" messages, so they go
                // directly to the client's handler. They must come after the "snap" reply that
                // announces them.
                LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+snp"), 0, body.c_str(),
                                         (int)body.size());
            }
            LobbyCore::Get().Update();
        }
        Frames(1);
    }
    static std::vector<Entry> Ladder(int n)
    {
        // Values depend on the position, so a row showing the wrong entry is noticed. Index 10,
        // for example, is Racer11 with 8900 points, place 11, 30 wins and 10 losses.
        std::vector<Entry> ladder;
        for (int i = 0; i < n; i++)
            ladder.push_back({"Racer" + std::to_string(i + 1), 9000 - 10 * i, i + 1, 20 + i, 10});
        return ladder;
    }

    // Opening costs one "user" answer and two "snap" answers, in that order; a later change of
    // race type needs just AnswerLadder. Index 8 of the statistics holds the circuit points.
    // EXPECT is used because ASSERT cannot return from a function with a result, so each test
    // checks the pointer itself.
    UIOnlineOverallRankings *OpenOverall(int points, const std::vector<Entry> &own, const std::vector<Entry> &ladder)
    {
        UIOnlineOverallRankings *screen = Open<UIOnlineOverallRankings>(OL_RANKINGS_OVERALL_PACKAGE);
        EXPECT_NE(screen, nullptr);
        AnswerUser(StatBody("Me", {{8, points}}));
        AnswerLadder(own, ladder);
        return screen;
    }

    static std::string Text(const char *package, const char *name)
    {
        FEObject *o = FEngFindObjectByName(package, name);
        // A missing object yields a text of its own, so it fails a comparison even where a blank
        // row, a single space, is expected.
        return o != nullptr ? FEngTestObjects::Text(o) : "(none)";
    }
    // For objects the tests address by hash instead of by name.
    static std::string Text(const char *package, uint32_t hash)
    {
        FEObject *o = FEngFindObject(package, hash);
        return o != nullptr ? FEngTestObjects::Text(o) : "(none)";
    }
    // Fills the row number into an object name. Rows 1 to 9 hold the ladder and row 10 the
    // player's own entry.
    static std::string Row(const char *format, int row)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, row);
        return Text(OL_RANKINGS_OVERALL_PACKAGE, name);
    }
    // An object that does not exist counts as not shown, so a false result does not tell hidden
    // from missing.
    static bool Shows(const char *package, const char *name)
    {
        FEObject *o = FEngFindObjectByName(package, name);
        return o != nullptr && FEngTestObjects::Visible(o);
    }
    // The hash of the script the object is in, to be compared with FEHashUpper of the script's
    // name, or 0 for a missing object.
    static uint32_t Script(const char *package, const char *name)
    {
        FEObject *o = FEngFindObjectByName(package, name);
        return o != nullptr ? FEngTestObjects::Current(o) : 0;
    }
    static void Send(MenuScreen *screen, uint32_t message)
    {
        // The message goes straight to the screen, without passing through pad input, and the
        // frame lets its effects happen. A back message can close the screen, so the tests look
        // the pointer up again instead of using it afterwards.
        screen->NotificationMessage(message, nullptr, 1, FEngFindPackage(screen->PackageName));
        Frames(1);
    }

    // Unit setting found by SetUp and put back by TearDown.
    uint8_t SavedUnits = 0;
};

// Race types run from 0 to 5 and do not wrap around. At either end the trigger must leave race
// type, header and rows alone and send no request.
TEST_F(RankingsScreensTest, TheTriggersStopAtTheFirstAndLastRaceTypeWithoutAskingAgain)
{
    UIOnlineOverallRankings *screen = OpenOverall(0, {}, Ladder(3));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), "Racer1");
    const std::string first = Text(OL_RANKINGS_OVERALL_PACKAGE, "TRACKMODE_TYPE");
    EXPECT_EQ(first, LabelText(kOverallRaceTypeNames[0]) + " - " + LabelText(0x2DC3A547u));
    EXPECT_FALSE(Shows(OL_RANKINGS_OVERALL_PACKAGE, "PC_LTrigger_Icon"));
    // Has to hold before the trigger is sent, or the check after it could not tell a new request
    // from a leftover one.
    ASSERT_TRUE(NothingAsked());

    Send(screen, FE_PAD_LTRIGGER);
    EXPECT_EQ(screen->RaceType, 0);
    EXPECT_TRUE(NothingAsked());
    EXPECT_EQ(Text(OL_RANKINGS_OVERALL_PACKAGE, "TRACKMODE_TYPE"), first);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), "Racer1");

    // Each step right asks for the next race type's ladder.
    for (int type = 1; type <= 5; type++)
    {
        Send(screen, FE_PAD_RTRIGGER);
        ASSERT_EQ(screen->RaceType, type);
        ASSERT_FALSE(NothingAsked()) << type;
        // The ladder for race type n has exactly n racers. Type 1 follows a ladder of three, so
        // row 2 must turn from Racer2 to blank, which proves that the old rows were cleared.
        AnswerLadder({}, Ladder(type));
        EXPECT_EQ(Row("RANK_NAME_%d", 1), "Racer1") << type;
        EXPECT_EQ(Row("RANK_NAME_%d", type + 1), " ") << type;
    }
    EXPECT_FALSE(Shows(OL_RANKINGS_OVERALL_PACKAGE, "PC_RTrigger_Icon"));
    EXPECT_TRUE(Shows(OL_RANKINGS_OVERALL_PACKAGE, "PC_LTrigger_Icon"));
    const std::string last = Text(OL_RANKINGS_OVERALL_PACKAGE, "TRACKMODE_TYPE");
    EXPECT_EQ(last, LabelText(kOverallRaceTypeNames[5]) + " - " + LabelText(0x2DC3A547u));
    Send(screen, FE_PAD_RTRIGGER);
    EXPECT_EQ(screen->RaceType, 5);
    EXPECT_TRUE(NothingAsked());
    EXPECT_EQ(Text(OL_RANKINGS_OVERALL_PACKAGE, "TRACKMODE_TYPE"), last);
    // Still the five racers answered for race type 5, so the refused step did not clear the rows.
    EXPECT_EQ(Row("RANK_NAME_%d", 5), "Racer5");
}

TEST_F(RankingsScreensTest, AShortLadderLeavesBlankRowsThatCannotBeSelectedAndAcceptWithoutRowsDoesNothing)
{
    UIOnlineOverallRankings *screen = OpenOverall(0, {}, Ladder(3));
    ASSERT_NE(screen, nullptr);
    for (int row = 4; row <= 9; row++)
    {
        EXPECT_EQ(Row("RANK_NAME_%d", row), " ") << row;
        EXPECT_EQ(Row("RANK_TEXT_%d", row), " ") << row;
        EXPECT_EQ(Row("ROW_1_VALUE_%d", row), " ") << row;
    }
    // Selection starts on row 1, so two presses reach the last filled row and the other four must
    // change nothing.
    for (int i = 0; i < 6; i++)
        Send(screen, FE_PAD_DOWN);
    EXPECT_EQ(screen->SelectedRow, 3);
    EXPECT_EQ(Script(OL_RANKINGS_OVERALL_PACKAGE, "High_Light_Bar_3"), FEHashUpper("Highlight"));
    EXPECT_EQ(Script(OL_RANKINGS_OVERALL_PACKAGE, "High_Light_Bar_4"), FEHashUpper("UnHighlight"));
    Send(screen, FE_PAD_ACCEPT);
    EXPECT_STREQ(gSelectedUser.Name, "Racer3");
    EXPECT_TRUE(FEngIsPackageActive(OL_VIEW_CAREER_PACKAGE));
    FEngPopPackage(OL_VIEW_CAREER_PACKAGE);
    Frames(1);
    // The server still answers the career view's request, which nobody waits for any more.
    ReplyToOldest("user", 0, StatBody("Racer3", {}).c_str());
    Frames(1);

    // The next race type has nobody on its ladder: nothing to select, nothing to open.
    SetSelectedUserName("Nobody");
    Send(screen, FE_PAD_RTRIGGER);
    AnswerLadder({}, {});
    EXPECT_EQ(screen->Shown, 0);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), " ");
    Send(screen, FE_PAD_DOWN);
    Send(screen, FE_PAD_ACCEPT);
    Send(screen, FE_BUTTON_PRESSED);
    EXPECT_STREQ(gSelectedUser.Name, "Nobody");
    EXPECT_FALSE(FEngIsPackageActive(OL_VIEW_CAREER_PACKAGE));
    EXPECT_TRUE(NothingAsked());
}

TEST_F(RankingsScreensTest, AtTheTopThresholdTheEliteHeaderShowsAndTheBarHides)
{
    const struct
    {
        int Points;
        bool Elite;
        // Expected fill in percent of the way from the current tier to the next. 19999 lies
        // between 15000 and 20000, so 4999 / 5000 gives 99.98; 4500 lies between 3500 and 5500, so
        // 1000 / 2000 gives 50. The value is not compared for the elite cases.
        float Bar;
    } cases[] = {
        {20000, true, 0.0f},  // circuit's tier-9 threshold
        {25000, true, 0.0f},
        {19999, false, 99.98f},
        {4500, false, 50.0f}, // halfway from tier 4 to tier 5
    };
    for (const auto &c : cases)
    {
        // Each pass opens the screen anew and has to start without the statistics of the pass
        // before.
        LobbyPersona::Get().Clear();
        UIOnlineOverallRankings *screen = OpenOverall(c.Points, {{"Me", c.Points, 7, 1, 1}}, Ladder(9));
        ASSERT_NE(screen, nullptr);
        // Place 7 on the ladder itself belongs to Racer7, so "7" beside "Me" shows that the own
        // row is filled from the first "snap" answer.
        EXPECT_EQ(Row("RANK_TEXT_%d", 10), "7") << c.Points;
        EXPECT_EQ(Row("RANK_NAME_%d", 10), "Me") << c.Points;
        EXPECT_EQ(Script(OL_RANKINGS_OVERALL_PACKAGE, "ELITE_HEADER"), FEHashUpper(c.Elite ? "show" : "hide"))
            << c.Points;
        EXPECT_EQ(Shows(OL_RANKINGS_OVERALL_PACKAGE, "performance_backing"), !c.Elite) << c.Points;
        EXPECT_EQ(Shows(OL_RANKINGS_OVERALL_PACKAGE, "performance_tab"), !c.Elite) << c.Points;
        if (!c.Elite)
            EXPECT_NEAR(screen->Bar.Value, c.Bar, 0.01f) << c.Points;
        FEngPopPackage(OL_RANKINGS_OVERALL_PACKAGE);
        Frames(1);
        // The old screen has to be gone, or the next pass could find it instead of a fresh one.
        ASSERT_EQ(FEngFindMenuScreen(OL_RANKINGS_OVERALL_PACKAGE), nullptr);
    }
}

TEST_F(RankingsScreensTest, WithoutAnOwnEntryTheOwnRowShowsDashesTheNameAndAnEmptyBar)
{
    UIOnlineOverallRankings *screen = OpenOverall(0, {}, Ladder(2));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Row("RANK_TEXT_%d", 10), "--");
    // With no ladder entry to name the player, the name comes from the front end's database, not
    // from the lobby.
    EXPECT_EQ(Row("RANK_NAME_%d", 10), TheFEDatabase.GetPlayerName());
    EXPECT_EQ(Row("RANK_POINTS_%d", 10), "0");
    EXPECT_EQ(Script(OL_RANKINGS_OVERALL_PACKAGE, "ELITE_HEADER"), FEHashUpper("hide"));
    EXPECT_FALSE(Shows(OL_RANKINGS_OVERALL_PACKAGE, "performance_corner"));
    EXPECT_EQ(screen->Bar.Value, 0.0f);
}

// Ten presses from position 1 lead to position 11. Nine rows fit, so FirstShown, counted from 0,
// becomes 2 and the selection sits on row 9: position is always FirstShown plus SelectedRow here.
// That entry is ladder[10].
TEST_F(RankingsScreensTest, TogglingTheStatisticsViewKeepsTheRowAndTheFirstShownPosition)
{
    const std::vector<Entry> ladder = Ladder(15);
    UIOnlineOverallRankings *screen = OpenOverall(0, {}, ladder);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 10; i++)
        Send(screen, FE_PAD_DOWN);
    ASSERT_EQ(screen->FirstShown, 2);
    ASSERT_EQ(screen->SelectedRow, 9);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), ladder[2].Name);
    const Entry &selected = ladder[10];
    // View 0 shows races and wins, here 40 and 30. View 1 moves the wins to the first column and
    // adds losses and a whole percentage: 30, 10 and 30 * 100 / 40 = 75%.
    EXPECT_EQ(Row("ROW_1_VALUE_%d", 9), std::to_string(selected.Wins + selected.Losses));
    EXPECT_EQ(Row("ROW_2_VALUE_%d", 9), std::to_string(selected.Wins));

    Send(screen, FE_PAD_RIGHT);
    EXPECT_EQ(screen->View, 1);
    EXPECT_EQ(screen->FirstShown, 2);
    EXPECT_EQ(screen->SelectedRow, 9);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), ladder[2].Name);
    EXPECT_EQ(Row("ROW_1_VALUE_%d", 9), std::to_string(selected.Wins));
    EXPECT_EQ(Row("ROW_2_VALUE_%d", 9), std::to_string(selected.Losses));
    EXPECT_EQ(Row("ROW_3_VALUE_%d", 9),
              std::to_string(selected.Wins * 100 / (selected.Wins + selected.Losses)) + "%");
    EXPECT_EQ(Script(OL_RANKINGS_OVERALL_PACKAGE, "High_Light_Bar_9"), FEHashUpper("Highlight"));
    // There is no view beyond 1 and none before 0, so the arrow pointing past the end is hidden in
    // each case.
    EXPECT_FALSE(FEngTestObjects::Visible(screen->Bars[1].Arrow2));
    EXPECT_TRUE(FEngTestObjects::Visible(screen->Bars[1].Arrow1));

    Send(screen, FE_PAD_LEFT);
    EXPECT_EQ(screen->View, 0);
    EXPECT_EQ(screen->FirstShown, 2);
    EXPECT_EQ(screen->SelectedRow, 9);
    EXPECT_FALSE(FEngTestObjects::Visible(screen->Bars[1].Arrow1));
    Send(screen, FE_PAD_ACCEPT);
    EXPECT_EQ(gSelectedUser.Name, selected.Name);
}

TEST_F(RankingsScreensTest, ScrollingStopsAtBothEndsOfTheLadder)
{
    const std::vector<Entry> ladder = Ladder(15);
    UIOnlineOverallRankings *screen = OpenOverall(0, {}, ladder);
    ASSERT_NE(screen, nullptr);
    // Twice as many presses as entries, so the surplus tests the stop. At the bottom, position 15
    // is FirstShown 6 plus row 9; at the top, position 1 is FirstShown 0 plus row 1.
    for (int i = 0; i < 30; i++)
        Send(screen, FE_PAD_DOWN);
    EXPECT_EQ(screen->SelectionPosition, 15);
    EXPECT_EQ(screen->FirstShown, 6);
    EXPECT_EQ(Row("RANK_NAME_%d", 9), ladder[14].Name);
    for (int i = 0; i < 30; i++)
        Send(screen, FE_PAD_UP);
    EXPECT_EQ(screen->SelectionPosition, 1);
    EXPECT_EQ(screen->FirstShown, 0);
    EXPECT_EQ(screen->SelectedRow, 1);
    EXPECT_EQ(Row("RANK_NAME_%d", 1), ladder[0].Name);
}

TEST_F(RankingsScreensTest, TheLeaderBoardsKeepTheLabelsOfTheirEvenRows)
{
    UIOnlineMonthlyRankings *screen = Open<UIOnlineMonthlyRankings>(OL_RANKINGS_MONTHLY_PACKAGE);
    ASSERT_NE(screen, nullptr);
    // Twelve boards, two leaders each, named after their channel.
    for (int board = 0; board < 12; board++)
    {
        const LobbyCommand *c = Sent();
        ASSERT_NE(c, nullptr);
        // Leaders are named after the channel in the request, so the test does not depend on the
        // order in which the boards are asked for, and a board printed in the wrong place shows a
        // wrong name.
        const int channel = TagFieldReadInt(c->Body, "CHAN");
        char reply[64];
        std::snprintf(reply, sizeof(reply), "CHAN=%d START=0 RANGE=2", channel);
        ReplyToOldest("snap", 0, reply);
        for (int place = 0; place < 2; place++)
        {
            const std::string body = EntryBody({"C" + std::to_string(channel) + "P" + std::to_string(place),
                                                1000 - place, place + 1, 0, 0});
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+snp"), 0, body.c_str(), (int)body.size());
        }
        LobbyCore::Get().Update();
    }
    Frames(1);
    for (int period : {2, 3})
    {
        Send(screen, period == 2 ? FE_PAD_RIGHT : FE_PAD_LEFT);
        const int first = period == 2 ? RANK_LEADERS_FIRST : RANK_MONTH_LEADERS_FIRST;
        for (int row = 1; row <= 12; row++)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "RANK_TEXT_%d", row);
            // Two rows share a board: rows 1 and 2 the first, rows 11 and 12 the sixth. Odd rows
            // carry the race type's name and the first leader, even rows a fixed label and the
            // second. Row 4 thus takes kMonthlyRowLabels[3] and place 1 of board first + 1.
            const int index = first + (row - 1) / 2;
            const uint32_t label = row % 2 == 1 ? kMonthlyRaceTypeNames[RankRaceTypeOf(index)] : kMonthlyRowLabels[row - 1];
            EXPECT_EQ(Text(OL_RANKINGS_MONTHLY_PACKAGE, name), LabelText(label)) << period << " " << row;
            std::snprintf(name, sizeof(name), "RANK_PLAYER_%d", row);
            EXPECT_EQ(Text(OL_RANKINGS_MONTHLY_PACKAGE, name),
                      "C" + std::to_string(RankChannelOf(index, period)) + "P" + std::to_string((row - 1) % 2))
                << period << " " << row;
        }
    }
}

TEST_F(RankingsScreensTest, LeavingTheCareerViewWhileItsRequestIsPendingCancelsIt)
{
    SetSelectedUserName("Rival");
    ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAREER_PACKAGE, nullptr, 255, nullptr));
    Frames(2);
    ASSERT_NE(FEngFindMenuScreen(OL_VIEW_CAREER_PACKAGE), nullptr);
    EXPECT_TRUE(LobbyCore::Get().IsPending(LobbyTag("user")));
    // A dialog stands while the view waits. Closing the view must take down both the dialog and
    // the request.
    EXPECT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, "Player_Name"), "Rival");

    FEngPopPackage(OL_VIEW_CAREER_PACKAGE);
    Frames(2);
    EXPECT_FALSE(LobbyCore::Get().IsPending(LobbyTag("user")));
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    // The server's late answer reaches nobody.
    ReplyToOldest("user", 0, StatBody("Rival", {{3, 40000}}).c_str());
    Frames(2);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    EXPECT_TRUE(NothingAsked());
}

TEST_F(RankingsScreensTest, BackPlaysTheCareerViewsExitAndThenClosesIt)
{
    SetSelectedUserName("Rival");
    ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAREER_PACKAGE, nullptr, 255, nullptr));
    Frames(2);
    MenuScreen *screen = FEngFindMenuScreen(OL_VIEW_CAREER_PACKAGE);
    ASSERT_NE(screen, nullptr);
    Sent();
    // Answered first, so that the back message meets a view that has its statistics and is not
    // waiting behind the dialog.
    ReplyToOldest("user", 0, StatBody("Rival", {}).c_str());
    Frames(1);
    Send(screen, FE_PAD_BACK);
    EXPECT_TRUE(FEngIsScriptRunning(OL_VIEW_CAREER_PACKAGE, OL_RANK_ROOT, "FORWARD"));
    EXPECT_TRUE(FEngIsPackageActive(OL_VIEW_CAREER_PACKAGE)) << "the exit plays first";
    // The package goes away some frames later, when the exit script has run, hence the wait
    // instead of a single frame.
    EXPECT_TRUE(FramesUntil([] { return !FEngIsPackageActive(OL_VIEW_CAREER_PACKAGE); }));
}

// Index 3 is a speed in thousandths of a metre per second: 40000 is 40 m/s, times 3.6 is 144.0, or
// 89.5 miles per hour. Index 5 is a distance in thousandths of a metre: 250000 is 250.00 m, and
// times 3.28 is 820.00 ft.
TEST_F(RankingsScreensTest, TheCareerViewPrintsSpeedAndDistanceInTheProfilesUnits)
{
    const struct
    {
        uint8_t Units;
        std::string Speed;
        std::string Distance;
    } cases[] = {
        {1, "144.0 " + LabelText(OL_RANK_LABEL_SPEED_UNIT), "250.00 m"},
        {0, "89.5 MPH", "820.00 ft"},
    };
    for (const auto &c : cases)
    {
        GetOptionsRecord().SpeedoUnits = c.Units;
        SetSelectedUserName("Rival");
        ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAREER_PACKAGE, nullptr, 255, nullptr));
        Frames(2);
        UIOnlineViewCareer *screen = dynamic_cast<UIOnlineViewCareer *>(FEngFindMenuScreen(OL_VIEW_CAREER_PACKAGE));
        ASSERT_NE(screen, nullptr);
        // Before the answer every statistic is zero.
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0xBC790618u), "0");
        const std::string stats = StatBody("Rival", {{3, 40000}, {5, 250000}, {9, 6}, {10, 2}, {4, 11}});
        const LobbyCommand *sent = Sent();
        ASSERT_NE(sent, nullptr);
        // The request has to name the selected user, not the player who is logged in.
        EXPECT_NE(std::strstr(sent->Body, "PERS=Rival"), nullptr);
        ReplyToOldest("user", 0, stats.c_str());
        Frames(1);
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0xBC79061Du), c.Speed) << (int)c.Units;
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0x4B99C927u), c.Distance) << (int)c.Units;
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0xBC790618u), "6");
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0xBC790619u), "2");
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0x4B99C928u), "11");
        EXPECT_EQ(gFECurrentDialog.Handle, 0);
        // The view asks once more and is loaded; that answer prints nothing new.
        EXPECT_TRUE(screen->Loaded);
        EXPECT_TRUE(LobbyCore::Get().IsPending(LobbyTag("user")));
        Sent();
        // A different speed on purpose: printed, it would replace the first answer's text, so the
        // unchanged text below shows that this answer was left aside.
        ReplyToOldest("user", 0, StatBody("Rival", {{3, 1000}}).c_str());
        Frames(1);
        EXPECT_EQ(Text(OL_VIEW_CAREER_PACKAGE, 0xBC79061Du), c.Speed) << (int)c.Units;
        FEngPopPackage(OL_VIEW_CAREER_PACKAGE);
        Frames(1);
    }
}

TEST_F(RankingsScreensTest, ThePersonalPagePrintsTheOwnStatisticsOnceAnswered)
{
    UIOnlinePersonalRankings *screen = Open<UIOnlinePersonalRankings>(OL_RANKINGS_PERSONAL_PACKAGE);
    ASSERT_NE(screen, nullptr);
    // Pending is above zero while the answer is awaited and -1 once the page is filled.
    EXPECT_GT(screen->Pending, 0);
    EXPECT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(Text(OL_RANKINGS_PERSONAL_PACKAGE, 0xBC790617u), "0");
    // The four values add up to the 8 races shown, 3 + 1 + 2 + 2. The percentage is 5 of 8, 62.5,
    // with one decimal where the ladder prints whole numbers.
    AnswerUser(StatBody("Me", {{9, 3}, {10, 1}, {14, 2}, {15, 2}}));
    EXPECT_EQ(screen->Pending, -1);
    EXPECT_EQ(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(Text(OL_RANKINGS_PERSONAL_PACKAGE, 0xBC790617u), "8");
    EXPECT_EQ(Text(OL_RANKINGS_PERSONAL_PACKAGE, 0xBC790618u), "5");
    EXPECT_EQ(Text(OL_RANKINGS_PERSONAL_PACKAGE, 0xBC790619u), "3");
    EXPECT_EQ(Text(OL_RANKINGS_PERSONAL_PACKAGE, 0xBC79061Au), "62.5%");
    Send(screen, FE_PAD_BACK);
    EXPECT_TRUE(FEngIsPackageActive(OL_RANKINGS_PACKAGE));
}

TEST_F(RankingsScreensTest, TheMenuOffersTheThreeViewsAndTheMainMenuCanOpenIt)
{
    ASSERT_TRUE(FEngPushPackage(OL_MAIN_PACKAGE, nullptr, 1, nullptr));
    Frames(1);
    ASSERT_TRUE(OpenOnlineRankings(OL_MAIN_PACKAGE));
    Frames(2);
    UIOnlineRankingsMenu *menu = dynamic_cast<UIOnlineRankingsMenu *>(FEngFindMenuScreen(OL_RANKINGS_PACKAGE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Scroller.Count(), 3);
    for (int i = 0; i < 3; i++)
    {
        // The scroller counts its items from 1, the options table from 0.
        const IconOption *option = menu->Scroller.ItemAt(i + 1);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->IconHash, kOnlineRankingsOptions[i].Icon);
        EXPECT_EQ(option->LabelHash, kOnlineRankingsOptions[i].Label);
    }
    EXPECT_EQ(Text(OL_RANKINGS_PACKAGE, "Header_text"), LabelText(OL_RANK_LABEL_MENU));
    Send(menu, FE_PAD_BACK);
    EXPECT_TRUE(FEngIsPackageActive(OL_MAIN_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(OL_RANKINGS_PACKAGE));

    // Pressed, the second option opens the ladders once the menu's exit has run.
    ASSERT_TRUE(OpenOnlineRankings(OL_MAIN_PACKAGE));
    Frames(2);
    // Fetched again, because the menu opened before was closed by the back message.
    menu = dynamic_cast<UIOnlineRankingsMenu *>(FEngFindMenuScreen(OL_RANKINGS_PACKAGE));
    ASSERT_NE(menu, nullptr);
    menu->Scroller.SetCurrent(menu->Scroller.ItemAt(2));
    Send(menu, FE_BUTTON_PRESSED);
    EXPECT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_RANKINGS_OVERALL_PACKAGE); }));
    EXPECT_FALSE(FEngIsPackageActive(OL_RANKINGS_PACKAGE));
    // The ladder view has already asked for its statistics, and this test does not answer, so the
    // request is dropped before TearDown.
    LobbyCore::Get().CancelAllCommands();
}

TEST_F(RankingsScreensTest, BackFromAViewReturnsToTheMenuAndCancelsWhatItAsked)
{
    const char *const views[] = {OL_RANKINGS_PERSONAL_PACKAGE, OL_RANKINGS_OVERALL_PACKAGE, OL_RANKINGS_MONTHLY_PACKAGE};
    for (const char *view : views)
    {
        ASSERT_TRUE(FEngPushPackage(view, nullptr, 1, nullptr));
        Frames(2);
        MenuScreen *screen = FEngFindMenuScreen(view);
        ASSERT_NE(screen, nullptr) << view;
        const LobbyCommand *asked = LobbyCore::Get().InFlight();
        ASSERT_NE(asked, nullptr) << view;
        // The kind of request is noted before leaving, because the back message cancels the
        // command that the pointer refers to.
        const bool snap = asked->Code == LobbyTag("snap");
        Send(screen, FE_PAD_BACK);
        EXPECT_FALSE(FEngIsPackageActive(view)) << view;
        EXPECT_TRUE(FEngIsPackageActive(OL_RANKINGS_PACKAGE)) << view;
        EXPECT_TRUE(NothingAsked()) << view << ": leaving cancels what it asked";
        // The server's answer to what was in flight reaches nobody.
        if (snap)
            ReplyToOldest("snap", 0, "CHAN=18 START=0 RANGE=0");
        else
            ReplyToOldest("user", 0, StatBody("Me", {}).c_str());
        Frames(1);
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << view;
        EXPECT_TRUE(NothingAsked()) << view;
        // Back opened the menu; it is removed so that the next view's return to it can be seen as
        // new.
        FEngPopPackage(OL_RANKINGS_PACKAGE);
        Frames(1);
    }
}

} // namespace
