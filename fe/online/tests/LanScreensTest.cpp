// The LAN pages: the game list over a scripted directory (the list text and the addresses it
// knows), the name page's joining and hosting with the test "server" libraries, and the way in
// from the login page. The texts are their labels' numbers, so a dialog tells which text it shows.
#include "fe/online/LanScreens.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineScreens.h"
#include "fe/online/OnlineStatusDialog.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "fe/online/OnlineMessages.h"
#include "feng/widgets/PCNavigationBar.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetSocket.h"
#include "net/lobby/LobbyNetOpen.h"
#include "platform/Input.h"
#include "platform/Library.h"
#include "race/online/OnlineRaceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
using onlinetest::LabelText;

// The directory as the tests script it: the list text, and an address for every name except
// those starting "GONE".
std::string gListText;
// Handed to the list page as the number of servers. It isn't derived from gListText, so a test
// that changes the text sets this along with it.
int gListCount = 0;
// Lets a test tell a refresh that found nothing new from no refresh at all, by comparing the count
// before and after a clock step.
int gListCalls = 0;

// Copies the scripted text into the caller's buffer; snprintf cuts it to the capacity and still
// terminates it, so a long list would end in the middle of a line. The returned count comes from
// gListCount whatever was copied.
int ScriptedList(GmUtil *, const char *, char *destination, int capacity)
{
    gListCalls++;
    std::snprintf(destination, (size_t)capacity, "%s", gListText.c_str());
    return gListCount;
}

uint32_t ScriptedLookup(GmUtil *, const char *, const char *name)
{
    if (std::strncmp(name, "GONE", 4) == 0)
        return 0;
    return 0x0A000000u | (uint32_t)(std::strlen(name) & 0xFF);
}

// A list text of servers named by the table, each "name\tport|players\tTCP:...".
std::string ListOf(const std::vector<std::string> &names, int port = 9900)
{
    std::string text;
    for (size_t i = 0; i < names.size(); i++)
        text += names[i] + "\t" + std::to_string(port) + "|" + std::to_string(i + 1) + "\tTCP:10.0.0.1:9900\n";
    return text;
}

