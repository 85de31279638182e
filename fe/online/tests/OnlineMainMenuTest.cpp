// The online main menu on the demo's package: where its three icons lead and when (the lobby at
// once, the others after the menu's exit animation), the game mode the car icon leaves, the
// leave question (also while a medium dialog hides the menu from the pad), how the connection's
// status object starts with the menu, and the pause of its input while a lost connection is shown.
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineLobbyRoom.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/RankingsScreens.h"
#include "fe/online/tests/OnlineScreensFixture.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/widgets/IconOption.h"
#include "feng/widgets/PCNavigationBar.h"
#include "feng/FrontEndState.h"
#include "race/online/OnlineRaceManager.h"

namespace
{
using namespace onlinetest;

// The screens the icons lead to, as plain screens that only say they are up.
class TargetScreen : public MenuScreen
{
  public:
    explicit TargetScreen(const FEScreenCreateData *data) : MenuScreen(data) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, FEPackage *) override {}
};
MenuScreen *CreateTarget(const FEScreenCreateData *data)
{
    return new TargetScreen(data);
}

class OnlineMainMenuTest : public OnlineScreens
{
  protected:
    void SetUp() override
    {
        OnlineScreens::SetUp();
        ChunkWriter w;
        for (const char *name : {OL_CAR_SELECT_MENU_PACKAGE, OL_OPTIONS_PACKAGE, OL_RANKINGS_PACKAGE})
            AddDemoFrontEndPackage(w, name);
        Files.Register(w);
        gOnlineDisconnectPending = 0;
        TheFEDatabase.LanHost = 0;
        gFELobbyIconFlag = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
        gOnlineDisconnectPending = 0;
        TheFEDatabase.LanHost = 0;
        gFEDialogLock = 0;
        OnlineScreens::TearDown();
    }

    static void WithTargets()
    {
        // The lobby icon leads to the lobby room itself.
        static const FEScreenRow kTargets[] = {
            {OL_CAR_SELECT_MENU_PACKAGE, CreateTarget, 0},
            {OL_OPTIONS_PACKAGE, CreateTarget, 0},
        };
        ASSERT_TRUE(FERegisterScreenRows(kTargets, 2));
    }

    static UIOnlineMainMenu *Menu() { return dynamic_cast<UIOnlineMainMenu *>(FEngFindMenuScreen(OL_MAIN_PACKAGE)); }
    static void Send(UIOnlineMainMenu *menu, uint32_t message)
    {
        menu->NotificationMessage(message, nullptr, 1, FEngFindPackage(OL_MAIN_PACKAGE));
    }
    static bool ExitRunning()
    {
        return FEngIsScriptRunningHash(OL_MAIN_PACKAGE, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD);
    }
};

TEST_F(OnlineMainMenuTest, ItShowsFourIconsUnderItsHeaderAndStartsTheOnlineRaceManager)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    TheOnlineRaceManager.State = ONLINE_STATE_OFF;
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    const uint32_t icons[4] = {OL_MAIN_ICON_LOBBY, OL_MAIN_ICON_CAR, OL_MAIN_ICON_OPTIONS, OL_MAIN_ICON_RANKINGS};
    const uint32_t labels[4] = {OL_MAIN_LABEL_LOBBY, OL_MAIN_LABEL_CAR, OL_MAIN_LABEL_OPTIONS, OL_MAIN_LABEL_RANKINGS};
    ASSERT_EQ(menu->Scroller.Count(), 4);
    for (int i = 0; i < 4; i++)
    {
        const IconOption *option = menu->Scroller.ItemAt(i + 1);
        EXPECT_EQ(option->IconHash, icons[i]);
        EXPECT_EQ(option->LabelHash, labels[i]);
        EXPECT_EQ(option->ActAtOnce, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(FEngGetTextureHash(option->Icon), icons[i]);
    }
    EXPECT_EQ(menu->TitleHeader->LabelHash, OL_MAIN_LABEL_LOBBY);
    EXPECT_EQ(FEngFindStringByName(OL_MAIN_PACKAGE, "Header_text")->LabelHash, OL_MAIN_HEADER);
    EXPECT_EQ(TheOnlineRaceManager.State, ONLINE_STATE_ACTIVATED);
    EXPECT_EQ(gFELobbyIconFlag, 1);
    EXPECT_EQ(FEScreenFindRecord(FEHashUpper(OL_MAIN_PACKAGE))->HelpBarMask, 0x4405u);
}

