// The lobby room and the filters page on the demo's packages. Most tests run the lobby headless
// with a session made connected by hand, whose replies and game lists the test hands to the
// client as the server would; one runs the whole first request against the lobby server
// program on 127.0.0.1.
#include "fe/online/OnlineLobbyRoom.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/widgets/PCNavigationBar.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lib/TagFieldValues.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"
#include "world/TrackNames.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace onlinetest;

// Builds the string table the dialogs are checked against. Each label's text comes from LabelText
// of that same label, so the text on the screen tells which label it was made from. The joining
// text alone gets a " %s", because it is a format that takes a string.
LanguageDesc LobbyLanguage()
{
    LanguageDesc language = NumberedLanguage();
    for (uint32_t label : {OL_LOBBY_TEXT_PING_UNKNOWN, OL_LOBBY_TEXT_PING_SLOW, OL_LOBBY_TEXT_NO_REQUEST,
                           OL_LOBBY_TEXT_SEARCHING, OL_LOBBY_TEXT_SEARCH_FAILED})
        language.Strings.push_back({label, LabelText(label)});
    language.Strings.push_back({OL_LOBBY_TEXT_JOINING, LabelText(OL_LOBBY_TEXT_JOINING) + " %s"});
    return language;
}

// A game as the server lists it: its number, custom and system flags.
struct Game
{
    int Id;
    uint32_t CustFlags;
    uint32_t SysFlags;
};