// Each test starts with the demo packages registered, the scripted directory installed and the
// shared front-end state cleared. Time is moved by hand through the frame clock, so waits of
// several seconds take no real time. As these globals outlive a test, whatever SetUp changes has
// to be put back in TearDown.
class LanScreensTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
        LanguageDesc language;
        // Each of these labels gets its own number as its text. A label used by a new test on the
        // LAN pages' dialogs has to be added here to be told apart.
        for (uint32_t label : {OL_LAN_TEXT_SEARCHING, OL_LAN_TEXT_NO_NETWORK, OL_LAN_TEXT_DEFAULT_NAME,
                               OL_LAN_TEXT_NAME_HEADER, OL_LAN_TEXT_STORED_NAME, OL_LAN_TEXT_STARTING,
                               OL_LAN_TEXT_START_FAILED})
            language.Strings.push_back({label, LabelText(label)});
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        InitFrontEndEngine();
        FEScreenClearValues();
        FEResetDialogs();
        ChunkWriter w;
        for (const char *name : {OL_LAN_SELECT_PACKAGE, OL_LAN_NAME_PACKAGE, "UI_Main.fng", "UI_OLMAIN.fng",
                                 "UI_OLZJLogin.fng", "GarageMain.fng"})
            AddDemoFrontEndPackage(w, name);
        AddDemoDialogPackages(w);
        Files.Register(w);
        RegisterOnlineScreens();
        InstallOnlineScreenLinks();
        ResetLobbyGameLinks();
        InstallLanScreenLinks();
        LobbyShutdown(true);
        // Comes after InstallLanScreenLinks, so the scripted functions are the ones in place
        // whatever that call installs.
        gLanListLinks = {ScriptedList, ScriptedLookup};
        gListText.clear();
        gListCount = 0;
        gListCalls = 0;
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.LanHost = 0;
        std::snprintf(TheFEDatabase.LanLobbyAddress, sizeof(TheFEDatabase.LanLobbyAddress), "127.0.0.1");
        TheFEDatabase.LanLobbyPort = 9900;
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
        std::memset(TheFEDatabase.User.Names, 0, sizeof(TheFEDatabase.User.Names));
        // The clock counts 4000 ticks a second, so this is ten seconds. A five-second deadline set
        // now falls at 60000, well away from the 0 that stands for no deadline.
        TheFrameClock.RealTime4000 = 40000;
        // The signals are counted for a script's waits.
        char path[] = "/tmp/vxlanscriptXXXXXX";
        // mkstemp writes the chosen name back into the array, which is why path is a local array
        // and not a pointer to a literal.
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        const std::string script = "device keyboard\nwait lanlist\nwait lanhosting\n";
        // The size goes through ssize_t because write returns a signed count, with -1 for an
        // error.
        ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
        close(fd);
        ASSERT_EQ(InputScriptLoadFile(path), 0);
        unlink(path);
    }

    // Runs even when an assertion stopped SetUp or the test halfway. The pages are popped and the
    // login manager destroyed while the engine is still up; the links and the language table go
    // back after it has shut down.
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        LobbyShutdown(true);
        StopLanServer();
        PlatformSetLibraryFolder(nullptr);
        NetCloseIfOpen();
        Files.Clear();
        FEScreenClearRegistrations();
        FEScreenClearValues();
        FEResetDialogs();
        ShutdownFrontEndEngine();
        ResetFEScreenLinks();
        ResetLobbyGameLinks();
        ResetLanListLinks();
        TheFEDatabase.GameMode = 0;
        TheFEDatabase.LanHost = 0;
        TheFEDatabase.User.MenuState = TheFEDatabase.User.PreviousMenuState = 0;
        std::memset(TheFEDatabase.User.Names, 0, sizeof(TheFEDatabase.User.Names));
        TheFrameClock.RealTime4000 = 0;
        Language.reset();
        InputScriptReset();
        unsetenv("VX_NET_LOOPBACK_ONLY");
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            FrontEndTick();
    }
    // Moves the clock in one jump and then runs a single frame. The page therefore sees one late
    // moment, not the time in between: a jump of three seconds gives one refresh.
    static void Later(int ticks4000)
    {
        TheFrameClock.RealTime4000 += ticks4000;
        Frames(1);
    }
    // Calls the screen's handler directly, so what it sets itself can be checked at once. A change
    // of page needs some Frames afterwards before it is checked.
    static void Send(MenuScreen *screen, uint32_t message)
    {
        screen->NotificationMessage(message, nullptr, 1, FEngFindPackage(screen->PackageName));
    }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value. The cast gives
    // null when the page did not come up, so callers check the result before using it.
    static LANServerSelect *OpenList()
    {
        EXPECT_TRUE(FEngPushPackage(OL_LAN_SELECT_PACKAGE, nullptr, 1, nullptr));
        Frames(2);
        return dynamic_cast<LANServerSelect *>(FEngFindMenuScreen(OL_LAN_SELECT_PACKAGE));
    }
    static LANEnterName *NamePage() { return dynamic_cast<LANEnterName *>(FEngFindMenuScreen(OL_LAN_NAME_PACKAGE)); }
    // Gives an empty text when no dialog is open, so that a comparison with a label fails instead
    // of reading a closed dialog's text.
    static std::string DialogText() { return gFECurrentDialog.Handle != 0 ? gFECurrentDialog.Text : ""; }
    // The format holds one %d for the row number, which counts from 1. A missing object gives
    // "(none)", which keeps it apart from a row that exists and is empty. Narrowing each character
    // to char is enough for the plain ASCII names and numbers used here.
    static std::string RowText(const char *format, int n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, n);
        FEObject *o = FEngFindObjectByName(OL_LAN_SELECT_PACKAGE, name);
        std::string text;
        for (const uint16_t *c = o != nullptr ? o->WideText : nullptr; c != nullptr && *c != 0; c++)
            text.push_back((char)*c);
        return o != nullptr ? text : "(none)";
    }
    // Types a name on the name page (its placeholder removed first) and ends the entry.
    static void TypeName(const char *name)
    {
        // Gives the page time to come up and start its text entry; characters sent before that
        // would have no entry to go to.
        Frames(2);
        // A failure here leaves TypeName but not the calling test, which goes on and fails at its
        // own checks.
        ASSERT_TRUE(gFETypedText.Active);
        // 8 is backspace. A placeholder longer than twenty characters would leave its beginning in
        // front of the typed name.
        for (int i = 0; i < 20; i++)
            MenuScreen::HandleTypedCharacter(8);
        for (const char *c = name; *c != 0; c++)
            MenuScreen::HandleTypedCharacter(*c);
        // 13 is the enter key, which ends the entry and makes the page act on the name.
        MenuScreen::HandleTypedCharacter(13);
    }

    // Held by pointer because it is built from the labels gathered in SetUp and has to go at a set
    // point of TearDown, not with the fixture object.
    std::unique_ptr<LanguageTableFixture> Language;
    FEngTestFiles Files;
};

