#include "net/lib/LobbyChannel.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "net/lib/SecureConnection.h"

#include <cstring>

static const uint32_t kQueueSlack = 32768;

// The connection's own socket traffic stays out of a recording: the channel
// records what it makes of it (the link's status, its addresses and the bytes
// received), so a played-back session needs no connection at all.
struct Unrecorded
{
    NetRecordLinks Saved;
    Unrecorded() : Saved(gNetRecordLinks) { NetResetRecordLinks(); }
    ~Unrecorded() { gNetRecordLinks = Saved; }
};

static void DropInput(LobbyChannel *channel)
{
    FreeMemoryThunk(channel->Message);
    channel->Message = nullptr;
    channel->Expected = 0;
    channel->Received = 0;
}

static void PutPseudo(LobbyChannel *channel, uint32_t code)
{
    DropInput(channel);
    channel->Message = (uint8_t *)NetAlloc((int)kLobbyMessageHeaderSize + 1);
    if (channel->Message == nullptr) return;
    LobbyMessageHeaderWrite((LobbyMessageHeader *)channel->Message, kLobbyPseudoTag, code, kLobbyMessageHeaderSize);
    channel->Message[kLobbyMessageHeaderSize] = 0;
    channel->Expected = (int32_t)kLobbyMessageHeaderSize;
    channel->Received = (int32_t)kLobbyMessageHeaderSize;
}

static void CloseConnection(LobbyChannel *channel)
{
    Unrecorded unrecorded;
    SecureConnectionDestroy(channel->Connection);
    channel->Connection = nullptr;
}

// A failed read or write, or a message the channel cannot take, ends the link;
// the next update tells the reader.
static void Fail(LobbyChannel *channel)
{
    CloseConnection(channel);
    channel->Lost = 1;
}

// Sent or dropped output is cleared before the block goes back: a login's
// password stays in no free memory.
static void FreeOutput(LobbyChannel *channel)
{
    NetWipeMemory(channel->Output, channel->OutputCapacity);
    FreeMemoryThunk(channel->Output);
    channel->Output = nullptr;
    channel->OutputCapacity = channel->OutputUsed = channel->OutputSent = 0;
}

static bool MessageWaiting(const LobbyChannel *channel)
{
    return channel->Message != nullptr && channel->Received >= channel->Expected;
}

LobbyChannel *LobbyChannelCreate()
{
    LobbyChannel *channel = (LobbyChannel *)NetAlloc(sizeof(LobbyChannel));
    if (channel != nullptr) std::memset(channel, 0, sizeof(*channel));
    return channel;
}

void LobbyChannelDestroy(LobbyChannel *channel)
{
    if (channel == nullptr) return;
    CloseConnection(channel);
    DropInput(channel);
    FreeOutput(channel);
    FreeMemoryThunk(channel);
}

int LobbyChannelConnect(LobbyChannel *channel, const char *host, uint32_t address, int port)
{
    if (channel == nullptr || channel->Connection != nullptr) return -1;
    DropInput(channel);
    std::memset(&channel->Peer, 0, sizeof(channel->Peer));
    channel->Peer.Family = NET_FAMILY_IPV4;
    channel->Peer.Port = Swap16((uint16_t)port);
    const uint32_t network = Swap32(address);
    std::memcpy(channel->Peer.Address, &network, 4);
    if (host != nullptr)
    {
        std::strncpy(channel->HostName, host, sizeof(channel->HostName) - 1);
        channel->HostName[sizeof(channel->HostName) - 1] = 0;
    }
    channel->State = LOBBY_CHANNEL_CONNECTING;
    channel->NextAttempt = 0;
    channel->Secure = 0;
    channel->Lost = 0;
    return 0;
}

int LobbyChannelDisconnect(LobbyChannel *channel)
{
    if (channel == nullptr) return 0;
    CloseConnection(channel);
    FreeOutput(channel);
    channel->State = LOBBY_CHANNEL_CLOSED;
    channel->Lost = 0;
    return 0;
}

