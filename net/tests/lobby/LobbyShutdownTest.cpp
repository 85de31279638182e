#include "LobbyTestSession.h"

#include "net/Lobby.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"
#include "race/online/OnlineNetLinks.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace
{

TEST(LobbyShutdownTest, LeavingOnlinePlayDropsTheLinkThePendingPersonaAndTheCommands)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    ASSERT_GT(LobbyAccount::Get(&core).CreatePersona("NightRider", nullptr, nullptr), 0);
    EXPECT_STREQ(LobbyAccount::Get().Pending(), "NightRider");
    core.Update();
    ASSERT_NE(core.InFlight(), nullptr);

    LobbyShutdown(true);
    EXPECT_EQ(core.Client(), nullptr);
    EXPECT_FALSE(core.IsConnected());
    EXPECT_EQ(core.InFlight(), nullptr);
    EXPECT_EQ(core.QueueHead(), nullptr);
    EXPECT_STREQ(LobbyAccount::Get().Pending(), "");
    EXPECT_EQ(core.SendCommand(LobbyTag("pers"), "", nullptr, nullptr, nullptr, nullptr, false), -1);
    EndTestSession();
}

// The room leaves the lobby before the race, and the race reads the server's settings after.
TEST(LobbyShutdownTest, TheLastConfigurationRecordStaysReadableAfterLeaving)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    LobbyClient *client = core.Client();
    std::snprintf(client->Config, sizeof(client->Config), "BRKTIME=45\nRESPONSE_GRAPH=\"1,2,3\"\n");
    EXPECT_STREQ(LobbyConfigSetting("BRKTIME", "0"), "45");
    ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    LobbyShutdown(true);
    EXPECT_EQ(core.Client(), nullptr);
    EXPECT_EQ(LobbyGameRoom::Get().GameList(), nullptr) << "the game room was reset";
    EXPECT_STREQ(LobbyConfigSetting("BRKTIME", "0"), "45");
    EXPECT_STREQ(LobbyConfigSetting("RESPONSE_GRAPH", nullptr), "1,2,3");
    EXPECT_STREQ(LobbyConfigSetting("MISSING", "fallback"), "fallback");
    // Starting the lobby hands the race this reader.
    gOnlineNetLinks.GetLobbySetting = nullptr;
    ASSERT_EQ(LobbyStart(), 0);
    EXPECT_EQ(gOnlineNetLinks.GetLobbySetting, &LobbyConfigSetting);
    EXPECT_NE(LobbyGameRoom::Get().GameList(), nullptr) << "and opens the game list";
    LobbyShutdown(true);
    EndTestSession();
}

}  // namespace