TEST_F(OnlineMainMenuTest, InLanPlayTheHeaderSaysSoAndTheOnlineIconsStayOff)
{
    TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
    SetOnlineMenuState(OL_STATE_ONLINE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FEngFindStringByName(OL_MAIN_PACKAGE, "Header_text")->LabelHash, OL_MAIN_HEADER_LAN);
    EXPECT_EQ(gFELobbyIconFlag, 0);
}

// The lobby icon acts on the press itself; the car, options and rankings icons wait for the exit
// animation.
TEST_F(OnlineMainMenuTest, TheLobbyIconSwitchesAtOnceTheOtherThreeAfterTheExitScript)
{
    WithTargets();
    struct Case
    {
        int Icon;
        const char *Target;
        bool AtOnce;
    };
    const Case cases[] = {
        {1, OL_LOBBY_PACKAGE, true},
        {2, OL_CAR_SELECT_MENU_PACKAGE, false},
        {3, OL_OPTIONS_PACKAGE, false},
        {4, OL_RANKINGS_PACKAGE, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Target);
        const bool lobby = std::strcmp(c.Target, OL_LOBBY_PACKAGE) == 0;
        if (lobby)
            ASSERT_TRUE(StartLobbyWorld());
        SetOnlineMenuState(OL_STATE_ONLINE);
        UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->Scroller.SetCurrent(menu->Scroller.ItemAt(c.Icon)));
        Send(menu, FE_MESSAGE_BUTTON_PRESSED);
        EXPECT_EQ(ExitRunning(), !c.AtOnce);
        Frames(1);
        EXPECT_EQ(FEngIsPackageActive(c.Target), c.AtOnce);
        EXPECT_EQ(FEngIsPackageActive(OL_MAIN_PACKAGE), !c.AtOnce);
        EXPECT_TRUE(FramesUntil([&] { return FEngIsPackageActive(c.Target); }));
        EXPECT_FALSE(FEngIsPackageActive(OL_MAIN_PACKAGE));
        if (lobby)
        {
            EXPECT_NE(dynamic_cast<UIOLLobbyRoom *>(FEngFindMenuScreen(OL_LOBBY_PACKAGE)), nullptr);
            EXPECT_TRUE(AnswerLobbySearch()) << "the lobby room asks for its first page";
        }
        if (std::strcmp(c.Target, OL_RANKINGS_PACKAGE) == 0)
            EXPECT_NE(dynamic_cast<UIOnlineRankingsMenu *>(FEngFindMenuScreen(OL_RANKINGS_PACKAGE)), nullptr);
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << DialogText();
        FEngPopPackageWithJoy(c.Target);
        Frames(1);
        if (lobby)
            EndLobbyWorld();
    }
    EXPECT_STREQ(gFEOptionsEntry.ReturnPackage, OL_MAIN_PACKAGE);
}

// A screen of a later part that is not there yet: the menu says so and stays.
TEST_F(OnlineMainMenuTest, AnIconWhoseScreenIsMissingSaysItIsNotAvailable)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    // The lobby icon's screen is there: it opens the lobby room at once.
    Send(menu, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_FALSE(Showing(FENotAvailableLabel())) << DialogText();
    Frames(2);
    EXPECT_NE(dynamic_cast<UIOLLobbyRoom *>(FEngFindMenuScreen(OL_LOBBY_PACKAGE)), nullptr);
    FEngSwitchPackage(OL_LOBBY_PACKAGE, OL_MAIN_PACKAGE, nullptr);
    Frames(2);
    FEResetDialogs();
    menu = Menu();
    ASSERT_NE(menu, nullptr);
    // The car icon (its package is there, its screen not) refuses after the exit animation; OK
    // brings the menu back, whose strip takes the pad again.
    DismissDialog(gFECurrentDialog.Handle);
    Frames(2);
    FEResetDialogs();
    ASSERT_TRUE(menu->Scroller.SetCurrent(menu->Scroller.ItemAt(2)));
    Send(menu, FE_MESSAGE_BUTTON_PRESSED);
    EXPECT_FALSE(Showing(FENotAvailableLabel()));
    EXPECT_TRUE(FramesUntil([] { return gFECurrentDialog.Handle != 0; }));
    EXPECT_TRUE(Showing(FENotAvailableLabel())) << DialogText();
    Send(menu, FE_DIALOG_OK_MESSAGE);
    DismissDialog(gFECurrentDialog.Handle);
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive(OL_MAIN_PACKAGE));
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 3);
}

