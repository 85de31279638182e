// The pre-race start, headless: racers put straight into the online race manager's slots, the
// peer layer's host and client records set as the session would have them, and the race link's
// connection counts answered by the test.
#include "fe/online/OnlinePreRaceStart.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEObject.h"
#include "feng/FEStartPackage.h"
#include "feng/tests/FEngTestObjects.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerMessages.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"

#include <cstring>
#include <string>

namespace
{
using namespace onlinetest;

// The role and the number of connections that the tests answer through gOnlineNetLinks. They stand
// at namespace scope because the link functions are lambdas without captures. SetUp resets both,
// and a test may change them between two ticks to alter what the screen sees.
bool sHost = false;
int sConnections = 1;

// The race manager, the peer records and the links are globals, so SetUp gives them known values
// and TearDown clears or restores them. A test adds its racers and then either pushes the screen
// and ticks it by hand, or asks the label function directly without a screen.
class OnlinePreRaceStartTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        // The base language with the two link-loss texts added, so that Showing can tell the
        // host's message from the client's.
        LanguageDesc language = NumberedLanguage();
        for (uint32_t label : {OL_PRE_RACE_LINK_LOST_HOST, OL_PRE_RACE_LINK_LOST_CLIENT})
            language.Strings.push_back({label, LabelText(label)});
        // The old table is destroyed before the new one is built; a single reset with the new
        // pointer would construct the second fixture while the first still exists.
        Language.reset();
        Language.reset(new LanguageTableFixture(language));
        ASSERT_TRUE(Language->Loaded()) << Language->Error();
        Files.Add(DemoFrontEndPackageDesc(OL_PRE_RACE_PACKAGE));
        SavedLinks = gOnlineNetLinks;
        sHost = false;
        sConnections = 1;
        gOnlineNetLinks.IsHost = [] { return sHost; };
        // Only the role in play has connections: with sConnections 1 a host counts 1 as host and 0
        // as client, and a client the reverse. With sConnections 0 both counts are 0, which is how
        // a test loses the link.
        gOnlineNetLinks.HostConnectionCount = [] { return sHost ? sConnections : 0; };
        gOnlineNetLinks.ClientConnectionCount = [] { return sHost ? 0 : sConnections; };
        gOnlineNetLinks.DisconnectAll = nullptr;
        ThePeerHost.Reset(0);
        ThePeerClient.Reset();
        TheOnlineRaceManager.Online = true;
        TheOnlineRaceManager.State = ONLINE_STATE_WAITING;
        TheOnlineRaceManager.StartTime = 0.0f;
    }
    void TearDown() override
    {
        // The base teardown comes first: it pops the screens while the racers and the test's link
        // functions are still in place.
        OnlineScreens::TearDown();
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.LocalRacer = nullptr;
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        TheOnlineRaceManager.StartTime = 0.0f;
        ThePeerHost.Reset(0);
        ThePeerClient.Reset();
        gOnlineNetLinks = SavedLinks;
        TheRaceParameters.GameMode = 0;
        FEngSetStartPackage(nullptr);
    }

    // A racer in the given slot, counted from 0. A null result is recorded as a failure but still
    // returned, since an ASSERT cannot be used in a function that returns a value.
    static OnlineRacer *Racer(int slot, const char *name, bool local = false)
    {
        OnlineRacer *r = TheOnlineRaceManager.AddOrUpdateRacer(slot, local, name);
        EXPECT_NE(r, nullptr);
        return r;
    }
    // The screen as the online race manager pushes it, before any tick.
    static UIOnlinePostRaceResults *Push()
    {
        EXPECT_TRUE(FEngPushPackage(OL_PRE_RACE_PACKAGE, nullptr, 1, nullptr));
        // The cast gives null when the package has no screen or one of another type, so callers
        // assert on the result before ticking it.
        return dynamic_cast<UIOnlinePostRaceResults *>(FEngFindMenuScreen(OL_PRE_RACE_PACKAGE));
    }
    // Sends one tick straight to the screen, without a front end frame, so that a test can count
    // the ticks exactly.
    static void Tick(UIOnlinePostRaceResults *screen)
    {
        screen->HandleMessage(FE_MESSAGE_TICK, nullptr, 0, FEngFindPackage(OL_PRE_RACE_PACKAGE));
    }
    // The text of a row's object, with rows counted from 1: "Car_Data_%d" and 4 read Car_Data_4. A
    // missing object answers "(none)", which keeps it apart from an object whose text is empty.
    static std::string Text(const char *format, int row)
    {
        char name[32];
        std::snprintf(name, sizeof(name), format, row);
        FEObject *o = FEngFindObjectByName(OL_PRE_RACE_PACKAGE, name);
        return o != nullptr ? FEngTestObjects::Text(o) : "(none)";
    }
    // The label a row shows in its time column, where this screen puts the racer's loading state;
    // 1 when the object does not exist.
    static uint32_t State(int row)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Time_Data_%d", row);
        FEObject *o = FEngFindObjectByName(OL_PRE_RACE_PACKAGE, name);
        return o != nullptr ? o->LabelHash : 1;
    }

    static bool IsStateLabel(uint32_t label)
    {
        return label == OL_PRE_RACE_LOADING || label == OL_PRE_RACE_LOADED || label == OL_PRE_RACE_READY ||
               label == OL_PRE_RACE_GONE;
    }

    OnlineNetLinks SavedLinks;
};

