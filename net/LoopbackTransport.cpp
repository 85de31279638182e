/*
 * Stands in for the network within one process by filling the race's link table with functions
 * that work on a single global transport. What the race sends is copied to the outbox and stays
 * there to be inspected, while posted messages wait in the inbox until a receive pass hands them
 * to the race manager. Connection counts, role flags and lobby settings are plain fields that the
 * links read when called, so changing them takes effect without installing again.
 */
#include "net/LoopbackTransport.h"

#include "base/BitReader.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"

#include <cstring>

LoopbackTransport TheLoopbackTransport;

// Zeroing also clears the setting pointers and the role flags, so lobby lookups return their
// fallback afterwards.
void LoopbackTransport::Reset() { std::memset(this, 0, sizeof(*this)); }

bool LoopbackTransport::Post(int messageId, int sender, const uint8_t *data, int bits, float stamp)
{
    if (InboxCount >= LOOPBACK_MAX_MESSAGES || bits < 0 || bits > LOOPBACK_MAX_MESSAGE * 8) return false;
    LoopbackMessage &m = Inbox[InboxCount++];
    m.MessageId = messageId;
    m.Sender = sender;
    m.Bits = bits;
    m.Reliable = 1;
    m.Stamp = stamp;
    // Bits round up to whole bytes: 13 bits copy 2 bytes, and the limit of 16384 bits fills Data
    // exactly.
    std::memcpy(m.Data, data, (size_t)(bits + 7) / 8);
    return true;
}

// No receive pass drains the outbox, so once it holds 64 messages further sends return false until
// OutboxCount is lowered.
static bool Send(int messageId, const uint8_t *data, int bits, bool reliable)
{
    LoopbackTransport &t = TheLoopbackTransport;
    if (t.OutboxCount >= LOOPBACK_MAX_MESSAGES || bits < 0 || bits > LOOPBACK_MAX_MESSAGE * 8) return false;
    LoopbackMessage &m = t.Outbox[t.OutboxCount++];
    m.MessageId = messageId;
    m.Sender = -1;
    m.Bits = bits;
    m.Reliable = reliable ? 1 : 0;
    m.Stamp = 0.0f;
    std::memcpy(m.Data, data, (size_t)(bits + 7) / 8);
    return true;
}

static bool SendLobbyResults(const uint8_t *data, int bytes)
{
    LoopbackTransport &t = TheLoopbackTransport;
    if (bytes < 0 || bytes > (int)sizeof(t.LobbyResults)) return false;
    std::memcpy(t.LobbyResults, data, (size_t)bytes);
    // Each result overwrites the last from the start, so bytes past this length may belong to an
    // earlier, longer one.
    t.LobbyResultsBytes = bytes;
    return true;
}

// Delivers every posted message in order; messages posted while delivering wait for the next pass.
static void ReceivePass()
{
    LoopbackTransport &t = TheLoopbackTransport;
    const int count = t.InboxCount;
    for (int i = 0; i < count; i++)
    {
        const LoopbackMessage &m = t.Inbox[i];
        BitReader reader(m.Data, (m.Bits + 7) / 8);
        // Restores the exact length after the byte rounding, so padding bits in the last byte
        // don't count as message data.
        reader.SizeBits = m.Bits;
        TheOnlineRaceManager.OnPeerMessage(m.MessageId, m.Sender, reader, m.Stamp);
    }
    // Messages posted by handlers sit after the delivered ones: with 3 delivered and 2 added,
    // those 2 move to the front. The ranges may overlap, hence memmove.
    std::memmove(t.Inbox, t.Inbox + count, sizeof(LoopbackMessage) * (size_t)(t.InboxCount - count));
    t.InboxCount -= count;
}

static const char *GetLobbySetting(const char *field, const char *fallback)
{
    for (const auto &entry : TheLoopbackTransport.LobbySettings)
        if (entry[0] != nullptr && std::strcmp(entry[0], field) == 0) return entry[1];
    return fallback;
}

void InstallLoopbackTransport()
{
    gOnlineNetLinks.SendMessage = Send;
    gOnlineNetLinks.SendLobbyResults = SendLobbyResults;
    gOnlineNetLinks.HostConnectionCount = []() { return (int)TheLoopbackTransport.HostConnections; };
    gOnlineNetLinks.ClientConnectionCount = []() { return (int)TheLoopbackTransport.ClientConnections; };
    gOnlineNetLinks.IsHost = []() { return TheLoopbackTransport.Host != 0; };
    gOnlineNetLinks.IsLobbyRace = []() { return TheLoopbackTransport.LobbyRace != 0; };
    gOnlineNetLinks.ReceivePass = ReceivePass;
    gOnlineNetLinks.SendPass = []() {};
    gOnlineNetLinks.DisconnectAll = []() {
        TheLoopbackTransport.HostConnections = 0;
        TheLoopbackTransport.ClientConnections = 0;
    };
    gOnlineNetLinks.DropUnreadyPeers = []() { TheLoopbackTransport.DroppedUnready = 1; };
    gOnlineNetLinks.LeaveMatch = []() { TheLoopbackTransport.LeftMatch = 1; };
    gOnlineNetLinks.OpenNetwork = []() {};
    gOnlineNetLinks.GetLobbySetting = GetLobbySetting;
}