// Plays both sides of the lobby for the room under test. A test opens the room, which sends a
// search, reads that search with Search, and plays the server with Answer, which needs a search in
// flight. The selection, page and menu state are then read straight from the screen object.
class LobbyRoomTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        // The old table is dropped before the new one is constructed. A single reset(new ...)
        // would construct the second table while the first still exists.
        Language.reset();
        Language.reset(new LanguageTableFixture(LobbyLanguage()));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        ChunkWriter w;
        AddDemoFrontEndPackage(w, OL_FILTERS_PACKAGE);
        Files.Register(w);
        // The session comes before the game room's Start, and Start must return 0 before a screen
        // is opened.
        ASSERT_TRUE(StartTestSession());
        gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        TheFEDatabase.BadConnectionWarning = 1;
        // These settings are globals that several tests change, so each test begins with them at
        // 0. The checks that opening the filters sets OnlineAnyClass to 1, and that accepting them
        // sets OnlineFiltersChanged to 1, depend on that start.
        TheFEDatabase.OnlineAnyClass = TheFEDatabase.OnlineFiltersChanged = 0;
        TheFEDatabase.User.Ranked = TheFEDatabase.User.Rbrkr = TheFEDatabase.User.CollisionsOn = 0;
        TheFEDatabase.User.OnlineRaceKind = 0;
        gLobbyJoinPassword = nullptr;
        SetOnlineMenuState(OL_STATE_ONLINE);
        TheFrameClock.RealTime4000 = 0;
    }
    // Undoes SetUp from the top down. The screens go first, while the room and session they use
    // still exist, then the room, the session and last the base fixture. The clock goes back to 0
    // because one test moves it past 40000.
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        LobbyGameRoom::Get().Reset();
        EndTestSession();
        TheFrameClock.RealTime4000 = 0;
        OnlineScreens::TearDown();
    }

    // The lobby room up, its first search sent.
    UIOLLobbyRoom *OpenRoom()
    {
        // A fatal ASSERT works only in a function that returns void, so this only records the
        // failure. Each caller checks the pointer again before using it.
        UIOLLobbyRoom *room = Open<UIOLLobbyRoom>(OL_LOBBY_PACKAGE);
        EXPECT_NE(room, nullptr);
        return room;
    }
    // The search sent last (in flight), or "" when none.
    static std::string Search()
    {
        // Update lets a queued command go out, so a search asked for just before this call is
        // already seen as in flight.
        LobbyCore::Get().Update();
        const LobbyCommand *c = LobbyCore::Get().InFlight();
        // Any other command in flight also gives "", so comparing with "" proves that no search
        // was sent.
        return c != nullptr && c->Code == LobbyTag("gsea") && c->Body != nullptr ? c->Body : "";
    }
    // A missing field reads as -1, so a test that expects 0 also proves that the field was sent.
    static int Field(const std::string &body, const char *name) { return TagFieldReadInt(body.c_str(), name, -1); }
    // The server's answer to the search in flight: the games, then the list complete.
    static void Answer(const std::vector<Game> &games)
    {
        // This both checks for a search and, through Search, puts it in flight so that there is
        // something to reply to. A failure here returns from Answer only; the calling test goes
        // on.
        ASSERT_NE(Search(), "");
        char count[32];
        std::snprintf(count, sizeof(count), "COUNT=%d", (int)games.size());
        // The reply announces the number of games first, then one "+gam" message follows for each.
        // Status 0 means the search succeeded.
        ReplyToOldest("gsea", 0, count);
        LobbyGameRoom &room = LobbyGameRoom::Get();
        for (const Game &g : games)
        {
            char body[256];
            // The number and dot before the name are not shown: game 7 is sent as "007.Game 7" and
            // its row reads "Game 7". COUNT=1 with MAXSIZE=4 becomes "1/4" in the racers column.
            std::snprintf(body, sizeof(body),
                          "IDENT=%d\nNAME=0%02d.Game %d\nCOUNT=1\nMAXSIZE=4\nOPPO0=Host%d\nCUSTFLAGS=%u\nSYSFLAGS=%u",
                          g.Id, g.Id, g.Id, g.Id, g.CustFlags, g.SysFlags);
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+gam"), 0, body, (int)std::strlen(body));
        }
        // The list is refreshed before the room hears of it, so the room fills its rows from the
        // games just added. The event is built by hand and passed straight to the room's own
        // handler, with the room as its context.
        NetListRefresh(room.GameList());
        const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
        LobbyGameRoom::OnListChanged(LobbyCore::Get().Client(), &list, &room);
    }
    // Makes games numbered 1 to n. The default flags carry the bit that LobbyGameTypeLabel turns
    // into OL_LOBBY_TYPE_0, so a test that doesn't care about types still gets typed games.
    static std::vector<Game> Games(int n, uint32_t custFlags = 0x04000000u)
    {
        std::vector<Game> games;
        for (int i = 1; i <= n; i++)
            games.push_back({i, custFlags, 0});
        return games;
    }
    static void Send(UIOLLobbyRoom *room, uint32_t message)
    {
        // The message goes directly to the screen, without passing through input or a widget, so
        // its effect is complete when this returns.
        room->NotificationMessage(message, nullptr, 1, FEngFindPackage(OL_LOBBY_PACKAGE));
    }
    static std::string Selected(const UIOLLobbyRoom *room)
    {
        // With only filler rows there is no selected item, and the result is "". Otherwise the
        // first cell, the game's name, identifies the selection.
        const LobbyGameItem *item = room->SelectedItem();
        return item != nullptr ? item->Cells[0] : "";
    }
    // The text the first row's column object shows.
    static std::string Shown(const char *format)
    {
        std::string s;
        // Reads row 1 only. A missing object or one without text gives "", and a 16-bit character
        // from 0x100 up becomes '?', which keeps the result comparable with plain strings.
        const FEObject *o = Object(format, 1);
        for (const uint16_t *c = o != nullptr ? o->WideText : nullptr; c != nullptr && *c != 0; c++)
            s.push_back((char)(*c < 0x100 ? *c : '?'));
        return s;
    }
    static FEObject *Object(const char *format, int n)
    {
        // The format holds one number, so "Lock_Icon_%d" with 3 looks up "Lock_Icon_3". Row
        // numbers start at 1.
        char name[40];
        std::snprintf(name, sizeof(name), format, n);
        return FEngFindObjectByName(OL_LOBBY_PACKAGE, name);
    }
};