void LobbyChannelSetSecure(LobbyChannel *channel, int value)
{
    if (channel != nullptr) channel->Secure = value == 1;
}

static uint32_t PeerAddress(const LobbyChannel *channel)
{
    uint32_t network;
    std::memcpy(&network, channel->Peer.Address, 4);
    return Swap32(network);
}

// Starts an attempt when the previous one is due, then asks whether the link
// is up. The status is outside data and is recorded every time it is asked.
static void Connecting(LobbyChannel *channel)
{
    const bool playback = NetRecordPlayback();
    const uint32_t now = NetTickCount();
    if (channel->NextAttempt == 0 || (int32_t)(now - channel->NextAttempt) >= 0)
    {
        CloseConnection(channel);
        if (!playback)
        {
            Unrecorded unrecorded;
            channel->Connection = SecureConnectionCreate();
            const uint32_t address = PeerAddress(channel);
            const char *text = address != 0 ? DottedAddressText(address) : channel->HostName;
            if (channel->Connection != nullptr &&
                SecureConnectionOpen(channel->Connection, channel->Secure, text, address, Swap16(channel->Peer.Port)) < 0)
                CloseConnection(channel);
        }
        channel->NextAttempt = now + kLobbyAttemptMs;
        if (channel->NextAttempt == 0) channel->NextAttempt = 1;
    }
    int live = 0;
    if (channel->Connection != nullptr)
    {
        Unrecorded unrecorded;
        SecureConnectionPump(channel->Connection);
        live = SecureConnectionInfo(channel->Connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0);
    }
    const int status = (int)NetRecordValue(playback ? 0u : (uint32_t)live);
    if (status <= 0) return;

    PlatformSocketAddress peer = {};
    PlatformSocketAddress local = {};
    if (!playback)
    {
        Unrecorded unrecorded;
        SecureConnectionInfo(channel->Connection, NET_TAG('p', 'e', 'e', 'r'), &peer, sizeof(peer));
        SecureConnectionInfo(channel->Connection, NET_TAG('b', 'i', 'n', 'd'), &local, sizeof(local));
    }
    NetRecordBytes(sizeof(peer), &peer, sizeof(peer));
    NetRecordBytes(sizeof(local), &local, sizeof(local));
    if (PeerAddress(channel) == 0) std::memcpy(channel->Peer.Address, peer.Address, 4);
    uint32_t localNetwork;
    std::memcpy(&localNetwork, local.Address, 4);
    channel->LocalAddress = Swap32(localNetwork);
    channel->LocalPort = Swap16(local.Port);
    channel->State = LOBBY_CHANNEL_CONNECTED;
    channel->Lost = 0;
    PutPseudo(channel, kLobbyConnected);
}

static void SendQueued(LobbyChannel *channel)
{
    if (channel->State != LOBBY_CHANNEL_CONNECTED || channel->OutputUsed <= channel->OutputSent) return;
    if (NetRecordPlayback())
        channel->OutputSent = channel->OutputUsed;
    else if (channel->Connection != nullptr)
    {
        Unrecorded unrecorded;
        const int sent = SecureConnectionSend(channel->Connection, channel->Output + channel->OutputSent,
                                              channel->OutputUsed - channel->OutputSent);
        if (sent < 0)
        {
            Fail(channel);
            return;
        }
        channel->OutputSent += sent;
    }
    if (channel->OutputSent >= channel->OutputUsed) FreeOutput(channel);
}

// One read of the connection, recorded; -1 closes the link.
static int ReceiveSome(LobbyChannel *channel, uint8_t *into, int size)
{
    const bool playback = NetRecordPlayback();
    int live = 0;
    if (!playback)
    {
        if (channel->Connection == nullptr) return 0;
        Unrecorded unrecorded;
        live = SecureConnectionReceive(channel->Connection, into, size);
    }
    const int result = NetRecordBytes(live, into, size);
    if (result < 0) Fail(channel);
    return result;
}

