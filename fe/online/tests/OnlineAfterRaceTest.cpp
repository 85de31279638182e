// Back from an online race: the hand-over to the race closed the lobby connection (menu state 3)
// and the race kept its statistics report; the lobby's status sequence connects and logs in
// again against the lobby server program, sends the kept report at its user-information step
// (state 12) and ends online (state 17), also when the server was gone for a while.
#include "fe/online/tests/OnlineScreensFixture.h"
#include "net/lobby/LobbyRankings.h"

#include <set>

namespace
{
using namespace onlinetest;

class OnlineAfterRaceTest : public OnlineScreens
{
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

// The lobby server stopped during the race and started again after it, on the same ports with the
// same data: back from the race the sequence finds no server, the connect fails with the
// RETRY/CANCEL question and the kept report stays; once the server is back, RETRY connects, logs
// in and sends the report at state 12.
TEST_F(OnlineAfterRaceTest, WithTheServerGoneTheConnectFailsKeepsTheReportAndARetryAfterItsRestartSendsIt)
{
    ASSERT_TRUE(ServerUp());
    MenuScreen *host = Host();
    ASSERT_TRUE(MakePlayer(host, "Survivor"));
    TheFEDatabase.SetPlayerName("Survivor");
    LobbyStatReportReset();
    std::snprintf(gLobbyStatReport.Auth, sizeof(gLobbyStatReport.Auth), "auth-of-the-race");
    std::snprintf(gLobbyStatReport.Reporter, sizeof(gLobbyStatReport.Reporter), "Survivor");
    LobbyShutdown(false);
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    // The server stops while the race runs; the race's end keeps its result.
    const uint16_t redirector = gServer->Program.RedirectorPort;
    const uint16_t lobby = gServer->Program.LobbyPort;
    gServer->Program.Stop();
    LobbyCore::Get().SetRaceResult("result-of-the-race");

    OnlineStatusDialog status;
    status.Begin(host, 1);
    int result = 0;
    ASSERT_TRUE(FramesUntil([&] { return (result = status.Poll(OL_STATE_ONLINE)) < 0; })) << OnlineMenuState();
    EXPECT_EQ(result, -2) << "the connect's reply reported the failure";
    EXPECT_TRUE(Showing(0x5A6F817Fu)) << DialogText();
    EXPECT_EQ(gFECurrentDialog.Message[0], OL_RETRY);
    EXPECT_EQ(gFECurrentDialog.Message[1], OL_ABANDON);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECT) << "the failed connect is put back for the retry";
    EXPECT_STREQ(gLobbyStatReport.Result, "result-of-the-race") << "the report waits for a connection";
    EXPECT_STREQ(gLobbyStatReport.Auth, "auth-of-the-race");
    // Failed: no step until the player retries.
    Frames(5);
    EXPECT_EQ(status.Poll(OL_STATE_ONLINE), 0);
    EXPECT_EQ(OnlineMenuState(), OL_STATE_CONNECT);

    // The server is back on its ports with its data; RETRY.
    ASSERT_TRUE(gServer->Program.Start({"--data", gServer->Folder.Path, "--redirector-port", std::to_string(redirector),
                                        "--lobby-port", std::to_string(lobby), "--web-port", "0"}));
    ASSERT_EQ(gServer->Program.RedirectorPort, redirector);
    status.HandleMessage(OL_RETRY, nullptr, nullptr, 0, OL_STATE_ONLINE);
    bool reportOut = false;
    ASSERT_TRUE(FramesUntil([&] {
        const int before = OnlineMenuState();
        result = status.Poll(OL_STATE_ONLINE);
        if (before == OL_STATE_USER_INFO && OnlineMenuState() == OL_STATE_RANK_REPORT)
            reportOut = LobbyCore::Get().IsPending(0x72616E6Bu); // "rank"
        return result != 0;
    })) << OnlineMenuState();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(reportOut) << "the kept report goes out once the sequence reconnects";
    EXPECT_EQ(gLobbyStatReport.Result[0], 0) << "the server's reply empties the report";
    EXPECT_EQ(OnlineMenuState(), OL_STATE_ONLINE);
    status.Dismiss();
}

} // namespace