// Rows are filled in slot order without gaps: slots 1, 3 and 5 go to rows 1, 2 and 3, and the free
// slots 0, 2 and 4 take no row.
TEST_F(OnlinePreRaceStartTest, RacersInSlotsOneThreeAndFiveFillTheFirstThreeRowsAndLeaveTheRestEmpty)
{
    sHost = true;
    ThePeerHost.RacerNumber = 1;
    TheOnlineRaceManager.LocalRacer = Racer(1, "Alpha", true);
    Racer(3, "Bravo");
    Racer(5, "Charlie");
    UIOnlinePostRaceResults *screen = Push();
    ASSERT_NE(screen, nullptr);
    const char *names[3] = {"Alpha", "Bravo", "Charlie"};
    for (int row = 1; row <= 3; row++)
    {
        EXPECT_EQ(Text("Player_Data_%d", row), names[row - 1]) << row;
        EXPECT_TRUE(IsStateLabel(State(row))) << row;
    }
    for (int row = 4; row <= 6; row++)
        for (const char *format : {"Player_Data_%d", "Car_Data_%d", "Time_Data_%d"})
        {
            // A missing object would read "(none)", so this also checks that the empty rows have
            // their objects.
            EXPECT_EQ(Text(format, row), "") << format << " " << row;
            EXPECT_FALSE(IsStateLabel(State(row))) << row;
        }
    for (int row = 1; row <= 6; row++)
        EXPECT_EQ(Text("Ranking_Data_%d", row), "") << row;
}