static void ReceiveMessage(LobbyChannel *channel)
{
    if (channel->State != LOBBY_CHANNEL_CONNECTED || MessageWaiting(channel)) return;
    if (channel->Lost) return;
    if (channel->Message == nullptr)
    {
        const int got = ReceiveSome(channel, channel->Header + channel->Received,
                                    (int)kLobbyMessageHeaderSize - channel->Received);
        if (got <= 0) return;
        channel->Received += got;
        if (channel->Received < (int32_t)kLobbyMessageHeaderSize) return;
        const uint32_t length = LobbyMessageHeaderLength(*(const LobbyMessageHeader *)channel->Header);
        if (!LobbyMessageLengthAccepted(length))
        {
            channel->Received = 0;
            Fail(channel);
            return;
        }
        channel->Message = (uint8_t *)NetAlloc((int)length + 1);
        if (channel->Message == nullptr)
        {
            channel->Received = 0;
            Fail(channel);
            return;
        }
        std::memcpy(channel->Message, channel->Header, kLobbyMessageHeaderSize);
        channel->Expected = (int32_t)length;
    }
    if (channel->Received < channel->Expected)
    {
        const int got = ReceiveSome(channel, channel->Message + channel->Received, channel->Expected - channel->Received);
        if (got <= 0)
        {
            if (got < 0) DropInput(channel);
            return;
        }
        channel->Received += got;
    }
    if (channel->Received < channel->Expected) return;
    channel->Message[channel->Expected] = 0;
    // The pseudo-messages' tag belongs to the channel: a peer sending it could
    // fake a connect or a loss, so such a message is dropped.
    if (LobbyMessageHeaderTag(*(const LobbyMessageHeader *)channel->Message) == kLobbyPseudoTag) DropInput(channel);
}

void LobbyChannelUpdate(LobbyChannel *channel)
{
    if (channel == nullptr) return;
    if (channel->State == LOBBY_CHANNEL_CONNECTED && channel->Lost)
    {
        channel->Lost = 0;
        PutPseudo(channel, kLobbyLost);
        channel->State = LOBBY_CHANNEL_CLOSED;
    }
    if (channel->State == LOBBY_CHANNEL_CLOSED && channel->OutputUsed > channel->OutputSent)
    {
        channel->State = LOBBY_CHANNEL_CONNECTING;
        channel->NextAttempt = 0;
    }
    if (channel->State == LOBBY_CHANNEL_CONNECTING)
    {
        Connecting(channel);
        if (channel->State != LOBBY_CHANNEL_CONNECTED) return;
    }
    if (channel->Connection != nullptr)
    {
        Unrecorded unrecorded;
        SecureConnectionPump(channel->Connection);
    }
    SendQueued(channel);
    ReceiveMessage(channel);
}

// Room for need more bytes: the bytes already sent leave the front first,
// and a queue that must grow takes need plus slack so a burst does not
// reallocate for every message. Returns the free bytes (0 when short of memory).
static int Reserve(LobbyChannel *channel, int need, int slack)
{
    if (channel->Output == nullptr)
    {
        channel->Output = (uint8_t *)NetAlloc(need);
        if (channel->Output == nullptr) return 0;
        channel->OutputCapacity = need;
        channel->OutputUsed = channel->OutputSent = 0;
        return need;
    }
    if (channel->OutputSent > 0)
    {
        std::memmove(channel->Output, channel->Output + channel->OutputSent,
                     (size_t)(channel->OutputUsed - channel->OutputSent));
        channel->OutputUsed -= channel->OutputSent;
        channel->OutputSent = 0;
    }
    if (channel->OutputCapacity - channel->OutputUsed < need)
    {
        const int capacity = channel->OutputUsed + need + slack;
        uint8_t *grown = (uint8_t *)NetAlloc(capacity);
        if (grown == nullptr) return 0;
        std::memcpy(grown, channel->Output, (size_t)channel->OutputUsed);
        NetWipeMemory(channel->Output, channel->OutputCapacity);
        FreeMemoryThunk(channel->Output);
        channel->Output = grown;
        channel->OutputCapacity = capacity;
    }
    return channel->OutputCapacity - channel->OutputUsed;
}

