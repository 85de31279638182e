// The lobby's loss of the connection: told to every screen, recorded, shown at once (the
// connection-lost screens) or, while the deferred dialog slot is armed during an online race, only
// when the slot runs; once per menu state.
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineDisconnectScreens.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "fe/shell/LoadingScreen.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "race/online/OnlineRaceManager.h"

namespace
{
using namespace onlinetest;

class LobbyDisconnectHandlerTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        gOnlineDisconnectRecord = OnlineDisconnectRecord();
        gOnlineDisconnectPending = 0;
        TheOnlineRaceManager.Online = false;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        gFEDialogLock = 0;
        gOnlineDisconnectPending = 0;
        TheOnlineRaceManager.Online = false;
        OnlineScreens::TearDown();
    }

    // A "disc" event with its reason and status text.
    static LobbyEvent Loss(uint32_t reason, const char *status)
    {
        return LobbyEvent{0, LOBBY_EVENT_CONNECTION, LobbyTag("disc"), reason, status};
    }
    static std::string Dialog()
    {
        return std::string(gFECurrentDialog.ParentPackage != nullptr ? gFECurrentDialog.ParentPackage : "-") + " " +
               ChooseDialogPackage(&gFECurrentDialog) + " " + gFECurrentDialog.Text + " " +
               std::to_string(gFECurrentDialog.Message[0]) + " " + std::to_string(gFECurrentDialog.Message[1]) +
               " " + std::to_string(gFECurrentDialog.Message[2]) + " " + std::to_string(gFECurrentDialog.BackMessage);
    }
};

// The first loss is told, recorded and shown; a second one in the same menu state changes nothing.
TEST_F(LobbyDisconnectHandlerTest, ASecondLossInOneMenuStateDoesNothing)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    const LobbyEvent first = Loss(LobbyTag("down"), "42");
    OnLobbyDisconnect(0, &first);
    EXPECT_EQ(menu->InputHeld, 1) << "the screens were told";
    EXPECT_EQ(gOnlineDisconnectRecord.Code, (int32_t)LobbyTag("down"));
    EXPECT_EQ(gOnlineDisconnectRecord.Status, 42);
    EXPECT_EQ(gOnlineDisconnectRecord.MenuState, OL_STATE_ONLINE);
    EXPECT_EQ(gOnlineDisconnectPending, 1);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
    EXPECT_TRUE(OnlineRevertFlag());
    EXPECT_EQ(gOnlineDisconnectFlag, (int32_t)LobbyTag("down")) << "the connection-lost screens have the loss";
    EXPECT_EQ(gOnlineDisconnectStatus, 42u);
    EXPECT_EQ(gFEDialogLock, 1);

    menu->InputHeld = 0;
    const LobbyEvent second = Loss(LobbyTag("kick"), "7");
    OnLobbyDisconnect(1, &second);
    EXPECT_EQ(menu->InputHeld, 0) << "nothing was told";
    EXPECT_EQ(gOnlineDisconnectRecord.Kind, 0);
    EXPECT_EQ(gOnlineDisconnectRecord.Status, 42);
    EXPECT_EQ(gOnlineDisconnectStatus, 42u);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
    // A new menu state takes losses again; the connect sequence's start clears the pending flag.
    SetOnlineMenuState(OL_STATE_CONNECT);
    OnLobbyDisconnect(1, &second);
    EXPECT_EQ(gOnlineDisconnectRecord.Kind, 1);
    EXPECT_EQ(gOnlineDisconnectRecord.Status, 7);
    EXPECT_EQ(gOnlineDisconnectRecord.MenuState, OL_STATE_CONNECT);
}

