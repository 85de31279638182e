/*
 * Drives the real LobbyCore over loopback links against fake peers that the test itself serves.
 * One test goes through the redirector to a login and a persona, the other takes the LAN way
 * straight to the lobby. The settings hooks read the peers' ports from file-level variables, so
 * these must be set before Connect. Nothing runs in the background here: each loop turn updates
 * the core, answers what the peers received and sleeps briefly.
 */
#include "LobbyTestSession.h"
#include "LoopbackPeer.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameLinks.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The port is known only once the peer listens, and the hook has no argument to carry it.
static uint16_t gRedirectorPort;

// Answers the lobby's host and port and returns false for any other name.
static bool PlainSettings(const char *name, char *out, int size)
{
    if (std::strcmp(name, "LobbyHost") == 0) return std::snprintf(out, (size_t)size, "127.0.0.1") > 0;
    if (std::strcmp(name, "LobbyPort") == 0) return std::snprintf(out, (size_t)size, "%u", gRedirectorPort) > 0;
    return false;
}

static std::vector<std::string> gSteps;

// Notes each finished step as label and outcome, such as "connect:ok". The label comes in as the
// user value, so one callback serves all three requests and also shows their order.
static int Step(const LobbyEvent *event, void *userValue)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s:%s", (const char *)userValue,
                  event == nullptr ? "null" : event->Status == 0 ? "ok" : "refused");
    gSteps.push_back(text);
    return 0;
}

// The whole way from the redirector to a selected persona, against fake peers
// that answer as a lobby does, on plain loopback links.
TEST(LobbySession, ConnectLoginAndSelectAPersonaThroughTheRedirector)
{
    FramePeer redirector, lobby;
    ASSERT_TRUE(PeerListen(&redirector.Peer, nullptr));
    ASSERT_TRUE(PeerListen(&lobby.Peer, nullptr));
    gRedirectorPort = redirector.Peer.Port;
    ResetLobbyGameLinks();
    gLobbyGameLinks.ReadSetting = PlainSettings;
    LobbyCore &core = LobbyCore::Get();
    // The core is shared by the whole test program, so a session left by another test is dropped
    // before Init.
    core.Disconnect();
    ASSERT_EQ(core.Init(), 0);
    gSteps.clear();
    char connect[] = "connect", login[] = "login", persona[] = "persona";
    ASSERT_GT(core.Connect(false, Step, connect), 0);
    std::vector<std::string> seen;
    bool loginSent = false, personaSent = false;
    // Ends at the third step, or after 3000 turns of 2 ms or more, so a stuck session fails the
    // checks below and does not hang.
    for (int i = 0; i < 3000 && gSteps.size() < 3; i++)
    {
        core.Update();
        uint32_t tag, code;
        std::string body;
        while (redirector.Take(&tag, &code, &body))
            redirector.Send(tag, 0, "ADDR=127.0.0.1\nPORT=" + std::to_string(lobby.Peer.Port));
        while (lobby.Take(&tag, &code, &body))
        {
            // A tag packs four characters with the first in the highest byte, so shifting by 24,
            // 16, 8 and 0 gives back its text.
            char name[5] = {(char)(tag >> 24), (char)(tag >> 16), (char)(tag >> 8), (char)tag, 0};
            seen.push_back(name);
            if (tag == LobbyTag("news")) lobby.Send(tag, LobbyTag("new7"), "TOSURL=x");
            else if (tag == LobbyTag("auth")) lobby.Send(tag, 0, "NAME=racer\nADDR=127.0.0.1\nPERSONAS=Ann,Bob");
            else if (tag == LobbyTag("pers")) lobby.Send(tag, 0, "PERS=Bob");
            else lobby.Send(tag, 0, "");
        }
        // Login is tried once the link is up, and the flag is set only by a positive id, so a
        // refused call is tried again next turn.
        if (core.IsConnected() && !loginSent) loginSent = core.Login("racer", "secret", Step, login, false) > 0;
        // Index 1 is Bob, counted from 0 in "Ann,Bob". The name appears only after the "auth"
        // reply, which makes this the sign that the login has come through.
        if (core.GetPersonaName(1) != nullptr && core.GetPersonaName(1)[0] != 0 && !personaSent)
            personaSent = core.SelectPersonaByIndex(1, Step, persona) > 0;
        PlatformSleep(2);
    }
    const std::vector<std::string> steps = {"connect:ok", "login:ok", "persona:ok"};
    EXPECT_EQ(gSteps, steps);
    // These are the lobby's messages alone; what the redirector received is not noted. The first
    // four come before the login.
    const std::vector<std::string> order = {"addr", "skey", "news", "sele", "auth", "pers"};
    EXPECT_EQ(seen, order);
    EXPECT_STREQ((const char *)LobbyClientGetRecord(core.Client(), LobbyTag("pers")), "Bob");
    EndTestSession();
}

static uint16_t gLanPort;

static bool LanLobbyOnPeer(char *host, int size, int *port)
{
    std::snprintf(host, (size_t)size, "127.0.0.1");
    *port = gLanPort;
    return true;
}

// The LAN connect goes straight to the lobby the front end chose (its address and port), not to
// the internet lobby's settings.
TEST(LobbySession, TheLanConnectGoesToTheChosenLobbyAddressAndPort)
{
    FramePeer redirector, lobby;
    ASSERT_TRUE(PeerListen(&redirector.Peer, nullptr));
    ASSERT_TRUE(PeerListen(&lobby.Peer, nullptr));
    gRedirectorPort = redirector.Peer.Port;
    gLanPort = lobby.Peer.Port;
    ResetLobbyGameLinks();
    // The internet settings stay valid and lead to a listening redirector, so a connect that took
    // the wrong way would show up in its count.
    gLobbyGameLinks.ReadSetting = PlainSettings;
    gLobbyGameLinks.LanLobby = LanLobbyOnPeer;
    LobbyCore &core = LobbyCore::Get();
    core.Disconnect();
    ASSERT_EQ(core.Init(), 0);
    gSteps.clear();
    char connect[] = "connect";
    // The first argument picks the LAN way, which asks the LanLobby hook for host and port.
    ASSERT_GT(core.Connect(true, Step, connect), 0);
    int lobbyMessages = 0, redirectorMessages = 0;
    // One message at the lobby is enough to show where the link went, so no replies are needed.
    for (int i = 0; i < 3000 && lobbyMessages == 0; i++)
    {
        core.Update();
        uint32_t tag, code;
        std::string body;
        while (redirector.Take(&tag, &code, &body)) redirectorMessages++;
        while (lobby.Take(&tag, &code, &body)) lobbyMessages++;
        PlatformSleep(2);
    }
    EXPECT_GT(lobbyMessages, 0);
    EXPECT_EQ(redirectorMessages, 0);
    EndTestSession();
}