TEST_F(OnlineMainMenuTest, TheCarIconKeepsTheLanModeAndSetsTheOnlineModeOtherwise)
{
    WithTargets();
    const int32_t cases[][2] = {{OL_GAME_MODE_LAN, OL_GAME_MODE_LAN}, {16, GAME_MODE_ONLINE}, {GAME_MODE_ONLINE, GAME_MODE_ONLINE}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c[0]);
        TheFEDatabase.GameMode = c[0];
        SetOnlineMenuState(OL_STATE_ONLINE);
        UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->Scroller.SetCurrent(menu->Scroller.ItemAt(2)));
        Send(menu, FE_MESSAGE_BUTTON_PRESSED);
        ASSERT_TRUE(FramesUntil([] { return FEngIsPackageActive(OL_CAR_SELECT_MENU_PACKAGE); }));
        EXPECT_EQ(TheFEDatabase.GameMode, c[1]);
        FEngPopPackageWithJoy(OL_CAR_SELECT_MENU_PACKAGE);
        Frames(1);
    }
}

// Back asks first; its text tells the LAN host, the LAN client and online play apart. The help
// bar's online icons go off for the question (in LAN play they were never on).
TEST_F(OnlineMainMenuTest, BackAsksBeforeLeavingWithTheTextOfThePlay)
{
    struct Case
    {
        int32_t Mode;
        uint8_t Host;
        uint32_t Text;
    };
    const Case cases[] = {
        {GAME_MODE_ONLINE, 0, OL_MAIN_LEAVE_ONLINE},
        {GAME_MODE_ONLINE, 1, OL_MAIN_LEAVE_ONLINE},
        {OL_GAME_MODE_LAN, 1, OL_MAIN_LEAVE_LAN_HOST},
        {OL_GAME_MODE_LAN, 0, OL_MAIN_LEAVE_LAN_CLIENT},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Text);
        TheFEDatabase.GameMode = c.Mode;
        TheFEDatabase.LanHost = c.Host;
        SetOnlineMenuState(OL_STATE_ONLINE);
        FEResetDialogs();
        UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
        ASSERT_NE(menu, nullptr);
        Send(menu, FE_MESSAGE_PAD_BACK);
        EXPECT_TRUE(Showing(c.Text)) << DialogText();
        EXPECT_STREQ(gFECurrentDialog.DialogPackage, OL_MEDIUM_DIALOG_PACKAGE);
        EXPECT_EQ(gFECurrentDialog.Message[0], OL_MAIN_LEAVE);
        EXPECT_EQ(gFECurrentDialog.Message[1], OL_MAIN_STAY);
        EXPECT_EQ(gFECurrentDialog.BackMessage, OL_MAIN_STAY);
        EXPECT_EQ(gFECurrentDialog.DismissedByOtherDialogMsg, OL_MAIN_STAY);
        EXPECT_EQ(gFELobbyIconFlag, 0);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// A medium dialog over the menu keeps the pad from the icon strip, but back still asks; NO gives
// the strip its input back and a second back asks again.
TEST_F(OnlineMainMenuTest, BackUnderAMediumDialogStillOpensTheLeaveQuestion)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    const auto answerNo = [&] {
        Send(menu, OL_MAIN_STAY);
        DismissDialog(gFECurrentDialog.Handle);
        Frames(2);
        ASSERT_FALSE(FEngIsPackageActive(OL_MEDIUM_DIALOG_PACKAGE));
    };
    ShowDialogOneButtonLang(OL_MAIN_PACKAGE, OL_MEDIUM_DIALOG_PACKAGE, FE_LABEL_OK, FE_DIALOG_OK_MESSAGE, 0,
                            OL_TEXT_WAIT);
    Frames(2);
    ASSERT_TRUE(FEngIsPackageActive(OL_MEDIUM_DIALOG_PACKAGE));
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 1) << "the strip does not see the pad";
    Send(menu, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(menu->InputStopped, 0) << "the strip did not see back either";
    EXPECT_TRUE(Showing(OL_MAIN_LEAVE_ONLINE)) << DialogText();
    answerNo();
    EXPECT_EQ(gFELobbyIconFlag, 1);
    // Without the dialog the strip sees back too: it stops its input until NO.
    Send(menu, FE_MESSAGE_PAD_BACK);
    EXPECT_EQ(menu->InputStopped, 1);
    EXPECT_TRUE(Showing(OL_MAIN_LEAVE_ONLINE)) << DialogText();
    answerNo();
    EXPECT_EQ(menu->InputStopped, 0);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 2);
    FEResetDialogs();
    Send(menu, FE_MESSAGE_PAD_BACK);
    EXPECT_TRUE(Showing(OL_MAIN_LEAVE_ONLINE)) << DialogText();
}

