/*
 * Runs the lobby's command queue by hand: a test queues commands, Update() sends the one at the
 * head, and ReplyToOldest() plays the server's answer, upon which the user callback is called. One
 * command at a time waits for its reply. The core is a single shared object, so its tests open a
 * session or call Init() themselves and end with EndTestSession(). Callbacks leave their label in
 * gCalls, which shows whether they ran and whether they were given an event. The last tests cover
 * the login reply, a lost connection and the choice of the authority file.
 */
#include "LobbyTestSession.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lobby/LobbyCore.h"
#include "net/lib/SecureConnection.h"
#include "net/lobby/LobbyGameLinks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The user callbacks seen, as "<label>:null" or "<label>:event".
static std::vector<std::string> gCalls;

// The user value is the label itself, so the caller's array must live until the command completes.
// The arrays are not const because the value travels as a plain void pointer.
static int Remember(const LobbyEvent *event, void *userValue)
{
    gCalls.push_back(std::string((const char *)userValue) + (event == nullptr ? ":null" : ":event"));
    return 0;
}

TEST(LobbyCore, CommandsNeedAConnectionAndLeaveOneAtATime)
{
    LobbyCore &core = LobbyCore::Get();
    core.Disconnect();
    // After Disconnect() nothing can be queued, so this must come before the session is started.
    EXPECT_EQ(core.SendCommand(LobbyTag("user"), "PERS=a", LobbyCore::ForwardReply, &core, nullptr, nullptr, false), -1);
    ASSERT_TRUE(StartTestSession());
    gCalls.clear();
    char first[] = "first", second[] = "second";
    const int a = core.SendCommand(LobbyTag("user"), "PERS=a", LobbyCore::ForwardReply, &core, Remember, first, false);
    const int b = core.SendCommand(LobbyTag("onln"), "PERS=b", LobbyCore::ForwardReply, &core, Remember, second, false);
    ASSERT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    core.Update();
    ASSERT_NE(core.InFlight(), nullptr);
    EXPECT_EQ(core.InFlight()->Id, a);
    core.Update();
    EXPECT_EQ(core.InFlight()->Id, a);   // the second waits for the first's reply
    ReplyToOldest("user", 0, "PERS=a");
    EXPECT_EQ(core.InFlight(), nullptr);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], "first:event");
    core.Update();
    EXPECT_EQ(core.InFlight()->Id, b);
    EndTestSession();
}

// With no reply handler there is nothing to wait for, so sending completes the command. The user
// callback still runs, but has no event to look at.
TEST(LobbyCore, ACommandWithoutReplyHandlerCompletesInTheFrameItIsSentWithANullEvent)
{
    LobbyCore &core = LobbyCore::Get();
    ASSERT_TRUE(StartTestSession());
    gCalls.clear();
    char label[] = "sele";
    ASSERT_GT(core.SendCommand(LobbyTag("sele"), "MYGAME=1", nullptr, nullptr, Remember, label, false), 0);
    core.Update();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], "sele:null");
    EXPECT_EQ(core.InFlight(), nullptr);
    EndTestSession();
}