// Runs the parser alone, without pages or engine. Every table line is parsed as a list of one, so
// a refused line must give an empty result and not an entry with blank fields.
TEST(LanServerList, TakesOnlyLinesOfTheListFormWhoseNameHasAnAddress)
{
    struct Case
    {
        const char *Line;
        const char *Name; // listed under this name, or null when not listed
        int Port, Players;
    };
    const Case cases[] = {
        {"HOSTA\t9900|2\tTCP:127.0.0.1:9900", "HOSTA", 9900, 2},
        {"ABCDEFGHIJKLMNOP\t1024|0\tTCP:10.0.0.2:1024", "ABCDEFGHIJKL", 1024, 0},  // shown cut to 12
        {"HOSTB\t9900|0", "HOSTB", 9900, 0},                                      // no transport: the column ends the line
        {"HOSTC\t123456789012|34\tTCP:1.2.3.4:9", nullptr, 0, 0},                 // second column over 15 characters
        {"HOSTD\t9900\tTCP:1.2.3.4:9900", nullptr, 0, 0},                          // no "|"
        {"HOSTE 9900|1", nullptr, 0, 0},                                           // no tab
        {"\t9900|1\tTCP:1.2.3.4:9900", nullptr, 0, 0},                             // no name
        {"HOSTF\t0|1\tTCP:1.2.3.4:9900", nullptr, 0, 0},                           // no port
        {"HOSTG\t65536|1\tTCP:1.2.3.4:9900", nullptr, 0, 0},
        {"HOSTH\t99x|1\tTCP:1.2.3.4:9900", nullptr, 0, 0},
        {"HOSTI\t9900|\tTCP:1.2.3.4:9900", nullptr, 0, 0},
        {"HOSTJ\t9900|-1\tTCP:1.2.3.4:9900", nullptr, 0, 0},
        {"GONEK\t9900|1\tTCP:1.2.3.4:9900", nullptr, 0, 0},                        // the directory forgot it
        {"...", nullptr, 0, 0},                                                    // a list cut short
    };
    for (const Case &c : cases)
    {
        // The size passed below is one more than the text's length, so here the terminator lies
        // inside the range the parser may read.
        const std::string text = std::string(c.Line) + "\n";
        const std::vector<LanServerEntry> servers = ParseLanServerList(
            text.c_str(), (int)text.size() + 1, 1,
            [](void *, const char *name) { return ScriptedLookup(nullptr, nullptr, name); }, nullptr);
        if (c.Name == nullptr)
        {
            EXPECT_TRUE(servers.empty()) << c.Line;
            continue;
        }
        ASSERT_EQ(servers.size(), 1u) << c.Line;
        EXPECT_STREQ(servers[0].Name, c.Name);
        EXPECT_EQ(servers[0].Port, c.Port) << c.Line;
        EXPECT_EQ(servers[0].Players, c.Players) << c.Line;
        // Looked up by the full name, not the one shown.
        EXPECT_EQ(servers[0].Address, ScriptedLookup(nullptr, nullptr, std::string(c.Line).substr(0, std::string(c.Line).find('\t')).c_str()));
    }
    // Only the counted lines are read, and a text without its terminator ends at its size.
    const std::string two = ListOf({"ONE", "TWO", "THREE"});
    auto lookup = [](void *, const char *name) { return ScriptedLookup(nullptr, nullptr, name); };
    // The text has three good lines, and the count of 2 alone keeps THREE out.
    EXPECT_EQ(ParseLanServerList(two.c_str(), (int)two.size(), 2, lookup, nullptr).size(), 2u);
    const std::string first = ListOf({"ONE"});
    // The size stops just before the first line's newline: that line is 29 characters, so 28 may
    // be read. The count of 3 promises more, and the buffer does go on with TWO, but the size must
    // win. The last line also has to be accepted without its newline.
    EXPECT_EQ(ParseLanServerList(two.c_str(), (int)first.size() - 1, 3, lookup, nullptr).size(), 1u);
}