// The status text counts only as a whole decimal number.
TEST_F(LobbyDisconnectHandlerTest, TheStatusIsTheStatusTextsNumber)
{
    struct Case
    {
        const char *Text;
        int32_t Status;
    };
    const Case cases[] = {
        {nullptr, 0}, {"", 0}, {"42", 42}, {" -5", -5}, {"12abc", 0}, {"abc", 0}, {"99999999999", 0},
        {"2147483647", 2147483647},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text != nullptr ? c.Text : "(none)");
        SetOnlineMenuState(OL_STATE_ONLINE);
        gOnlineDisconnectRecord.Status = -1;
        gFEDeferredDialog.Armed = 1; // nothing to show here
        const LobbyEvent loss = Loss(LobbyTag("down"), c.Text);
        OnLobbyDisconnect(0, &loss);
        EXPECT_EQ(gOnlineDisconnectRecord.Status, c.Status);
        gFEDeferredDialog = FEDeferredDialog();
    }
}

// During an online race with the slot armed the loss waits for the slot; the dialog it then shows
// is the one an immediate report of the latest handled loss shows.
TEST_F(LobbyDisconnectHandlerTest, DuringARaceWithTheSlotArmedNothingShowsUntilTheSlotRuns)
{
    struct Case
    {
        const char *Status;
        uint32_t Text;
        uint32_t Button;
    };
    const Case cases[] = {
        {"1066533448" /* 0x3F920248 */, 0x3F920248u, OL_ABANDON},
        {"268909647" /* 0x10073C4F */, 0x10073C4Fu, OL_PATCH_SITE},
    };
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    Frames(1);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Status);
        FEResetDialogs();
        TheOnlineRaceManager.Online = true;
        gFEDeferredDialog.Armed = 1;
        gFEDeferredDialog.Package = "UI_Main.fng";
        SetOnlineMenuState(OL_STATE_IN_ROOM);
        const LobbyEvent early = Loss(LobbyTag("kick"), "5");
        OnLobbyDisconnect(0, &early);
        // A later menu state: the later loss replaces the recorded one.
        SetOnlineMenuState(OL_STATE_READY_AGAIN);
        const LobbyEvent late = Loss(LobbyTag("down"), c.Status);
        OnLobbyDisconnect(0, &late);
        Frames(2);
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << Dialog();
        EXPECT_EQ(FEngFindPackage(OL_DISCONNECT_BG_PACKAGE), nullptr);
        EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
        ASSERT_TRUE(gFEDeferredDialog.Run());
        EXPECT_EQ(gFEDeferredDialog.Armed, 0);
        ASSERT_NE(gFECurrentDialog.Handle, 0);
        EXPECT_TRUE(Showing(c.Text)) << Dialog();
        EXPECT_TRUE(gFECurrentDialog.Message[0] == c.Button || gFECurrentDialog.Message[2] == c.Button) << Dialog();
        const std::string deferred = Dialog();
        // The same loss reported at once.
        DismissDialog(gFECurrentDialog.Handle);
        ReportOnlineDisconnect("UI_Main.fng", 0, (int)LobbyTag("down"), (uint32_t)std::stoul(c.Status));
        EXPECT_EQ(Dialog(), deferred);
        DismissDialog(gFECurrentDialog.Handle);
        Frames(1);
    }
}

// Outside a race the slot is not armed: the loss shows at once over the top package.
TEST_F(LobbyDisconnectHandlerTest, OutsideARaceTheLossShowsAtOnce)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    Frames(1);
    const LobbyEvent loss = Loss(LobbyTag("down"), nullptr);
    OnLobbyDisconnect(0, &loss);
    EXPECT_TRUE(FramesUntil([] { return FEngFindMenuScreen(OL_DISCONNECT_PACKAGE) != nullptr; }));
    EXPECT_EQ(gOnlineDisconnectStatus, 0u);
}

