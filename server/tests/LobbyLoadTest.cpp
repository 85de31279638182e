// The load tool, run small against a server in a thread of the test: its
// counts are the crowd's own (every player logged in, every chat line
// reaching every player in the room once), and it goes nowhere but loopback.
#include "server/LobbyLoad.h"

#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyServer.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

TEST(LobbyLoad, ASmallCrowdLogsInAndEveryChatLineReachesEveryPlayer)
{
    ScratchFolder folder;
    ASSERT_TRUE(LobbyDataFolderMake(folder.Path.c_str(), 0, nullptr));
    LobbyServerOptions server = {};
    server.DataFolder = folder.Path.c_str();
    server.ListenAddress = 0x7F000001;
    server.PasswordCostLog2 = 4;
    LobbyServer *running = LobbyServerCreate(server);
    ASSERT_NE(running, nullptr);
    std::atomic<bool> stop{false};
    std::thread serving([&] { LobbyServerRun(running, &stop); });

    const std::string authority = folder.Path + "/" + kLobbyCaCertificateFile;
    LobbyLoadOptions options = {};
    options.CaFile = authority.c_str();
    options.Server = 0x7F000001;
    options.LobbyPort = LobbyServerLobbyPort(running);
    options.MessengerPort = LobbyServerMessengerPort(running);
    options.Players = 12;
    options.PlayersPerAddress = 4;
    options.LoginThreads = 4;
    options.ReadThreads = 2;
    options.Room = 8;
    options.Chatters = 3;
    options.ChatSeconds = 2;
    options.Prefix = "Small";
    LobbyLoadResults results;
    ASSERT_TRUE(LobbyLoadRun(options, &results));
    EXPECT_EQ(results.Connections, 24);
    EXPECT_EQ(results.Refused, 0);
    EXPECT_EQ(results.Dropped, 0);
    EXPECT_GT(results.LoginsPerSecond, 0.0);
    // Two lines from each chatter, each heard by the eight players in the room and no other.
    EXPECT_EQ(results.Room, 8);
    EXPECT_EQ(results.LinesSent, 6u);
    EXPECT_EQ(results.LinesExpected, 48u);
    EXPECT_EQ(results.LinesReceived, 48u);
    EXPECT_GT(results.ChatP99Ms, 0.0);
    EXPECT_LE(results.ChatMedianMs, results.ChatP99Ms);

    // Anywhere but loopback is refused before a connection is tried.
    options.Server = 0x0A000001;
    EXPECT_FALSE(LobbyLoadRun(options, &results));
    stop.store(true);
    serving.join();
    LobbyServerDestroy(running);
}

} // namespace