int LobbyChannelSend(LobbyChannel *channel, uint32_t tag, uint32_t code, const void *data, int length)
{
    if (channel == nullptr) return -1;
    // A reply may carry back the body of the message being read (the
    // keep-alive does); an update could replace that message, so it waits.
    const uint8_t *bytes = (const uint8_t *)data;
    const bool fromInput = channel->Message != nullptr && bytes >= channel->Message &&
                           bytes <= channel->Message + channel->Expected;
    if (!fromInput) LobbyChannelUpdate(channel);
    if (length < 0) length = data != nullptr ? (int)std::strlen((const char *)data) + 1 : 0;
    if (data == nullptr && length > 0) return -1;
    // The far side takes no message above 32768 bytes; one that big would only cost the link.
    if (length > (int)(kLobbyMessageMaxLength - kLobbyMessageHeaderSize)) return -1;
    const int framed = length + (int)kLobbyMessageHeaderSize;
    if (Reserve(channel, framed, (int)kQueueSlack) < framed) return -1;
    uint8_t *at = channel->Output + channel->OutputUsed;
    LobbyMessageHeaderWrite((LobbyMessageHeader *)at, tag, code, (uint32_t)framed);
    if (length > 0) std::memcpy(at + kLobbyMessageHeaderSize, data, (size_t)length);
    channel->OutputUsed += framed;
    LobbyChannelUpdate(channel);
    return 0;
}

int LobbyChannelPeek(LobbyChannel *channel, uint32_t *tag, uint32_t *code, const char **body)
{
    if (channel == nullptr || (tag == nullptr && code == nullptr && body == nullptr)) return -1;
    if (!MessageWaiting(channel)) LobbyChannelUpdate(channel);
    if (!MessageWaiting(channel)) return -1;
    const LobbyMessageHeader &header = *(const LobbyMessageHeader *)channel->Message;
    if (tag != nullptr) *tag = LobbyMessageHeaderTag(header);
    if (code != nullptr) *code = LobbyMessageHeaderCode(header);
    if (body != nullptr) *body = (const char *)channel->Message + kLobbyMessageHeaderSize;
    return channel->Expected - (int)kLobbyMessageHeaderSize;
}

int LobbyChannelRead(LobbyChannel *channel, uint32_t *tag, uint32_t *code, void *destination, int maximum)
{
    const char *body = nullptr;
    const int length = LobbyChannelPeek(channel, tag, code, &body);
    if (length < 0) return -1;
    if (destination != nullptr && maximum > 0) std::memcpy(destination, body, (size_t)(length < maximum ? length : maximum));
    DropInput(channel);
    return length;
}

uint32_t LobbyChannelControl(LobbyChannel *channel, uint32_t selector)
{
    if (channel == nullptr) return 0;
    switch (selector)
    {
    case NET_TAG('a', 'd', 'd', 'r'): return PeerAddress(channel);
    case NET_TAG('i', 'b', 'u', 'f'):
        return channel->Message != nullptr && channel->Received < channel->Expected
                   ? (uint32_t)(channel->Expected - channel->Received)
                   : 0;
    case NET_TAG('l', 'a', 'd', 'r'): return channel->LocalAddress;
    case NET_TAG('l', 'p', 'r', 't'): return channel->LocalPort;
    case NET_TAG('o', 'b', 'u', 'f'): return (uint32_t)(channel->OutputUsed - channel->OutputSent);
    case NET_TAG('p', 'o', 'r', 't'): return Swap16(channel->Peer.Port);
    case NET_TAG('s', 'e', 'c', 'u'): return (uint32_t)channel->Secure;
    case NET_TAG('s', 't', 'a', 't'): return (uint32_t)channel->State;
    default: return 0;
    }
}