// The loading screen holds the slot while it is up: a loss during an online race's load shows
// nothing over the load, and once the loading screen goes its dialog shows over the package left on
// top, as the same loss reported there at once would.
TEST_F(LobbyDisconnectHandlerTest, ALossWhileLoadingShowsOverTheNextPackageOnceTheLoadingScreenGoes)
{
    ChunkWriter w;
    AddDemoFrontEndPackage(w, LOADING_SCREEN_PACKAGE);
    AddDemoFrontEndPackage(w, LOADING_TIPS_PACKAGE);
    Files.Register(w);
    TheOnlineRaceManager.Online = true;
    SetOnlineMenuState(OL_STATE_IN_ROOM);
    ASSERT_TRUE(FEngPushPackage("UI_Main.fng", nullptr, 1, nullptr));
    ASSERT_TRUE(PushLoadingScreen());
    Frames(1);
    EXPECT_NE(gFEDeferredDialog.Armed, 0) << "armed while loading";
    const LobbyEvent loss = Loss(LobbyTag("down"), "1066533448" /* 0x3F920248 */);
    OnLobbyDisconnect(0, &loss);
    Frames(2);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << "nothing over the load: " << Dialog();

    PopLoadingScreen();
    EXPECT_EQ(gFEDeferredDialog.Armed, 0) << "disarmed once the loading screen has gone";
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    const std::string deferred = Dialog();
    EXPECT_STREQ(gFECurrentDialog.ParentPackage, "UI_Main.fng") << deferred;
    DismissDialog(gFECurrentDialog.Handle);
    Frames(1);
    ReportOnlineDisconnect("UI_Main.fng", 0, (int)LobbyTag("down"), 0x3F920248u);
    EXPECT_EQ(Dialog(), deferred) << "the dialog an immediate report shows";
    DismissDialog(gFECurrentDialog.Handle);
    Frames(1);

    // A load without a loss leaves nothing behind.
    ASSERT_TRUE(PushLoadingScreen());
    Frames(1);
    PopLoadingScreen();
    EXPECT_EQ(gFEDeferredDialog.Armed, 0);
    EXPECT_EQ(gFECurrentDialog.Handle, 0) << Dialog();
}

// A status object that is still polled after a handled loss (the state is 3 and the revert flag
// set, the previous state the one the loss happened in) reports the shown failure once and stays
// ready to connect: it neither waits for a reply that is gone nor counts a connection that is
// gone, and a retry, or the restart the way back to the online menu sends, connects again.
TEST_F(LobbyDisconnectHandlerTest, AStatusObjectPolledAfterALossStaysReadyAndConnectsAgain)
{
    struct Case
    {
        int LostIn;
        bool PollFirst; // polled before the retry, else restarted at once
    };
    const Case cases[] = {
        {OL_STATE_CONNECTING, true}, {OL_STATE_LOGGING_IN, true}, {OL_STATE_AUX_INFO_SENT, true},
        {OL_STATE_ONLINE, true},     {OL_STATE_CONNECTING, false}, {OL_STATE_ONLINE, false},
    };
    MenuScreen *host = Host();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.LostIn) + (c.PollFirst ? " polled" : " restarted"));
        SetOnlineMenuState(c.LostIn);
        OnlineStatusDialog status;
        status.Begin(host, 0);
        const LobbyEvent loss = Loss(LobbyTag("time"), nullptr);
        OnLobbyDisconnect(0, &loss);
        ASSERT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
        ASSERT_TRUE(OnlineRevertFlag());
        uint8_t answered = 0;
        if (c.PollFirst)
        {
            EXPECT_EQ(status.Poll(OL_STATE_CONNECTED), -2) << "the loss was shown already";
            EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
            EXPECT_FALSE(OnlineRevertFlag());
            EXPECT_EQ(status.Poll(OL_STATE_CONNECTED), 0) << "failed: no step until a retry";
            EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
            status.HandleMessage(OL_RETRY, nullptr, &answered, 0, OL_STATE_CONNECTED);
        }
        else
            status.HandleMessage(OL_RESTART, nullptr, &answered, 0, OL_STATE_CONNECTED);
        EXPECT_EQ(OnlineMenuState(), OL_STATE_READY_AGAIN);
        EXPECT_EQ(LobbyCore::Get().InFlight(), nullptr);
        EXPECT_EQ(status.HandleMessage(FE_MESSAGE_TICK, nullptr, &answered, 0, OL_STATE_CONNECTED), 0);
        EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECT) << "the connect comes next";
    }
}

} // namespace