TEST_F(LanScreensTest, TheListSearchesFirstAndShowsTheServersWithTheirPlayersAndEmptyDisabledRows)
{
    gListText = ListOf({"HOSTA", "HOSTB", "HOSTC"});
    gListCount = 3;
    // The count is compared before and after, so signals from earlier do not matter.
    const int signals = InputScriptSignalCount("lanlist");
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    // SetUp left the online mode in place, so this shows that opening the list is what switches to
    // the LAN mode.
    EXPECT_EQ(TheFEDatabase.GameMode, OL_GAME_MODE_LAN);
    ASSERT_NE(list->Browser, nullptr) << "the network opens on the loopback";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY);
    EXPECT_GT(gListCalls, 0);
    // The first refresh found servers: the search dialog went.
    EXPECT_EQ(list->SearchDialog, 0);
    EXPECT_EQ(InputScriptSignalCount("lanlist"), signals + 1);
    ASSERT_EQ(list->List.EntryCount, OL_LAN_ROWS);
    int disabled = 0;
    // Fifteen rows less the three servers leaves twelve fillers, which are entries of the list too
    // but disabled.
    for (ScrollerDatumNode *e = list->List.EntryHead; e != nullptr; e = e->Next)
        disabled += e->Enabled ? 0 : 1;
    EXPECT_EQ(disabled, 12);
    for (int n = 1; n <= OL_LAN_ROWS; n++)
    {
        EXPECT_EQ(RowText("scroll_text_%d", n), n <= 3 ? std::string("HOST") + (char)('A' + n - 1) : "") << n;
        EXPECT_EQ(RowText("scroll_racers_%d", n), n <= 3 ? std::to_string(n) : "") << n;
    }
    EXPECT_STREQ(list->CurrentServer()->Name, "HOSTA");
    // Down stops at the last server: the empty rows cannot be chosen.
    for (int i = 0; i < 5; i++)
        Send(list, FE_PAD_DOWN);
    EXPECT_STREQ(list->CurrentServer()->Name, "HOSTC");
}

// The search starts at 40000 with its deadline at 60000. The first step reaches 56000, with the
// dialog still up, and the second lands exactly on 60000, which must already end it.
TEST_F(LanScreensTest, WithNothingHeardTheSearchDialogStaysFiveSecondsAndCancelEndsIt)
{
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DialogText(), LabelText(OL_LAN_TEXT_SEARCHING));
    EXPECT_NE(list->SearchDialog, 0);
    Later(4 * 4000);
    EXPECT_NE(list->SearchDialog, 0);
    Later(1 * 4000);
    EXPECT_EQ(list->SearchDialog, 0);
    EXPECT_EQ(list->SearchDeadline, 0u);
    // The empty list: fifteen empty disabled rows, and up and down do nothing.
    EXPECT_EQ(list->List.EntryCount, OL_LAN_ROWS);
    EXPECT_EQ(list->CurrentServer(), nullptr);
    Send(list, FE_PAD_DOWN);
    EXPECT_EQ(list->CurrentServer(), nullptr);
    // The first list has to be gone before the second is opened, so that the new page starts a
    // search of its own from the present clock.
    FEngPopPackage(OL_LAN_SELECT_PACKAGE);
    Frames(1);

    list = OpenList();
    ASSERT_NE(list, nullptr);
    Send(list, OL_LAN_SEARCH_CANCEL);
    EXPECT_EQ(list->SearchDeadline, 0u);
    // A quarter of a second after the cancel there must be no new call. The next step brings the
    // total to 13000 ticks, past the 12000 of a three-second refresh, and gives exactly one.
    const int calls = gListCalls;
    Later(1000);
    EXPECT_EQ(gListCalls, calls) << "without the search the list waits for its next refresh time";
    Later(3 * 4000);
    EXPECT_EQ(gListCalls, calls + 1);
}

