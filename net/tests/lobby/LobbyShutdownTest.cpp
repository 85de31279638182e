#include "LobbyTestSession.h"

#include "net/Lobby.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyCore.h"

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

}  // namespace