TEST_F(LobbyRoomTest, WithNoGamesFifteenFillersHideTheirLocksAndNothingIsSelected)
{
    // Opening the room moves the menu state from online to in-room while the search is pending,
    // and the answer moves it back. An empty answer still counts as loaded.
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_IN_ROOM) << "the first tick asks for page 0";
    Answer({});
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    EXPECT_EQ(room->ListLoaded, 1);
    EXPECT_EQ(room->Games.EntryCount, OL_LOBBY_ROWS);
    EXPECT_EQ(room->Games.CurrentEntry, nullptr);
    // The fillers are real entries that only pad the list to 15 rows. Since all are disabled, none
    // can become the current entry.
    int enabled = 0;
    for (const ScrollerDatumNode *e = room->Games.EntryHead; e != nullptr; e = e->Next)
        enabled += e->Enabled;
    EXPECT_EQ(enabled, 0);
    for (int n = 1; n <= OL_LOBBY_ROWS; n++)
    {
        ASSERT_NE(Object("Lock_Icon_%d", n), nullptr) << n;
        EXPECT_TRUE(FEngIsObjectScriptRunning(Object("Lock_Icon_%d", n), "Hide")) << n;
        EXPECT_FALSE(FEngIsObjectVisible(Object("H2_mini_icon_%d", n))) << n;
    }
}

TEST_F(LobbyRoomTest, DownOnTheLastItemAsksForTheNextPageAndAnEmptyOneSendsBackToPageZero)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer({});
    // With nothing selectable, a single down already counts as leaving the end of the list. START
    // is the page times the page size, so page 1 starts at 20.
    Send(room, FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(room->Page, 1);
    const std::string next = Search();
    EXPECT_EQ(Field(next, "START"), 20);
    EXPECT_EQ(Field(next, "COUNT"), 20) << "no GAMES_PER_UPDATE in the configuration";
    Answer({});
    // Clearing ListLoaded is what makes the next tick send a new search. None is sent from inside
    // the answer itself.
    EXPECT_EQ(room->Page, 0);
    EXPECT_EQ(room->ListLoaded, 0);
    Frames(1);
    EXPECT_EQ(Field(Search(), "START"), 0) << "the next tick asks for page 0 again";
}

TEST_F(LobbyRoomTest, TwentyGamesAPageAreTwentyItemsOverFifteenRows)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(20));
    EXPECT_EQ(room->Games.EntryCount, 20);
    EXPECT_EQ(room->Games.RowCount, OL_LOBBY_ROWS);
    EXPECT_EQ(Selected(room), "Game 1");
    // Nineteen presses lead from game 1 to game 20 without leaving the page. The view then shows
    // entries 6 to 20, as 20 - 15 + 1 = 6, so TopIndex counts from 1. Only the twentieth press
    // asks for the next page.
    for (int i = 1; i < 20; i++)
        Send(room, FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(Selected(room), "Game 20");
    EXPECT_EQ(room->Games.TopIndex, 6);
    EXPECT_EQ(room->Page, 0);
    Send(room, FE_MESSAGE_PAD_DOWN);
    EXPECT_EQ(room->Page, 1);
    EXPECT_EQ(Field(Search(), "START"), 20);
}

TEST_F(LobbyRoomTest, TheGamesPerPageComeFromTheConfigurationOrAreTwenty)
{
    struct Case
    {
        const char *Record;
        int PerPage;
    };
    // A null record, an empty one and one without the key all fall back to 20; only a present key
    // changes the size.
    const Case cases[] = {{nullptr, 20}, {"", 20}, {"OTHER=3", 20}, {"GAMES_PER_UPDATE=12", 12}};
    for (const Case &c : cases)
        EXPECT_EQ(LobbyGamesPerPage(c.Record), c.PerPage) << (c.Record != nullptr ? c.Record : "null");
}

TEST_F(LobbyRoomTest, UpOnTheFirstItemOfPageTwoAsksForPageZero)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(3));
    // The page number is set by hand over the list already loaded. Down and then up returns to the
    // first item without a search, which shows that only an up on the first item leaves the page.
    // It goes to page 0 directly, not one page back to 1.
    room->Page = 2;
    Send(room, FE_MESSAGE_PAD_DOWN);
    Send(room, FE_MESSAGE_PAD_UP);
    EXPECT_EQ(Selected(room), "Game 1") << "up inside the page moves the selection";
    EXPECT_EQ(Search(), "");
    Send(room, FE_MESSAGE_PAD_UP);
    EXPECT_EQ(room->Page, 0);
    EXPECT_EQ(Field(Search(), "START"), 0);
}