TEST_F(LanScreensTest, AnUnchangedListRedrawsNothingAndAChangedOneKeepsTheSelectedName)
{
    gListText = ListOf({"HOSTA", "HOSTB", "HOSTC"});
    gListCount = 3;
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    // Taken after opening, so the first drawing is not counted and the checks below see later
    // redraws alone.
    const int redraws = list->Redraws;
    Send(list, FE_PAD_DOWN);
    ASSERT_STREQ(list->CurrentServer()->Name, "HOSTB");
    const int calls = gListCalls;
    Later(3 * 4000);
    EXPECT_EQ(gListCalls, calls + 1) << "refreshed every three seconds";
    EXPECT_EQ(list->Redraws, redraws);
    EXPECT_STREQ(list->CurrentServer()->Name, "HOSTB");

    // A server comes before the selected one: the selection follows its name.
    gListText = ListOf({"HOSTZ", "HOSTA", "HOSTB", "HOSTC"});
    // Has to follow the text: with the old count of 3 the fourth line, HOSTC, would not be read.
    gListCount = 4;
    Later(3 * 4000);
    EXPECT_EQ(list->Redraws, redraws + 1);
    EXPECT_STREQ(list->CurrentServer()->Name, "HOSTB");
    // Entries are numbered from 1, so HOSTB moves from 2 to 3 when HOSTZ comes in front.
    EXPECT_EQ(list->List.EntryIndex(list->List.CurrentEntry), 3);
    // The selected server goes: the first is selected.
    gListText = ListOf({"HOSTZ", "HOSTA"});
    gListCount = 2;
    Later(3 * 4000);
    EXPECT_STREQ(list->CurrentServer()->Name, "HOSTZ");
}

// Sixteen is one more than the rows on the page, the smallest list that has to scroll. There are
// no fillers then, so the entry count is the number of servers.
TEST_F(LanScreensTest, SixteenServersAreAllListedAndTheListScrolls)
{
    std::vector<std::string> names;
    for (int n = 1; n <= 16; n++)
        names.push_back("SERVER" + std::to_string(n));
    gListText = ListOf(names);
    gListCount = 16;
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->List.EntryCount, 16);
    EXPECT_EQ(RowText("scroll_text_%d", 15), "SERVER15");
    for (int i = 0; i < 15; i++)
        Send(list, FE_PAD_DOWN);
    // Fifteen steps down from SERVER1 reach the last entry. The window has moved by one, so row 1
    // shows SERVER2 and row 15 shows SERVER16 with its 16 players.
    EXPECT_STREQ(list->CurrentServer()->Name, "SERVER16");
    EXPECT_EQ(RowText("scroll_text_%d", 1), "SERVER2");
    EXPECT_EQ(RowText("scroll_text_%d", 15), "SERVER16");
    EXPECT_EQ(RowText("scroll_racers_%d", 15), "16");
}

TEST_F(LanScreensTest, JoiningTakesTheServersAddressAndTheTextsPortAndTheNameAloneLogsIn)
{
    gListText = ListOf({"HOSTA", "HOSTBB"}, 1234);
    gListCount = 2;
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    // Read before the press, since the press moves on to the name page and the list pointer may
    // not be good afterwards.
    const uint32_t listMask = list->Data.HelpBarMask;
    Send(list, FE_PAD_DOWN);
    Send(list, FE_BUTTON_PRESSED);
    Frames(2);
    EXPECT_EQ(TheFEDatabase.LanHost, 0);
    EXPECT_STREQ(TheFEDatabase.LanLobbyAddress, DottedAddressText(ScriptedLookup(nullptr, nullptr, "HOSTBB")));
    EXPECT_EQ(TheFEDatabase.LanLobbyPort, 1234);
    char host[64] = "";
    int port = 0;
    // The lobby code asks for its server through this link, so it must give the same address and
    // port that the page stored.
    ASSERT_TRUE(gLobbyGameLinks.LanLobby(host, sizeof(host), &port));
    EXPECT_STREQ(host, "10.0.0.6");
    EXPECT_EQ(port, 1234);

    LANEnterName *page = NamePage();
    ASSERT_NE(page, nullptr);
    // The help bars: the list's host button, the name page's accept and back.
    EXPECT_EQ(listMask, 0x40000405u);
    // Differs from the list's mask by the bit 0x40000000 alone, the host button.
    EXPECT_EQ(page->Data.HelpBarMask, 0x405u);
    const FEObject *header = FEngFindObjectByName(OL_LAN_NAME_PACKAGE, "Header_text");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->LabelHash, OL_LAN_TEXT_NAME_HEADER);
    // Before anything is typed the account already holds the stored default name, which typing
    // then replaces.
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), LabelText(OL_LAN_TEXT_STORED_NAME).c_str());
    TypeName("JOINB");
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(OL_MAIN_PACKAGE));
    EXPECT_FALSE(FEngIsPackageActive(OL_LAN_NAME_PACKAGE));
    EXPECT_EQ(TheFEDatabase.GameMode, OL_GAME_MODE_LAN);
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), "JOINB");
    EXPECT_STREQ(TheFEDatabase.GetPlayerName(), "JOINB");
    EXPECT_STREQ(TheFEDatabase.GetPassword(), "") << "the typed name is no password";
}

