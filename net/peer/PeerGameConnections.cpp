// The peer session over the game connection utility and the game link: every
// connection carries the game's connection name, a link is made once a
// connection is up, and single messages move through it.
#include "net/lib/GameLink.h"
#include "net/lib/GmUtil.h"
#include "net/lib/NetLibrary.h"
#include "net/peer/PeerSession.h"

#include "base/bRandom.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstring>

static char sConnectionName[24];

static void *Connect(const char *addressText, unsigned port)
{
    GmUtil *connection = nullptr;
    return NetConnectToHost(addressText, port, sConnectionName, &connection) ? connection : nullptr;
}

static void *Listen(const char *addressText, unsigned port)
{
    return NetOpenConnection(addressText, port, true, sConnectionName);
}

static void *Poll(void *connection)
{
    return NetPollConnection((GmUtil *)connection);
}

static bool LinkUp(void *link)
{
    const GameLinkStatusBlock *status = GameLinkStatus((GameLink *)link);
    return status != nullptr && status->Usable != 0;
}

static int Take(void *link, uint8_t *data, int capacity, bool *reliable)
{
    LinkMessageRecord record;
    while (NetLinkReceive((GameLink *)link, &record, reliable))
    {
        const int length = record.Head.Length;
        // An empty record or one longer than the caller's buffer is not a peer message: dropped.
        if (length <= 0 || length > capacity) continue;
        std::memcpy(data, record.Data, (size_t)length);
        return length;
    }
    return 0;
}

static int32_t SilentMs(void *link)
{
    const GameLinkStatusBlock *status = GameLinkStatus((GameLink *)link);
    return status != nullptr ? (int32_t)(status->Now - status->LastReceiveTime) : 0;
}

static bool Send(void *link, const uint8_t *data, int bytes, bool reliable)
{
    return NetLinkSend((GameLink *)link, data, bytes, reliable) > 0;
}

static void Destroy(void *connection, void *link)
{
    if (link != nullptr) GameLinkDestroy((GameLink *)link);
    if (connection != nullptr) GmUtilDestroy((GmUtil *)connection);
}

// A second for the transports to send what is owed before the links go:
// the window keeps being served and the network library its idle work.
static void Linger()
{
    const unsigned int start = bGetTicker();
    for (int round = 0; round < PEER_LINGER_ROUNDS; round++)
    {
        if (bGetTickerDifferenceToNow(start) > (float)PEER_LINGER_MS) break;
        if (gPeerConnectionLinks.PumpWindow != nullptr) gPeerConnectionLinks.PumpWindow();
        NetIdle();
        PlatformSleep(1);
    }
}

void PeerInstallGameConnections(const char *connectionName)
{
    std::snprintf(sConnectionName, sizeof(sConnectionName), "%s", connectionName != nullptr ? connectionName : "");
    PeerConnectionLinks &l = gPeerConnectionLinks;
    l.Idle = NetIdle;
    l.Connect = Connect;
    l.Listen = Listen;
    l.Poll = Poll;
    l.LinkUp = LinkUp;
    l.Take = Take;
    l.SilentMs = SilentMs;
    l.Send = Send;
    l.Linger = Linger;
    l.Destroy = Destroy;
}
