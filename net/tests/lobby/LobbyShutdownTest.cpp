/*
 * Checks what LobbyShutdown(true) clears and what it must keep. Each test builds up real state in
 * a test session, such as a pending persona, an invitation, ranking lists or a configuration
 * record, then shuts down and looks at the same shared objects again. These objects outlive the
 * session, so anything left in them would reach the next one. The configuration text is the
 * exception and stays readable without a client.
 */
#include "LobbyTestSession.h"

#include "net/Lobby.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyAccount.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyRankings.h"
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
    // The name stays pending until the server answers, and no answer is given here.
    ASSERT_GT(LobbyAccount::Get(&core).CreatePersona("NightRider", nullptr, nullptr), 0);
    EXPECT_STREQ(LobbyAccount::Get().Pending(), "NightRider");
    // Moves the command from the queue to in flight, so the shutdown meets a request that is
    // waiting for its reply.
    core.Update();
    ASSERT_NE(core.InFlight(), nullptr);

    LobbyShutdown(true);
    EXPECT_EQ(core.Client(), nullptr);
    EXPECT_FALSE(core.IsConnected());
    EXPECT_EQ(core.InFlight(), nullptr);
    EXPECT_EQ(core.QueueHead(), nullptr);
    EXPECT_STREQ(LobbyAccount::Get().Pending(), "");
    // Without a client a command is refused with -1 and is not kept for a later session.
    EXPECT_EQ(core.SendCommand(LobbyTag("pers"), "", nullptr, nullptr, nullptr, nullptr, false), -1);
    EndTestSession();
}

TEST(LobbyShutdownTest, LeavingOnlinePlayDropsTheInvitationsTheChatsCallbacksAndTheRankingLists)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    LobbyChat &chat = LobbyChat::Get();
    ASSERT_EQ(chat.Start(), 0);
    static int lines;
    // A static keeps its value when the test is repeated in one run, so it is set back by hand.
    lines = 0;
    chat.SetLineCallback([](void *, const char *, int, int, uint32_t) { ++lines; }, &lines);
    // In the text %3d is an encoded '=', so the message carries GAMEID=3. Its length leaves out
    // the closing zero.
    const char invitation[] = "N=Zed\nT=GAMEID%3d3\nF=EPQ\n";
    LobbyClientHandleMessage(core.Client(), LobbyTag("+msg"), 0, invitation, (int)sizeof(invitation) - 1);
    ASSERT_EQ(chat.ReceivedCount(), 1);
    // A received invitation has an idle callback that lets it expire; the shutdown has to deal
    // with the chat while this is still registered.
    ASSERT_TRUE(core.HasIdleCallback(LobbyChat::ExpireInvites, &chat));
    ASSERT_GT(LobbyRankings::Get().RequestTier(1, nullptr, nullptr), 0);
    core.Update();
    // Index 1 has channel 12 for the own place, and RANGE=0 completes that list at once. This
    // leaves a complete mark for the shutdown to clear.
    ReplyToOldest("snap", 0, "CHAN=12 START=0 RANGE=0");
    ASSERT_TRUE(LobbyRankings::Get().IsComplete(12));

    LobbyShutdown(true);
    EXPECT_EQ(chat.ReceivedCount(), 0);
    EXPECT_FALSE(LobbyRankings::Get().IsComplete(12));
    EXPECT_EQ(LobbyRankings::Get().GetCount(1, 0), 0);
    // A new session's chat is not heard by the old screen's callback.
    ASSERT_TRUE(StartTestSession());
    ASSERT_EQ(chat.Start(), 0);
    const char line[] = "N=Bob\nT=hi\nF=G\n";
    LobbyClientHandleMessage(core.Client(), LobbyTag("+msg"), 0, line, (int)sizeof(line) - 1);
    // The counter would rise if the chat still held the callback set before the shutdown.
    EXPECT_EQ(lines, 0);
    chat.Shutdown();
    EndTestSession();
}

// The room leaves the lobby before the race, and the race reads the server's settings after.
TEST(LobbyShutdownTest, TheLastConfigurationRecordStaysReadableAfterLeaving)
{
    ASSERT_TRUE(StartTestSession());
    LobbyCore &core = LobbyCore::Get();
    LobbyClient *client = core.Client();
    std::snprintf(client->Config, sizeof(client->Config), "BRKTIME=45\nRESPONSE_GRAPH=\"1,2,3\"\n");
    // Read once while connected, so the same answer after leaving shows that the text was kept.
    EXPECT_STREQ(LobbyConfigSetting("BRKTIME", "0"), "45");
    ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    LobbyShutdown(true);
    EXPECT_EQ(core.Client(), nullptr);
    EXPECT_EQ(LobbyGameRoom::Get().GameList(), nullptr) << "the game room was reset";
    EXPECT_STREQ(LobbyConfigSetting("BRKTIME", "0"), "45");
    // The quotes around the value are taken off by the reader.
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