// YES ends online play for the main menu; the menu's status object is not ticked any more.
TEST_F(OnlineMainMenuTest, YesLeavesForTheMainMenuAndStopsPolling)
{
    SetOnlineMenuState(OL_STATE_CONNECT);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Showing(OL_TEXT_WAIT)) << "below 12 the wait shows at once: " << DialogText();
    Send(menu, OL_MAIN_LEAVE);
    EXPECT_EQ(menu->Leaving, 1);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_NETWORK_CLOSED);
    SetOnlineMenuState(OL_STATE_UPLOADS_DONE);
    Send(menu, FE_MESSAGE_TICK);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_UPLOADS_DONE) << "a tick after leaving polls nothing";
    Frames(2);
    EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
    EXPECT_FALSE(FEngIsPackageActive(OL_MAIN_PACKAGE));
}

// The status object starts with the menu: the wait shows below state 12, not from 12 on, and not
// at all while a lost connection is pending; in LAN play an acknowledged login failure leaves.
TEST_F(OnlineMainMenuTest, TheStatusObjectStartsWithTheMenuUnlessALossIsPending)
{
    struct Case
    {
        int State;
        uint8_t Pending;
        bool Active, Wait;
    };
    const Case cases[] = {
        // States that wait for a reply, so that the menu's first ticks take no step.
        {OL_STATE_CONNECTING, 0, true, true},
        {OL_STATE_SELECTING_PERSONA, 0, true, true},
        {OL_STATE_RANK_REPORT, 0, true, false},
        {OL_STATE_ONLINE, 0, true, false},
        {OL_STATE_CONNECTING, 1, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.State * 10 + c.Pending);
        SetOnlineMenuState(c.State);
        gOnlineDisconnectPending = c.Pending;
        FEResetDialogs();
        UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Status.Active, c.Active ? 1 : 0);
        EXPECT_EQ(Showing(OL_TEXT_WAIT), c.Wait) << DialogText();
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// From the uploads the menu moves the state on to online on its next tick.
TEST_F(OnlineMainMenuTest, ATickAfterTheUploadsMakesTheMenuOnline)
{
    SetOnlineMenuState(OL_STATE_UPLOADS_DONE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    Frames(1);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    EXPECT_EQ(menu->Signalled, 1);
}

TEST_F(OnlineMainMenuTest, AnAcknowledgedLoginFailureLeavesInLanPlayOnly)
{
    for (int32_t mode : {OL_GAME_MODE_LAN, (int32_t)GAME_MODE_ONLINE})
    {
        SCOPED_TRACE(mode);
        TheFEDatabase.GameMode = mode;
        SetOnlineMenuState(OL_STATE_ONLINE);
        UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
        ASSERT_NE(menu, nullptr);
        Send(menu, OL_LOGIN_FAILED);
        EXPECT_EQ(menu->Leaving, mode == OL_GAME_MODE_LAN ? 1 : 0);
        FEngPopPackageWithJoy(nullptr);
        Frames(1);
    }
}

// While the connection-lost dialog is coming the strip takes no input; dismissing it to
// reconnect gives it back.
TEST_F(OnlineMainMenuTest, TheStripPausesWhileTheLostConnectionIsShown)
{
    SetOnlineMenuState(OL_STATE_ONLINE);
    UIOnlineMainMenu *menu = Open<UIOnlineMainMenu>(OL_MAIN_PACKAGE);
    ASSERT_NE(menu, nullptr);
    FEngBroadcastMessage(FEMSG_DISCONNECT_ABOUT_TO_DISPLAY_DIALOG, 0);
    EXPECT_EQ(menu->InputHeld, 1);
    EXPECT_EQ(gFELobbyIconFlag, 0);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 1);
    FEngBroadcastMessage(FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING, 0);
    EXPECT_EQ(menu->InputHeld, 0);
    EXPECT_EQ(gFELobbyIconFlag, 1);
    Send(menu, FE_MESSAGE_PAD_RIGHT);
    EXPECT_EQ(menu->Scroller.GetCurrentIndex(), 2);
}

} // namespace