TEST_F(LobbyRoomTest, AfterARefreshTheSelectedGameStaysSelectedWhileListed)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(4));
    Send(room, FE_MESSAGE_PAD_DOWN);
    Send(room, FE_MESSAGE_PAD_DOWN);
    ASSERT_EQ(Selected(room), "Game 3");
    room->RefreshTab();
    // The new answer lists the games in another order, so the selection has to follow the game's
    // identity and not its old row.
    Answer({{5, 0x04000000u, 0}, {3, 0x04000000u, 0}, {1, 0x04000000u, 0}});
    EXPECT_EQ(Selected(room), "Game 3");
    room->RefreshTab();
    Answer({{5, 0x04000000u, 0}, {1, 0x04000000u, 0}});
    // Compares with the head of the list instead of a name, so the check does not depend on which
    // remaining game is listed first.
    EXPECT_EQ(room->SelectedItem(), (const LobbyGameItem *)room->Games.EntryHead) << "gone: the first is selected";
}

TEST_F(LobbyRoomTest, AGameWithoutATypeBitShowsAnEmptyTypeColumnAndTheOthersInPlace)
{
    struct Case
    {
        uint32_t Flags;
        uint32_t Label;
    };
    // Where two type bits are set, as in 0x0C000000, the label of 0x04000000 wins over that of
    // 0x08000000. The last case has bits set but none that names a type, and gives 0.
    const Case cases[] = {{0x04000000u, OL_LOBBY_TYPE_0},    {0x0C000000u, OL_LOBBY_TYPE_0},
                          {0x08000000u, OL_LOBBY_TYPE_1},    {0x20000000u, OL_LOBBY_TYPE_3},
                          {0x40000000u, OL_LOBBY_TYPE_5_10}, {0x80000000u, OL_LOBBY_TYPE_4},
                          {0x02000000u, OL_LOBBY_TYPE_8},    {0x00000013u, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LobbyGameTypeLabel(c.Flags), c.Label) << std::hex << c.Flags;

    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    // A game with no flags must still fill its other columns. A column holds either text in Cells
    // or a label hash in Labels, so an empty type needs both "" and 0, while the track column is
    // checked by its hash.
    Answer({{7, 0, 0}});
    const LobbyGameItem *item = room->SelectedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Cells[0], "Game 7");
    EXPECT_STREQ(item->Cells[1], "");
    EXPECT_EQ(item->Labels[1], 0u);
    EXPECT_STREQ(item->Cells[2], "1/4");
    EXPECT_STREQ(item->Cells[3], "???") << "not measured yet";
    EXPECT_EQ(item->Labels[4], GetTrackNameStringHash(0, false));
    EXPECT_EQ(Shown("scroll_text_%d"), "Game 7");
    EXPECT_EQ(Shown("scroll_type_%d"), "");
    EXPECT_EQ(Shown("scroll_racers_%d"), "1/4");
    EXPECT_EQ(Shown("scroll_ping_%d"), "???");
}

