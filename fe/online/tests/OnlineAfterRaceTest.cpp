// Back from an online race: the hand-over to the race closed the lobby connection (menu state 3)
// and the race kept its statistics report; the lobby's status sequence connects and logs in
// again against the lobby server program, sends the kept report at its user-information step
// (state 12) and ends online (state 17); also when the server stopped during the race and was
// started again after it.
#include "fe/online/tests/OnlineScreensFixture.h"
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineDisconnectScreens.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "net/lobby/LobbyRankings.h"

#include <set>

namespace
{
using namespace onlinetest;

class OnlineAfterRaceTest : public OnlineScreens
{
  protected:
    // A player of that name back from a race during which the lobby server stopped: the race kept
    // its report and the hand-over closed the lobby connection (menu state 3). The server's ports,
    // for its start again.
    static bool RaceWithTheServerStopped(MenuScreen *host, const char *player, uint16_t *redirector,
                                         uint16_t *lobby)
    {
        if (!MakePlayer(host, player))
            return false;
        TheFEDatabase.SetPlayerName(player);
        LobbyStatReportReset();
        std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "auth-of-the-race");
        std::snprintf(gLobbyStatReport.Reporter, sizeof(gLobbyStatReport.Reporter), "%s", player);
        LobbyShutdown(false);
        SetOnlineMenuState(OL_STATE_READY_AGAIN);
        *redirector = gServer->Program.RedirectorPort;
        *lobby = gServer->Program.LobbyPort;
        gServer->Program.Stop();
        LobbyCore::Get().SetRaceResult("result-of-the-race");
        return true;
    }

    // The server again on the same ports with the same data.
    static bool StartTheServerAgain(uint16_t redirector, uint16_t lobby)
    {
        return gServer->Program.Start({"--data", gServer->Folder.Path, "--redirector-port", std::to_string(redirector),
                                       "--lobby-port", std::to_string(lobby), "--web-port", "0"}) &&
               gServer->Program.RedirectorPort == redirector;
    }

    // Polls the status object to its end at the online state; whether the kept report went out as
    // the sequence left its user-information step (12).
    static bool PollOnline(OnlineStatusDialog &status, int seconds, int *result)
    {
        bool reportOut = false;
        const bool ended = FramesUntil([&] {
            const int before = OnlineMenuState();
            *result = status.Poll(OL_STATE_ONLINE);
            if (before == OL_STATE_USER_INFO && OnlineMenuState() == OL_STATE_RANK_REPORT)
                reportOut = LobbyCore::Get().IsPending(0x72616E6Bu); // "rank"
            return *result != 0;
        }, seconds);
        return ended && reportOut;
    }
};

TEST_F(OnlineAfterRaceTest, BackInTheLobbyTheKeptRankReportGoesOutAtStateTwelveAndTheMenuStateEndsOnline)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    ASSERT_TRUE(MakePlayer(host, "Returner"));
    TheFEDatabase.SetPlayerName("Returner");
    // The race: "play" opened the report with the game's authority, the hand-over shut the lobby
    // down, and the race's end kept its result.
    LobbyStatReportReset();
    std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "auth-of-the-race");
    std::snprintf(gLobbyStatReport.Reporter, sizeof(gLobbyStatReport.Reporter), "Returner");
    LobbyShutdown(false);
    ASSERT_FALSE(LobbyCore::Get().IsConnected());
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    LobbyCore::Get().SetRaceResult("result-of-the-race");
    ASSERT_STREQ(gLobbyStatReport.Result, "result-of-the-race");

    OnlineStatusDialog status;
    status.Begin(host, 0);
    std::set<int> seen;
    bool reportOut = false;
    ASSERT_TRUE(FramesUntil([&] {
        const int before = OnlineMenuState();
        const int result = status.Poll(OL_STATE_ONLINE);
        seen.insert(before);
        seen.insert(OnlineMenuState());
        if (before == OL_STATE_USER_INFO && OnlineMenuState() == OL_STATE_RANK_REPORT)
            reportOut = LobbyCore::Get().IsPending(0x72616E6Bu); // "rank"
        return result == 1 || result < 0;
    }));
    EXPECT_TRUE(seen.count(OL_STATE_USER_INFO));
    EXPECT_TRUE(reportOut) << "the report goes out when the sequence leaves state 12";
    EXPECT_EQ(gLobbyStatReport.Result[0], 0) << "the server's reply empties the report";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    status.Dismiss();
}

