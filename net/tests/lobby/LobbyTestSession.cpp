/*
 * Brings the shared LobbyCore into a connected, empty state without a server and feeds it replies
 * by hand. StartTestSession has to come first, since the replies go straight to the client it
 * creates. EndTestSession drops the link and resets the global hooks for the next test.
 */
#include "LobbyTestSession.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "net/lobby/LobbyGameLinks.h"

#include <cstdio>
#include <cstring>

// Nothing listens on port 1, so the client's link never comes up by itself.
static bool TestSetting(const char *name, char *out, int size)
{
    if (std::strcmp(name, "LobbyHost") == 0) return std::snprintf(out, (size_t)size, "127.0.0.1") > 0;
    if (std::strcmp(name, "LobbyPort") == 0) return std::snprintf(out, (size_t)size, "1") > 0;
    return false;
}

bool StartTestSession()
{
    ResetLobbyGameLinks();
    gLobbyGameLinks.ReadSetting = TestSetting;
    LobbyCore &core = LobbyCore::Get();
    core.Disconnect();
    // Init and Connect need the hooks set above; a failure ends the start with false.
    if (core.Init() != 0) return false;
    if (core.Connect(false, nullptr, nullptr) <= 0) return false;
    LobbyClient *client = core.Client();
    client->State = LobbyTag("idle");
    // Moves the client's deadline far ahead, so that it does not pass while a test runs.
    client->Deadline = NetTickCount() + 600000;
    LobbyClientNotify(client, LOBBY_EVENT_CONNECTION, LobbyTag("conn"), 0, nullptr, 0);
    if (!core.IsConnected()) return false;
    core.Update();   // "sele" leaves and completes at once; the server answers it
    ReplyToOldest("sele", 0, "MORE=1");
    // Tests count queued commands from zero, so a leftover makes the start fail.
    return core.InFlight() == nullptr && core.QueueHead() == nullptr;
}

void ReplyToOldest(const char (&tag)[5], uint32_t code, const char *body)
{
    LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag(tag), code, body, (int)std::strlen(body));
}

void EndTestSession()
{
    LobbyCore::Get().Disconnect();
    ResetLobbyGameLinks();
}

const LobbyCommand *QueuedCommand(int position)
{
    const LobbyCommand *c = LobbyCore::Get().QueueHead();
    // Position 0 is the head, and a position past the end gives null.
    for (int i = 0; c != nullptr && i < position; i++) c = c->Next;
    return c;
}

int QueuedCount()
{
    int n = 0;
    for (const LobbyCommand *c = LobbyCore::Get().QueueHead(); c != nullptr; c = c->Next) n++;
    return n;
}