TEST_F(LobbyRoomTest, APingAbove175MsOrUnmeasuredWarnsBeforeTheJoin)
{
    struct Case
    {
        int Latency;
        uint32_t Warning;  // 0: the join goes out at once
    };
    // The limit is inclusive: 175 joins at once and 176 asks first. Both negative values count as
    // not measured and bring the other warning.
    const Case cases[] = {{175, 0}, {176, OL_LOBBY_TEXT_PING_SLOW}, {-1, OL_LOBBY_TEXT_PING_UNKNOWN},
                          {-2, OL_LOBBY_TEXT_PING_UNKNOWN}, {40, 0}};
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(1));
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Latency);
        // Each case starts from an idle lobby. Without the cancel, the "gjoi" left in flight by
        // the case before would be taken for this one's join, and an old dialog could pass for the
        // new warning.
        FEResetDialogs();
        LobbyCore::Get().CancelAllCommands();
        SetOnlineMenuState(OL_STATE_ONLINE);
        room->PingWarning = 1;
        // Answering with game 1 created this entry. Its latency is overwritten directly, so no
        // real ping is needed.
        GameLatencyEntry *entry = LobbyGameRoom::Get().FindLatencyEntry(1);
        ASSERT_NE(entry, nullptr);
        entry->Latency = c.Latency;
        Send(room, OL_LOBBY_JOIN);
        // The join is only queued by the message; Update puts it in flight, where its code can be
        // read.
        LobbyCore::Get().Update();
        const LobbyCommand *join = LobbyCore::Get().InFlight();
        const bool joined = join != nullptr && join->Code == LobbyTag("gjoi");
        EXPECT_EQ(joined, c.Warning == 0);
        if (c.Warning != 0)
        {
            EXPECT_TRUE(Showing(c.Warning)) << DialogText();
            // YES joins after all.
            Send(room, OL_LOBBY_JOIN_ANYWAY);
            LobbyCore::Get().Update();
            join = LobbyCore::Get().InFlight();
            EXPECT_TRUE(join != nullptr && join->Code == LobbyTag("gjoi"));
        }
        else
            EXPECT_TRUE(Showing(OL_LOBBY_TEXT_JOINING)) << DialogText();
        // The state is in-room on both paths, since a warned case has joined too after its YES.
        EXPECT_EQ(OnlineMenuState(), OL_STATE_IN_ROOM);
    }
}

TEST_F(LobbyRoomTest, ASecondClickOnASearchFieldWithinThreeQuartersOfASecondStartsNoInput)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(2));
    // The clock runs at 4000 ticks a second, so three quarters of a second are 3000 ticks. It
    // starts well above 0 so that the first click is clear of any earlier one.
    TheFrameClock.RealTime4000 = 40000;
    room->StartSearchInput(OL_LOBBY_SEARCH_NAME);
    EXPECT_EQ(room->SearchField, OL_LOBBY_SEARCH_NAME);
    Send(room, FE_TEXT_ENTRY_CANCEL);
    EXPECT_EQ(room->SearchField, 0u);
    struct Case
    {
        int32_t After;
        bool Starts;
    };
    // Cases run in order, and the click refused at 2999 does not restart the wait, or the one at
    // 3000 would be refused too. The first input was on the name field and these are on the track
    // field, so the wait covers both.
    const Case cases[] = {{1, false}, {2999, false}, {3000, true}};
    for (const Case &c : cases)
    {
        TheFrameClock.RealTime4000 = 40000 + c.After;
        // Cleared by hand, so a nonzero value afterwards can only come from this call.
        room->SearchField = 0;
        room->StartSearchInput(OL_LOBBY_SEARCH_TRACK);
        EXPECT_EQ(room->SearchField != 0, c.Starts) << c.After;
    }
}