TEST_F(LanScreensTest, HostingStartsTheServerAndConnectsToThisMachineFiveSecondsLater)
{
    // Has to be set before the name is entered, because ending the entry is what starts the server
    // from this folder.
    PlatformSetLibraryFolder(VX_TEST_LIBRARY_DIR);
    std::snprintf(TheFEDatabase.LanLobbyAddress, sizeof(TheFEDatabase.LanLobbyAddress), "10.1.2.3");
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    Send(list, FE_MESSAGE_PAD_BUTTON1);
    Frames(2);
    EXPECT_EQ(TheFEDatabase.LanHost, 1);
    ASSERT_NE(NamePage(), nullptr);
    const int signals = InputScriptSignalCount("lanhosting");
    TypeName("HOSTA");
    EXPECT_EQ(InputScriptSignalCount("lanhosting"), signals + 1);
    EXPECT_EQ(DialogText(), LabelText(OL_LAN_TEXT_STARTING));
    // 19999 ticks, one short of five seconds. The Later(1) below supplies the missing tick, so the
    // two steps pin the wait to the exact tick.
    Later(4 * 4000 + 3999);
    EXPECT_TRUE(FEngIsPackageActive(OL_LAN_NAME_PACKAGE)) << "the server is given five seconds";
    EXPECT_STREQ(TheFEDatabase.LanLobbyAddress, "10.1.2.3") << "unchanged until then";
    Later(1);
    // One more frame for the change of page that the elapsed wait has asked for.
    Frames(1);
    EXPECT_TRUE(FEngIsPackageActive(OL_MAIN_PACKAGE));
    // This machine's address, which on a machine held to the loopback is 127.0.0.1.
    EXPECT_STREQ(TheFEDatabase.LanLobbyAddress, "127.0.0.1");
    EXPECT_EQ(TheFEDatabase.LanLobbyPort, 9900);
    EXPECT_STREQ(TheFEDatabase.GetAccountName(), "HOSTA");
    EXPECT_STREQ(TheFEDatabase.GetPassword(), "");
}

