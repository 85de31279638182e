// The peer session over the game connection utility and the game link: every
// connection carries the game's connection name, a link is made once a
// connection is up, and single messages move through it.
#include "net/lib/GameLink.h"
#include "net/lib/GmUtil.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/UdpConnectionName.h"
#include "net/lib/UdpTransport.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerSession.h"

#include "platform/Thread.h"
#include "runstate/FrameClock.h"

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

// What the session needs of a link's status block, read at most every
// PEER_LINK_STATUS_TICKS of the frame clock's real time. Each read is
// recorded whole, so the reads follow the frame clock alone: a played-back
// run reads at the same frames as its recording.
struct LinkStatusRead
{
    GameLink *Link;
    int32_t ReadAt;
    bool Usable;
    int32_t SilentMs;
};

// One per host slot and one for the client's link to the host.
static LinkStatusRead sStatusReads[PEER_HOST_CLIENTS + 1];

static void ReadStatusInto(LinkStatusRead &read, GameLink *link, int32_t now)
{
    const GameLinkStatusBlock *status = GameLinkStatus(link);
    read.Link = link;
    read.ReadAt = now;
    read.Usable = status != nullptr && status->Usable != 0;
    read.SilentMs = status != nullptr ? (int32_t)(status->Now - status->LastReceiveTime) : 0;
}

static const LinkStatusRead &ReadStatus(GameLink *link)
{
    const int32_t now = TheFrameClock.RealTime4000;
    LinkStatusRead *unused = nullptr;
    for (LinkStatusRead &read : sStatusReads)
    {
        if (read.Link == link)
        {
            const int32_t age = now - read.ReadAt;
            if (age < 0 || age >= PEER_LINK_STATUS_TICKS) ReadStatusInto(read, link, now);
            return read;
        }
        if (read.Link == nullptr && unused == nullptr) unused = &read;
    }
    // More links than the session holds (none in a run): read each time.
    static LinkStatusRead sUncached;
    LinkStatusRead &read = unused != nullptr ? *unused : sUncached;
    ReadStatusInto(read, link, now);
    if (unused == nullptr) read.Link = nullptr;
    return read;
}

static void ForgetStatus(GameLink *link)
{
    for (LinkStatusRead &read : sStatusReads)
        if (read.Link == link) read = LinkStatusRead{};
}

static bool LinkUp(void *link)
{
    return ReadStatus((GameLink *)link).Usable;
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
    return ReadStatus((GameLink *)link).SilentMs;
}

static bool Send(void *link, const uint8_t *data, int bytes, bool reliable)
{
    return NetLinkSend((GameLink *)link, data, bytes, reliable) > 0;
}

static void Destroy(void *connection, void *link)
{
    if (link != nullptr)
    {
        ForgetStatus((GameLink *)link);
        GameLinkDestroy((GameLink *)link);
    }
    if (connection != nullptr) GmUtilDestroy((GmUtil *)connection);
}

// A second for the transports to send what is owed before the links go:
// the window keeps being served and the network library its idle work. The
// second is the network library's tick, which a recording holds: a played-back
// run lingers the recorded rounds, however long its own rounds take.
static void Linger()
{
    const uint32_t start = NetTickCount();
    for (int round = 0; round < PEER_LINGER_ROUNDS; round++)
    {
        if (NetTickCount() - start > (uint32_t)PEER_LINGER_MS) break;
        if (gPeerConnectionLinks.PumpWindow != nullptr) gPeerConnectionLinks.PumpWindow();
        NetIdle();
        PlatformSleep(1);
    }
}

void PeerSetGameAuth(const char *auth, int length)
{
    char name[UDP_NAME_LENGTH + 1];
    UdpConnectionName(name, auth != nullptr ? auth : "", auth != nullptr && length > 0 ? length : 0);
    std::snprintf(sConnectionName, sizeof(sConnectionName), "%s", name);
}

const char *PeerGameConnectionName()
{
    return sConnectionName;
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