TEST_F(LobbyRoomTest, ASearchSelectsTheFirstMatchIgnoringCaseAndWithoutOneKeepsTheSelection)
{
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    Answer(Games(18));
    Send(room, FE_MESSAGE_PAD_DOWN);
    ASSERT_EQ(Selected(room), "Game 2");
    struct Case
    {
        int Column;
        const char *Text;
        bool Found;
        const char *Selected;
    };
    // The cases build on each other: each begins with the selection the one before left. Columns
    // count from 1, so column 3 is the racers text. Every game has "1/4" there, and finding game 1
    // while game 17 is selected shows that the search begins at the top. Column 6 finds nothing
    // although the name is listed.
    const Case cases[] = {
        {1, "no such game", false, "Game 2"},
        {1, "GAME 17", true, "Game 17"},
        {3, "1/4", true, "Game 1"},
        {1, "game 4", true, "Game 4"},
        {6, "Game 5", false, "Game 4"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(room->FindRowByText(c.Column, c.Text), c.Found) << c.Text;
        EXPECT_EQ(Selected(room), c.Selected) << c.Text;
    }
    // Jumping among 18 games over 15 rows scrolls the list, so the highlighted row must still be
    // the one that holds the current entry.
    EXPECT_EQ(room->Games.RowOfEntry(room->Games.CurrentEntry), room->Games.CurrentRow);
}

TEST_F(LobbyRoomTest, InLanModeRankedIsForcedOffAndTheHeaderShowsTheLanTitle)
{
    // Mode and ranking are set before the room opens, because opening it picks the header and
    // sends the first search. The stored ranking itself is cleared, not just left out of the
    // search.
    TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
    TheFEDatabase.User.Ranked = 1;
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    const FEObject *header = FEngFindStringByName(OL_LOBBY_PACKAGE, "Header_text");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->LabelHash, OL_LOBBY_HEADER_LAN);
    EXPECT_EQ(TheFEDatabase.User.Ranked, 0);
    EXPECT_EQ(Field(Search(), "SYSFLAGS"), 0);
}

TEST_F(LobbyRoomTest, OnlineARankedSearchAsksForRankedGames)
{
    TheFEDatabase.User.Ranked = 1;
    UIOLLobbyRoom *room = OpenRoom();
    ASSERT_NE(room, nullptr);
    const FEObject *header = FEngFindStringByName(OL_LOBBY_PACKAGE, "Header_text");
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->LabelHash, OL_LOBBY_HEADER_LAN);
    // Field returns a signed int, so it is cast before the comparison with the unsigned flag.
    EXPECT_EQ((uint32_t)Field(Search(), "SYSFLAGS"), kGameRanked);
}

TEST_F(LobbyRoomTest, TheFiltersOfferTypesZeroAndThreeOnly)
{
    struct Case
    {
        int Type;
        int Direction;
        int Next;
    };
    // With two types offered, a step either way swaps 0 and 3. From a type that is not offered,
    // both tested directions land on 3: 8 forward and 4 backward.
    const Case cases[] = {{0, 1, 3}, {3, 1, 0}, {0, -1, 3}, {3, -1, 0}, {8, 1, 3}, {4, -1, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(OnlineFilterStepType(c.Type, c.Direction), c.Next) << c.Type << " " << c.Direction;
    // Set before the page opens, since opening is what replaces an unoffered type. Unlike a step,
    // it chooses 0.
    TheFEDatabase.User.OnlineRaceKind = 8;
    UIOnlineFilters *filters = Open<UIOnlineFilters>(OL_FILTERS_PACKAGE);
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(TheFEDatabase.User.OnlineRaceKind, 0) << "an unoffered type becomes the first offered";
    EXPECT_EQ(TheFEDatabase.OnlineAnyClass, 1);
    std::vector<int> seen;
    for (int i = 0; i < 3; i++)
    {
        // The row is fetched and made current for each press. Starting from 0, three presses to
        // the right give 3, 0 and 3.
        filters->Current = filters->GetRow(1);
        filters->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, FEngFindPackage(OL_FILTERS_PACKAGE));
        seen.push_back(TheFEDatabase.User.OnlineRaceKind);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 0, 3}));
}

TEST_F(LobbyRoomTest, TypeThreeDisablesTheRaceBreakerRowAndClearsItsFlag)
{
    UIOnlineFilters *filters = Open<UIOnlineFilters>(OL_FILTERS_PACKAGE);
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(filters->RaceBreakerRow, nullptr);
    struct Case
    {
        int Type;
        bool Enabled;
        uint8_t Flag;
    };
    // The flag is set to 1 again before each case, so a 0 afterwards shows that type 3 cleared it
    // and a 1 that type 0 left it alone. The repeated type 3 checks that the row can be disabled
    // again after being enabled.
    const Case cases[] = {{3, false, 0}, {0, true, 1}, {3, false, 0}};
    for (const Case &c : cases)
    {
        TheFEDatabase.User.OnlineRaceKind = c.Type;
        TheFEDatabase.User.Rbrkr = 1;
        // The type is written straight into the database, with no message to the page, so the page
        // can notice it only while frames run.
        Frames(2);
        EXPECT_EQ(filters->RaceBreakerRow->Enabled != 0, c.Enabled) << c.Type;
        EXPECT_EQ(TheFEDatabase.User.Rbrkr, c.Flag) << c.Type;
    }
    // Accepting the filters raises the changed flag at once. The lobby room then opens and clears
    // it, so one change is taken over one time.
    filters->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, nullptr, 1, FEngFindPackage(OL_FILTERS_PACKAGE));
    EXPECT_EQ(TheFEDatabase.OnlineFiltersChanged, 1);
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(OL_LOBBY_PACKAGE));
    EXPECT_EQ(TheFEDatabase.OnlineFiltersChanged, 0) << "the lobby room takes the change over once";
}