TEST(LobbyCore, TheFrontFlagOvertakesTheQueueButNotTheCommandInFlight)
{
    LobbyCore &core = LobbyCore::Get();
    ASSERT_TRUE(StartTestSession());
    const int a = core.SendCommand(LobbyTag("user"), "", LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
    // Sends a, so that it is already in flight when the other two are queued. The front flag then
    // puts c before b but leaves a alone.
    core.Update();
    const int b = core.SendCommand(LobbyTag("user"), "", LobbyCore::ForwardReply, &core, nullptr, nullptr, false);
    const int c = core.SendCommand(LobbyTag("onln"), "", LobbyCore::ForwardReply, &core, nullptr, nullptr, true);
    EXPECT_EQ(core.InFlight()->Id, a);
    ASSERT_NE(core.QueueHead(), nullptr);
    EXPECT_EQ(core.QueueHead()->Id, c);
    EXPECT_EQ(core.QueueHead()->Next->Id, b);
    // Connecting is refused while commands wait, and the refusal leaves the queue as it was.
    EXPECT_EQ(core.Connect(false, nullptr, nullptr), -1);   // a command is queued
    EXPECT_EQ(core.QueueHead()->Id, c);
    EndTestSession();
}

TEST(LobbyCore, TheIdAfterTheLargestIsOneAndGroupsCancelTogether)
{
    LobbyCore &core = LobbyCore::Get();
    ASSERT_TRUE(StartTestSession());
    // Set one below the largest 32-bit number: the next id is 2147483647 and the one after it 1.
    // Zero is skipped, as it stands for "no group" in GroupId.
    LobbyCore::sCommandCounter = 2147483646;
    EXPECT_EQ(core.SendCommand(LobbyTag("user"), "", nullptr, nullptr, nullptr, nullptr, false), 2147483647);
    EXPECT_EQ(core.SendCommand(LobbyTag("user"), "", nullptr, nullptr, nullptr, nullptr, false), 1);
    core.CancelAllCommands();
    // While the flag is set, commands take the id of the first one as their group, so both carry
    // g1. Cancelling through g2 removes the first as well.
    core.GroupFlag = 1;
    const int g1 = core.SendCommand(LobbyTag("gjoi"), "", nullptr, nullptr, nullptr, nullptr, false);
    const int g2 = core.SendCommand(LobbyTag("gset"), "", nullptr, nullptr, nullptr, nullptr, false);
    core.GroupFlag = 0;
    const int alone = core.SendCommand(LobbyTag("user"), "", nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(core.QueueHead()->GroupId, g1);
    EXPECT_EQ(core.QueueHead()->Next->GroupId, g1);
    EXPECT_EQ(core.QueueHead()->Next->Next->GroupId, 0);
    core.CancelCommandGroup(g2);
    ASSERT_NE(core.QueueHead(), nullptr);
    EXPECT_EQ(core.QueueHead()->Id, alone);
    EXPECT_EQ(core.QueueHead()->Next, nullptr);
    EndTestSession();
}

TEST(LobbyCore, TheLoginReplyFillsPersonaSlotsUpToTheFirstMissingName)
{
    LobbyCore &core = LobbyCore::Get();
    ASSERT_TRUE(StartTestSession());
    // Old names show how far the reply reaches. Two names arrive, slot 2 is emptied as the end of
    // the list, and slot 3 is left untouched.
    std::strcpy(core.PersonaNames[2], "Was2");
    std::strcpy(core.PersonaNames[3], "Was3");
    gCalls.clear();
    char label[] = "login";
    ASSERT_GT(core.Login("racer", "secret", Remember, label, true), 0);
    core.Update();
    ReplyToOldest("auth", 0, "NAME=racer\nADDR=10.1.2.3\nPERSONAS=Ann,Bob");
    EXPECT_STREQ(core.GetPersonaName(0), "Ann");
    EXPECT_STREQ(core.GetPersonaName(1), "Bob");
    EXPECT_STREQ(core.GetPersonaName(2), "");
    EXPECT_STREQ(core.GetPersonaName(3), "Was3");
    EXPECT_EQ(core.OwnAddress, 0x0A010203u);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(core.Login("", "x", nullptr, nullptr, false), -1);
    EXPECT_EQ(core.Login("racer", nullptr, nullptr, nullptr, false), -1);
    EndTestSession();
}

static int gLost = 0;
static uint32_t gLostReason = 0;

static void Lost(LobbyClient *, const LobbyEvent *event, void *)
{
    gLost++;
    gLostReason = event->Status;
}

TEST(LobbyCore, ADisconnectWhileConnectingCallsTheLostHandlerAndNotTheConnectCallback)
{
    LobbyCore &core = LobbyCore::Get();
    ASSERT_TRUE(StartTestSession());
    core.Disconnect();
    ASSERT_EQ(core.Init(), 0);
    EXPECT_EQ(core.Init(), 0);
    gCalls.clear();
    gLost = 0;
    core.SetLostHandler(Lost, nullptr);
    char label[] = "connect";
    ASSERT_GT(core.Connect(false, Remember, label), 0);
    // Drops the connection while the connect command is still in flight. The tag given here
    // reaches the lost handler as the event's status, and the command goes without its callback.
    LobbyClientReset(core.Client(), LobbyTag("serv"));
    EXPECT_EQ(gLost, 1);
    EXPECT_EQ(gLostReason, LobbyTag("serv"));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(core.InFlight(), nullptr);
    EXPECT_FALSE(core.IsConnected());
    EndTestSession();
}

// Answers for one setting only; false leaves the core with its default.
static bool AuthoritySetting(const char *name, char *out, int size)
{
    if (std::strcmp(name, "LobbyCA") != 0) return false;
    std::snprintf(out, (size_t)size, "%s", "Keys\\Lobby.pem");
    return true;
}

TEST(LobbyCore, TheAuthorityFileComesFromTheSettingsOrTheDefault)
{
    LobbyCore &core = LobbyCore::Get();
    core.Disconnect();
    ResetLobbyGameLinks();
    ASSERT_EQ(core.Init(), 0);
    std::string path = SecureAuthorityFile();   // matched to the folders present, whatever their case
    for (char &c : path) c = (char)std::tolower((unsigned char)c);
    EXPECT_EQ(path, "net/lobbyca.pem");
    // The file name is settled by Init(), so the core is taken down and started again for the new
    // setting to count. The backslash in the setting comes out as a forward slash.
    core.Disconnect();
    gLobbyGameLinks.ReadSetting = AuthoritySetting;
    ASSERT_EQ(core.Init(), 0);
    EXPECT_STREQ(SecureAuthorityFile(), "Keys/Lobby.pem");
    EndTestSession();
}
