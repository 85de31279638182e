#include "net/lobby/LobbyMessenger.h"

#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/NetClock.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstring>

static LobbyChannel *sChannel;
static MessengerClient *sClient;
static char sTicket[40]; // the ticket the open messenger logged in with

static const uint32_t kFlushMs = 250;

// Run by LobbyCore::Update every frame while the messenger is open.
static int PumpMessenger(void *)
{
    if (sClient == nullptr) return -1;
    MessengerUpdate(sClient);
    return 0;
}

MessengerClient *LobbyMessengerClient()
{
    return sClient;
}

int LobbyMessengerOpen()
{
    LobbyCore &core = LobbyCore::Get();
    LobbyClient *lobby = core.Client();
    if (lobby == nullptr || !core.IsConnected()) return -1;
    const char *auth = (const char *)LobbyClientGetRecord(lobby, LobbyTag("autd"));
    const char *persona = (const char *)LobbyClientGetRecord(lobby, LobbyTag("perd"));
    char ticket[40], user[20];
    TagFieldReadText(auth, "MTIC", ticket, (int)sizeof(ticket));
    TagFieldReadText(persona, "PERS", user, (int)sizeof(user));
    const int port = auth != nullptr ? TagFieldReadInt(auth, "MPRT", 0) : 0;
    if (ticket[0] == 0 || user[0] == 0 || port <= 0 || port > 65535) return -1;
    // Open already for this login: it is pumped again (a lost lobby link empties
    // LobbyCore's idle list). A later login's ticket replaces the old messenger.
    if (sClient != nullptr && std::strcmp(sTicket, ticket) == 0) return core.AddIdleCallback(PumpMessenger, nullptr);
    LobbyMessengerClose();
    std::snprintf(sTicket, sizeof(sTicket), "%s", ticket);

    sChannel = LobbyChannelCreate();
    MessengerClientSetup setup;
    setup.Channel = sChannel;
    setup.FriendLimit = LOBBY_MESSENGER_FRIENDS;
    setup.TemporaryLimit = LOBBY_MESSENGER_TEMPORARY;
    setup.IgnoreLimit = LOBBY_MESSENGER_IGNORED;
    setup.OwnResource = "/vexorun/game";
    setup.LocalResource = "vexorun";
    sClient = sChannel != nullptr ? MessengerClientCreate(setup) : nullptr;
    // The messenger listens beside the lobby server: the same host, by TLS.
    const char *host = lobby->Channel != nullptr && lobby->Channel->HostName[0] != 0 ? lobby->Channel->HostName : nullptr;
    if (sClient == nullptr || LobbyChannelConnect(sChannel, host, lobby->LobbyAddress, port) != 0)
    {
        LobbyMessengerClose();
        return -2;
    }
    LobbyChannelSetSecure(sChannel, 1);
    MessengerLogin(sClient, user, ticket);
    core.AddIdleCallback(PumpMessenger, nullptr);
    return 0;
}

void LobbyMessengerClose()
{
    LobbyCore::Get().RemoveIdleCallback(PumpMessenger, nullptr);
    if (sChannel != nullptr && sChannel->State == LOBBY_CHANNEL_CONNECTED)
    {
        // The last words (an offline presence) go out before the link drops.
        const uint32_t start = NetTickCount();
        while (sChannel->OutputSent < sChannel->OutputUsed && NetTickCount() - start < kFlushMs)
        {
            LobbyChannelUpdate(sChannel);
            if (sChannel->OutputSent < sChannel->OutputUsed) PlatformSleep(1);
        }
    }
    MessengerClientDestroy(sClient);
    sClient = nullptr;
    LobbyChannelDestroy(sChannel);
    sChannel = nullptr;
    sTicket[0] = 0;
}