// The navigation bar's online icon group over the lobby room: shown while online (not in LAN
// play), and a click on it opens the messenger overlay over the lobby room, which tells scripted
// runs so.
TEST_F(LobbyRoomTest, TheBarsOnlineIconOpensTheMessengerOverTheLobbyRoom)
{
    struct Case
    {
        int Mode;
        bool Opens;
    };
    const Case cases[] = {{GAME_MODE_ONLINE, true}, {OL_GAME_MODE_LAN, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Mode);
        // Everything the case needs is registered and set up inside the loop, because SetUp runs
        // once for the whole test and the end of each case pops all screens.
        ChunkWriter w;
        AddDemoFrontEndExtras(w);
        AddDemoFrontEndLibrary(w);
        AddDemoFrontEndPackage(w, "UI_PC_Help_Bar.fng");
        AddDemoFrontEndPackage(w, OL_MESSENGER_OVERLAY_PACKAGE);
        Files.Register(w);
        RegisterWidgetScreens();
        InputScriptReset();
        // mkstemp writes the chosen name into this array, so it cannot be a pointer to a string
        // literal.
        char path[] = "/tmp/vxlobbyiconXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // The script waits for the messenger's signal, which lets the signal be counted further
        // down.
        const std::string script = "device keyboard\nwait olmessenger\n";
        ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
        close(fd);
        ASSERT_EQ(InputScriptLoadFile(path), 0);
        // The file is needed only for loading, so it is removed at once and does not stay behind
        // if a later check ends the test.
        unlink(path);
        TheFEDatabase.GameMode = c.Mode;
        gFELobbyIconFlag = 0;
        // The bar is pushed before the room so that it is there when the room asks for its
        // buttons; AskingPackage then names the lobby room.
        ASSERT_TRUE(FEngPushPackage("UI_PC_Help_Bar.fng", nullptr, 1, nullptr));
        UIOLLobbyRoom *room = OpenRoom();
        ASSERT_NE(room, nullptr);
        Answer({});
        Frames(2);
        PCNavigationBar *bar = GetNavigationBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->AskingPackage, nullptr);
        EXPECT_STREQ(bar->AskingPackage, OL_LOBBY_PACKAGE);
        FEObject *icon = FEngFindObject("UI_PC_Help_Bar.fng", FE_NAV_OL_ICON_GROUP);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(FEngIsObjectVisible(icon), c.Opens);
        float l = 0, t = 0, r = 0, b = 0;
        ASSERT_TRUE(FEngGetObjectRect(icon, &l, &t, &r, &b));
        // The middle of the icon's rect is shifted by 320 and 240 before the click: a rect centred
        // on 0, 0 is clicked at 320, 240, the middle of a 640 by 480 screen. In LAN play the icon
        // is hidden and the same spot takes no click.
        EXPECT_EQ(bar->HandleClick((l + r) / 2.0f + 320.0f, (t + b) / 2.0f + 240.0f), c.Opens);
        Frames(3);
        EXPECT_EQ(FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE), c.Opens);
        EXPECT_EQ(InputScriptSignalCount("olmessenger"), c.Opens ? 1 : 0);
        if (c.Opens)
            EXPECT_STREQ(OnlineMessengerCaller(), OL_LOBBY_PACKAGE);
        InputScriptReset();
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        // The next case needs a room that has been started afresh and the online menu state, as
        // SetUp left them.
        LobbyGameRoom::Get().Reset();
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        SetOnlineMenuState(OL_STATE_ONLINE);
    }
    EXPECT_FALSE(OpenLobbyMessenger(OL_MAIN_PACKAGE)) << "only over the lobby and game rooms";
}

