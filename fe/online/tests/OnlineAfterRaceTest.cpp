// Back from an online race: the hand-over to the race closed the lobby connection (menu state 3)
// and the race kept its statistics report; the lobby's status sequence connects and logs in
// again against the lobby server program, sends the kept report at its user-information step
// (state 12) and ends online (state 17).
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

} // namespace