// Covers two ways to fail: a folder that does not exist, and a library that lacks one of the
// needed functions. Both must end in the same dialog.
TEST_F(LanScreensTest, HostingWithoutAUsableServerLibraryShowsTheFailureAndOkGoesBackToTheList)
{
    struct Case
    {
        const char *Folder;
        const char *What;
    };
    const Case cases[] = {{"/nonexistent", "no library"}, {VX_TEST_PARTIAL_LIBRARY_DIR, "no IsServerRunning"}};
    for (const Case &c : cases)
    {
        PlatformSetLibraryFolder(c.Folder);
        LANServerSelect *list = OpenList();
        ASSERT_NE(list, nullptr) << c.What;
        Send(list, FE_MESSAGE_PAD_BUTTON1);
        Frames(2);
        ASSERT_NE(NamePage(), nullptr) << c.What;
        TypeName("HOSTA");
        EXPECT_EQ(DialogText(), LabelText(OL_LAN_TEXT_START_FAILED)) << c.What;
        // Six seconds is past the five that a good start waits, so this shows that a failed start
        // has no login pending.
        Later(6 * 4000);
        EXPECT_TRUE(FEngIsPackageActive(OL_LAN_NAME_PACKAGE)) << c.What;
        // OK sends back.
        Send(NamePage(), FE_PAD_BACK);
        Frames(2);
        EXPECT_TRUE(FEngIsPackageActive(OL_LAN_SELECT_PACKAGE)) << c.What;
        // The loop opens the list anew for the next case, so this case's pages are taken down
        // first.
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

TEST_F(LanScreensTest, BackOnTheListClosesTheNetworkStateAndReturnsToTheMainMenu)
{
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(OnlineMenuState(), OL_STATE_READY);
    Send(list, FE_PAD_BACK);
    Frames(2);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_NETWORK_CLOSED);
    EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
    EXPECT_FALSE(FEngIsPackageActive(OL_LAN_SELECT_PACKAGE));
    // The check is on the call's result, not on the value written to open.
    int32_t open = 0;
    EXPECT_EQ(NetControl(NET_TAG('o', 'p', 'e', 'n'), &open, sizeof(open)), 0) << "the list closed the network";
}

TEST_F(LanScreensTest, TheLoginPagesLanRowLeadsToTheListInTheLanMode)
{
    OnlineLoginScreenManager::Create(nullptr);
    ASSERT_TRUE(FEngPushPackage(OL_LOGIN_PACKAGE, nullptr, 1, nullptr));
    Frames(2);
    auto *login = dynamic_cast<UIZJLogin *>(FEngFindMenuScreen(OL_LOGIN_PACKAGE));
    ASSERT_NE(login, nullptr);
    // Rows are counted from 1, so the row at RowCount() is the last, which is the LAN row. A row
    // added below it would make this test press the wrong one.
    login->Current = login->GetRow(login->RowCount());
    Send(login, FE_BUTTON_PRESSED);
    Frames(2);
    EXPECT_EQ(TheFEDatabase.GameMode, OL_GAME_MODE_LAN);
    EXPECT_TRUE(FEngIsPackageActive(OL_LAN_SELECT_PACKAGE));
    EXPECT_EQ(DialogText().find(LabelText(OL_TEXT_LOGGING_IN)), std::string::npos) << "no internet login starts";
}

// Host pressed while the search dialog hides the help bar: the name page comes up under the
// closing dialog, and the bar shows the name page's buttons once the dialog is gone (the pages
// send their buttons once, when they come up).
TEST_F(LanScreensTest, TheNamePageThatCameUpUnderTheSearchDialogHasItsButtonsOnTheHelpBar)
{
    ChunkWriter w;
    AddDemoFrontEndLibrary(w);
    AddDemoFrontEndPackage(w, "UI_PC_Help_Bar.fng");
    // Adds to the packages SetUp registered; the bar is needed in this test alone.
    Files.Register(w);
    RegisterWidgetScreens();
    // The bar has to be up before the list opens, as it must be there both to receive the pages'
    // buttons and to be hidden by the search dialog.
    ASSERT_TRUE(FEngPushPackage("UI_PC_Help_Bar.fng", nullptr, 1, nullptr));
    Frames(1);
    PCNavigationBar *bar = GetNavigationBar();
    ASSERT_NE(bar, nullptr);
    LANServerSelect *list = OpenList();
    ASSERT_NE(list, nullptr);
    // The scripted list is empty here, so the search goes on and its dialog is still open when
    // host is pressed.
    ASSERT_NE(list->SearchDialog, 0);
    ASSERT_FALSE(bar->Visible) << "the search dialog hides the bar";
    Send(list, FE_MESSAGE_PAD_BUTTON1);
    Frames(3);
    LANEnterName *page = NamePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "the search dialog is gone";
    EXPECT_TRUE(bar->Visible);
    EXPECT_STREQ(bar->AskingPackage, OL_LAN_NAME_PACKAGE);
    EXPECT_EQ(bar->Mask, page->Data.HelpBarMask);
    // An icon shows when the page's mask has the slot's bit and the slot itself is marked shown.
    // Comparing both ways also catches a button left over from the list, such as host.
    for (const PCNavigationBarButton &slot : bar->Slots)
        EXPECT_EQ(FEngIsObjectVisible(slot.Icon), (page->Data.HelpBarMask & slot.Bit) != 0 && slot.Shown);
}
} // namespace