// On the host a racer's label follows its client entry: state 4 or no entry is loading, 5 loaded,
// 6 ready. A client knows only the last host state and the start time. A racer state of 4, 5 or 6
// shows as gone, even where the entry says 6 or the start time is set.
TEST_F(OnlinePreRaceStartTest, EachRacerShowsHowFarItGotAsTheHostOrAClientSeesIt)
{
    // Slot 0 the host's racer, slot 1 this client's own (on a client), slot 2 another racer.
    const struct
    {
        bool Host;
        int RacerState;        // of the racer in slot 2
        int ClientState;       // the host's client entry of slot 2 (-1: none)
        int HostState;         // the host's state as a client last heard it
        float StartTime;
        // The labels expected for slots 0 and 2. Slot 1 needs no column, as it is ready in each
        // case.
        uint32_t Slot0, Slot2;
    } cases[] = {
        {true, 1, -1, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_LOADING},
        {true, 1, 4, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_LOADING},
        {true, 1, 5, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_LOADED},
        {true, 1, 6, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_READY},
        {true, 4, 6, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_GONE},
        {true, 6, 6, 0, 0.0f, OL_PRE_RACE_READY, OL_PRE_RACE_GONE},
        {false, 1, -1, 2, 0.0f, OL_PRE_RACE_LOADING, OL_PRE_RACE_LOADED},
        {false, 1, -1, 3, 0.0f, OL_PRE_RACE_LOADED, OL_PRE_RACE_LOADED},
        {false, 1, -1, 4, 12.5f, OL_PRE_RACE_READY, OL_PRE_RACE_READY},
        {false, 5, -1, 6, 12.5f, OL_PRE_RACE_READY, OL_PRE_RACE_GONE},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.Host ? "host" : "client") << " racer state " << c.RacerState
                                        << " client state " << c.ClientState << " host state " << c.HostState);
        sHost = c.Host;
        // Both records are cleared so that client entries or a host state from the case before
        // cannot decide this one.
        ThePeerHost.Reset(0);
        ThePeerClient.Reset();
        OnlineRacer *host = Racer(0, "Host", c.Host);
        OnlineRacer *own = Racer(1, "Own", !c.Host);
        OnlineRacer *other = Racer(2, "Other");
        TheOnlineRaceManager.LocalRacer = c.Host ? host : own;
        other->State = c.RacerState;
        TheOnlineRaceManager.StartTime = c.StartTime;
        if (c.Host)
        {
            ThePeerHost.RacerNumber = 0;
            HostClientEntry *ownEntry = PeerAddClientEntry(1);
            ASSERT_NE(ownEntry, nullptr);
            ownEntry->RacerNumber = 1;
            // Client state 6 makes slot 1 ready in the host's eyes too, matching what a client
            // shows for its own racer.
            ownEntry->ClientState = 6;
            if (c.ClientState >= 0)
            {
                HostClientEntry *entry = PeerAddClientEntry(2);
                ASSERT_NE(entry, nullptr);
                entry->RacerNumber = 2;
                entry->ClientState = c.ClientState;
            }
        }
        else
        {
            ThePeerClient.HostRacerNumber = 0;
            ThePeerClient.RacerNumber = 1;
            ThePeerClient.LastHostState = c.HostState;
        }
        EXPECT_EQ(UIOnlinePostRaceResults::RacerStateLabel(*host), c.Slot0);
        EXPECT_EQ(UIOnlinePostRaceResults::RacerStateLabel(*own), OL_PRE_RACE_READY);
        EXPECT_EQ(UIOnlinePostRaceResults::RacerStateLabel(*other), c.Slot2);
        // The racers go before the next case adds its own, and LocalRacer is cleared so that it
        // does not point at one of them. Online is then set as SetUp had it.
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.LocalRacer = nullptr;
        TheOnlineRaceManager.Online = true;
    }
}

// The host in slot 2 takes row 1 and the own racer in slot 4 takes row 2. The labels are read
// right after the push, so they must be there before the first tick.
TEST_F(OnlinePreRaceStartTest, AClientSeesItsOwnRowReadyAtOnce)
{
    ThePeerClient.HostRacerNumber = 2;
    ThePeerClient.RacerNumber = 4;
    ThePeerClient.LastHostState = 2; // the host still loading
    Racer(2, "Host");
    TheOnlineRaceManager.LocalRacer = Racer(4, "Own", true);
    UIOnlinePostRaceResults *screen = Push();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Text("Player_Data_%d", 2), "Own");
    EXPECT_EQ(State(2), OL_PRE_RACE_READY);
    EXPECT_EQ(State(1), OL_PRE_RACE_LOADING);
}

