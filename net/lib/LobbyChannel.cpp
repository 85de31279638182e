#include "net/lib/LobbyChannel.h"

#include "net/lib/LobbyFrame.h"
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

static void DropInput(LobbyChannel *channel)
{
    LobbyFrameReset(channel->Input);
}

static void PutPseudo(LobbyChannel *channel, uint32_t code)
{
    DropInput(channel);
    LobbyMessageHeader header;
    LobbyMessageHeaderWrite(&header, kLobbyPseudoTag, code, kLobbyMessageHeaderSize);
    LobbyFrameState state;
    LobbyFrameFeed(channel->Input, (const uint8_t *)&header, sizeof(header), &state);
}

static void CloseConnection(LobbyChannel *channel)
{
    NetUnrecorded unrecorded;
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
    return LobbyFrameDone(channel->Input);
}

LobbyChannel *LobbyChannelCreate()
{
    LobbyChannel *channel = (LobbyChannel *)NetAlloc(sizeof(LobbyChannel));
    if (channel == nullptr) return nullptr;
    std::memset(channel, 0, sizeof(*channel));
    channel->Input = (LobbyFrameReader *)NetAlloc(sizeof(LobbyFrameReader));
    if (channel->Input == nullptr)
    {
        FreeMemoryThunk(channel);
        return nullptr;
    }
    LobbyFrameReset(channel->Input);
    return channel;
}

void LobbyChannelDestroy(LobbyChannel *channel)
{
    if (channel == nullptr) return;
    CloseConnection(channel);
    FreeOutput(channel);
    // The input may have held a reply with personal data.
    NetWipeMemory(channel->Input->Data, (int)channel->Input->Used);
    FreeMemoryThunk(channel->Input);
    FreeMemoryThunk(channel);
}

int LobbyChannelConnect(LobbyChannel *channel, const char *host, uint32_t address, int port)
{
    if (channel == nullptr || channel->Connection != nullptr) return -1;
    DropInput(channel);
    channel->Peer = SocketAddressMake(address, (uint16_t)port);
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
    return SocketAddressHost(channel->Peer);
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
            NetUnrecorded unrecorded;
            channel->Connection = SecureConnectionCreate();
            const uint32_t address = PeerAddress(channel);
            const char *text = address != 0 ? DottedAddressText(address) : channel->HostName;
            if (channel->Connection != nullptr &&
                SecureConnectionOpen(channel->Connection, channel->Secure, text, address,
                                     SocketAddressPort(channel->Peer)) < 0)
                CloseConnection(channel);
        }
        channel->NextAttempt = now + kLobbyAttemptMs;
        if (channel->NextAttempt == 0) channel->NextAttempt = 1;
    }
    int live = 0;
    if (channel->Connection != nullptr)
    {
        NetUnrecorded unrecorded;
        SecureConnectionPump(channel->Connection);
        live = SecureConnectionInfo(channel->Connection, NET_TAG('s', 't', 'a', 't'), nullptr, 0);
    }
    const int status = (int)NetRecordValue(playback ? 0u : (uint32_t)live);
    if (status <= 0) return;

    PlatformSocketAddress peer = {};
    PlatformSocketAddress local = {};
    if (!playback)
    {
        NetUnrecorded unrecorded;
        SecureConnectionInfo(channel->Connection, NET_TAG('p', 'e', 'e', 'r'), &peer, sizeof(peer));
        SecureConnectionInfo(channel->Connection, NET_TAG('b', 'i', 'n', 'd'), &local, sizeof(local));
    }
    NetRecordBytes(sizeof(peer), &peer, sizeof(peer));
    NetRecordBytes(sizeof(local), &local, sizeof(local));
    if (PeerAddress(channel) == 0) std::memcpy(channel->Peer.Address, peer.Address, 4);
    channel->LocalAddress = SocketAddressHost(local);
    channel->LocalPort = SocketAddressPort(local);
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
        NetUnrecorded unrecorded;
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
        NetUnrecorded unrecorded;
        live = SecureConnectionReceive(channel->Connection, into, size);
    }
    const int result = NetRecordBytes(live, into, size);
    if (result < 0) Fail(channel);
    return result;
}

// Reads the header, and once it is whole the body, in one read each: the
// reads a recording holds are the same whatever the peer's pieces were.
static void ReceiveMessage(LobbyChannel *channel)
{
    if (channel->State != LOBBY_CHANNEL_CONNECTED || MessageWaiting(channel)) return;
    if (channel->Lost) return;
    LobbyFrameReader *input = channel->Input;
    for (;;)
    {
        const bool header = input->Used < kLobbyMessageHeaderSize;
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(input, &wanted);
        const int got = ReceiveSome(channel, space, (int)wanted);
        if (got <= 0)
        {
            if (got < 0) DropInput(channel);
            return;
        }
        const LobbyFrameState state = LobbyFrameCommit(input, (uint32_t)got);
        if (state == LOBBY_FRAME_BROKEN)
        {
            DropInput(channel);
            Fail(channel);
            return;
        }
        if (state == LOBBY_FRAME_COMPLETE) break;
        // A header just made whole has its body read at once; anything
        // short of its bytes waits for the next update.
        if (!header || input->Used < kLobbyMessageHeaderSize) return;
    }
    // The pseudo-messages' tag belongs to the channel: a peer sending it could
    // fake a connect or a loss, so such a message is dropped.
    if (LobbyFrameTag(input) == kLobbyPseudoTag) DropInput(channel);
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
        NetUnrecorded unrecorded;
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
    const LobbyFrameReader *input = channel->Input;
    const bool fromInput = MessageWaiting(channel) && bytes >= input->Data && bytes <= input->Data + input->Used;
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
    if (tag != nullptr) *tag = LobbyFrameTag(channel->Input);
    if (code != nullptr) *code = LobbyFrameCode(channel->Input);
    if (body != nullptr) *body = LobbyFrameBody(channel->Input);
    return (int)(channel->Input->Used - kLobbyMessageHeaderSize);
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
    {
        const LobbyFrameReader *input = channel->Input;
        const bool bodyPending = input->Used >= kLobbyMessageHeaderSize && input->Used < input->Expected;
        return bodyPending ? input->Expected - input->Used : 0;
    }
    case NET_TAG('l', 'a', 'd', 'r'): return channel->LocalAddress;
    case NET_TAG('l', 'p', 'r', 't'): return channel->LocalPort;
    case NET_TAG('o', 'b', 'u', 'f'): return (uint32_t)(channel->OutputUsed - channel->OutputSent);
    case NET_TAG('p', 'o', 'r', 't'): return SocketAddressPort(channel->Peer);
    case NET_TAG('s', 'e', 'c', 'u'): return (uint32_t)channel->Secure;
    case NET_TAG('s', 't', 'a', 't'): return (uint32_t)channel->State;
    default: return 0;
    }
}