// The bar's buttons of the lobby room and the filters come from their rows of the screen table.
TEST_F(LobbyRoomTest, TheLobbyRoomAndTheFiltersAskTheBarForTheirButtons)
{
    struct Case
    {
        const char *Package;
        uint32_t Mask;
    };
    // The two masks differ in one bit, 0x4, which only the filters page asks for.
    const Case cases[] = {{OL_LOBBY_PACKAGE, 0x4401u}, {OL_FILTERS_PACKAGE, 0x4405u}};
    for (const Case &c : cases)
    {
        const FEScreenRecord *row = FEScreenFindRecord(FEHashUpper(c.Package));
        ASSERT_NE(row, nullptr) << c.Package;
        EXPECT_EQ(row->HelpBarMask, c.Mask) << c.Package;
    }
}

// The first request against the lobby server program: the search is answered, the list marked
// loaded, the menu state back to online and scripted runs told.
class LobbyRoomServerTest : public OnlineScreens
{
  protected:
    // Drops the input script before the base fixture goes, so its wait does not carry over into
    // the next test.
    void TearDown() override
    {
        InputScriptReset();
        OnlineScreens::TearDown();
    }
};

TEST_F(LobbyRoomServerTest, TheFirstTickListsTheServersGamesAndSignalsTheRefresh)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(MakePlayer(host, "Lobbyist"));
    // Games are searched as a persona.
    uint32_t selected = ~0u;
    // The callback has no captures and gets its result through the context pointer. The value
    // starts at ~0, which means not answered yet; a null event is stored as 1, so a missing answer
    // cannot pass for success.
    ASSERT_GT(LobbyCore::Get().SelectPersona("Lobbyist", [](const LobbyEvent *event, void *code) {
        *(uint32_t *)code = event != nullptr ? event->Status : 1u;
        return 0;
    }, &selected), 0);
    ASSERT_TRUE(FramesUntil([&] { return selected != ~0u; }));
    ASSERT_EQ(selected, 0u);
    // The game room starts only after the persona is chosen, and the login screens are popped
    // before the lobby room opens.
    ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    FEngPopPackageWithJoy(nullptr);
    Frames(1);
    SetOnlineMenuState(OL_STATE_ONLINE);
    // A script that waits for the refresh (a signal counts only while a script waits for it).
    InputScriptReset();
    char path[] = "/tmp/vxlobbyroomXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string script = "device keyboard\nwait ollobby\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
    close(fd);
    ASSERT_EQ(InputScriptLoadFile(path), 0);
    unlink(path);
    // Read before the room opens, so the one signal expected later must come from its first
    // search.
    const int signals = InputScriptSignalCount("ollobby");
    ASSERT_EQ(signals, 0);
    UIOLLobbyRoom *room = Open<UIOLLobbyRoom>(OL_LOBBY_PACKAGE);
    ASSERT_NE(room, nullptr);
    // Waits for both conditions, since the test makes no assumption about which of them comes
    // first.
    ASSERT_TRUE(FramesUntil([&] { return room->ListLoaded != 0 && OnlineMenuState() == OL_STATE_ONLINE; }));
    EXPECT_EQ(InputScriptSignalCount("ollobby"), signals + 1);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << DialogText();
    // The server has no games, so its answer gives the same 15 fillers and empty selection as the
    // headless test.
    EXPECT_EQ(room->Games.EntryCount, OL_LOBBY_ROWS);
    EXPECT_EQ(room->SelectedItem(), nullptr);
    // This fixture's TearDown does not reset the game room, so the test does it while the
    // connection is still up.
    LobbyGameRoom::Get().Reset();
}

} // namespace