// The loss must last before it is reported: ticks 3, 4 and 5 see the lost link without a dialog,
// and tick 6, the fourth with the link down, opens it.
TEST_F(OnlinePreRaceStartTest, ALinkLossSeenOnTheThirdTickShowsTheDialogOnTheSixth)
{
    for (bool host : {false, true})
    {
        SCOPED_TRACE(host ? "host" : "client");
        sHost = host;
        sConnections = 1;
        TheOnlineRaceManager.LocalRacer = Racer(0, "Own", true);
        Racer(1, "Other");
        UIOnlinePostRaceResults *screen = Push();
        ASSERT_NE(screen, nullptr);
        for (int tick = 1; tick <= 6; tick++)
        {
            if (tick == 3)
            {
                // The link goes, and with it the peer layer's host role.
                sConnections = 0;
                sHost = false;
            }
            EXPECT_TRUE(TheOnlineRaceManager.IsLinkLost() == (tick >= 3)) << tick;
            Tick(screen);
            EXPECT_EQ(screen->FailureDialog != 0, tick >= 6) << tick;
        }
        // IsHost answers false by now in both rounds, so the host's text can appear only if the
        // screen goes by the role from before the loss.
        EXPECT_TRUE(Showing(host ? OL_PRE_RACE_LINK_LOST_HOST : OL_PRE_RACE_LINK_LOST_CLIENT)) << DialogText();
        // One dialog only.
        const uint32_t dialog = screen->FailureDialog;
        Tick(screen);
        EXPECT_EQ(screen->FailureDialog, dialog);
        // The second round needs a clean start: the screen is popped and a frame run, the dialog
        // is reset so that its text cannot be mistaken for the next one, and the manager is
        // waiting online again.
        FEngPopPackage(OL_PRE_RACE_PACKAGE);
        Frames(1);
        FEResetDialogs();
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.Online = true;
        TheOnlineRaceManager.State = ONLINE_STATE_WAITING;
    }
}

TEST_F(OnlinePreRaceStartTest, TheScreenGoesWhenTheRaceRuns)
{
    TheOnlineRaceManager.LocalRacer = Racer(0, "Own", true);
    UIOnlinePostRaceResults *screen = Push();
    ASSERT_NE(screen, nullptr);
    // A tick while the manager still waits leaves the screen up, so the closing below is due to
    // the racing state.
    Tick(screen);
    EXPECT_TRUE(FEngIsPackageActive(OL_PRE_RACE_PACKAGE));
    TheOnlineRaceManager.State = ONLINE_STATE_RACING;
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_PRE_RACE_PACKAGE));
}

TEST_F(OnlinePreRaceStartTest, LeavingTheFailedRaceReturnsToTheLobbyInFreeRoamAndCountsTheRace)
{
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    TheRaceParameters.GameMode = 1;
    // Read before the screen is pushed, so that the comparison at the end covers the whole course
    // of the failed race.
    const int races = TheFEDatabase.Profiles[0].GetRaceCount();
    TheOnlineRaceManager.LocalRacer = Racer(0, "Own", true);
    // The link is down from the start, so OL_PRE_RACE_SETTLE_TICKS ticks are enough to bring the
    // dialog up.
    sConnections = 0;
    UIOnlinePostRaceResults *screen = Push();
    ASSERT_NE(screen, nullptr);
    for (int tick = 0; tick < OL_PRE_RACE_SETTLE_TICKS; tick++)
        Tick(screen);
    ASSERT_NE(screen->FailureDialog, 0u);
    // The message of the dialog's OK button, sent to the package as if the player had pressed it;
    // the frames after it let the screen leave.
    FEngSendMessageToPackage(FE_DIALOG_OK, OL_PRE_RACE_PACKAGE);
    Frames(2);
    EXPECT_FALSE(FEngIsPackageActive(OL_PRE_RACE_PACKAGE));
    EXPECT_STREQ(FEngGetStartPackage(), "PC_OL_Lobby.fng");
    EXPECT_EQ(TheRaceParameters.GameMode, 0);
    EXPECT_EQ(TheFEDatabase.Profiles[0].GetRaceCount(), races + 1);
}

} // namespace