// Started again soon after the race (within the connect's minute): the status object's connect
// keeps trying behind its wait dialog, gets through once the server is back, logs in and sends
// the kept report.
TEST_F(OnlineAfterRaceTest, AServerBackWithinTheConnectsMinuteTakesTheKeptReportWithoutAQuestion)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    uint16_t redirector = 0, lobby = 0;
    ASSERT_TRUE(RaceWithTheServerStopped(host, "Patient", &redirector, &lobby));

    OnlineStatusDialog status;
    status.Begin(host, 1);
    int result = 0;
    EXPECT_FALSE(FramesUntil([&] { return (result = status.Poll(OL_STATE_ONLINE)) != 0; }, 3));
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECTING) << "still trying";
    EXPECT_TRUE(Showing(OL_TEXT_WAIT)) << DialogText();
    EXPECT_STREQ(gLobbyStatReport.Result, "result-of-the-race") << "the report waits for a connection";

    ASSERT_TRUE(StartTheServerAgain(redirector, lobby));
    EXPECT_TRUE(PollOnline(status, 50, &result)) << "the kept report goes out once the sequence connects";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gLobbyStatReport.Result[0], 0) << "the server's reply empties the report";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    status.Dismiss();
}

// Still gone when the connect's minute runs out: the connection is lost, the screens' status
// objects stop and the connection-lost dialog leads out of online play, the report staying kept;
// the next time the player goes online, with the server back, the login sends it.
TEST_F(OnlineAfterRaceTest, AServerGoneLongerThanTheConnectsMinuteKeepsTheReportForTheNextLogin)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    uint16_t redirector = 0, lobby = 0;
    ASSERT_TRUE(RaceWithTheServerStopped(host, "Survivor", &redirector, &lobby));

    OnlineStatusDialog status;
    status.Begin(host, 1);
    int result = 0;
    ASSERT_TRUE(FramesUntil([&] {
        if (gOnlineDisconnectPending != 0)
            return true;
        result = status.Poll(OL_STATE_ONLINE);
        return false;
    }, 75)) << OnlineMenuState();
    EXPECT_EQ(result, 0) << "no failure of its own until the loss";
    // The loss's broadcast stops the screens' status objects (this one is in no screen).
    status.HandleMessage(OL_STATUS_STOP, nullptr, nullptr, 0, OL_STATE_ONLINE);
    Frames(3);
    auto *dialog = dynamic_cast<UIOnlineDisconnect *>(FEngFindMenuScreen(OL_DISCONNECT_PACKAGE));
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(gLobbyStatReport.Result, "result-of-the-race") << "the lost connection keeps the report";
    EXPECT_STREQ(gLobbyStatReport.Auth, "auth-of-the-race");
    // Out of online play by the dialog's way out: OK alone, or CANCEL beside RETRY.
    const int leave = dialog->Actions[0] == OL_DISCONNECT_RECONNECT ? 1 : 2;
    ASSERT_EQ(dialog->Actions[leave], OL_DISCONNECT_LEAVE);
    const char *const kButtons[3] = {"Button1", "Button2", "Button3"};
    FEObject *button = FEngFindObjectByName(OL_DISCONNECT_PACKAGE, kButtons[leave]);
    ASSERT_NE(button, nullptr);
    dialog->NotificationMessage(FE_MESSAGE_BUTTON_PRESSED, button, 1, FEngFindPackage(OL_DISCONNECT_PACKAGE));
    Frames(3);
    EXPECT_TRUE(FEngIsPackageActive("UI_Main.fng"));
    EXPECT_STREQ(gLobbyStatReport.Result, "result-of-the-race") << "leaving online play keeps the report";

    // Online again with the server back: the login sends the report at state 12.
    ASSERT_TRUE(StartTheServerAgain(redirector, lobby));
    SetOnlineMenuState(OL_STATE_READY);
    OnlineStatusDialog again;
    again.Begin(Host(), 0);
    EXPECT_TRUE(PollOnline(again, 30, &result)) << "the kept report goes out at the next login";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gLobbyStatReport.Result[0], 0) << "the server's reply empties the report";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    again.Dismiss();
    status.Dismiss();
    gFEDialogLock = 0;
}

} // namespace
