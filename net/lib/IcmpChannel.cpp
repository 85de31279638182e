/*
 * Sends ICMP echo requests on one IPv4 socket and turns what comes back into a queue of replies.
 * IcmpSendEcho stamps each request with a mark and the send tick. IcmpDrain later receives the
 * answers, has IcmpParseDatagram check them and measure the round trip, and appends them to the
 * channel's list. Draining runs from the socket callback as well as from IcmpReceive and
 * IcmpPending, so the list is changed under the channel's lock. Results handed to the caller also
 * pass through the record layer, which supplies them in place of the socket during playback.
 */
#include "net/lib/IcmpChannel.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"
#include "platform/Thread.h"

#include <cstddef>
#include <cstring>
#include <new>

// Echo replies without these four bytes after the ICMP header are rejected, which filters out
// answers to other programs' pings.
static const uint8_t kMark[4] = {'s', 'P', 'S', 'g'};

static uint32_t ReadBig32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static int IcmpDrainCallback(NetSocket *, int, void *data);

IcmpChannel *IcmpOpen()
{
    NetSocket *socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_RAW, NET_PROTOCOL_ICMP);
    if (socket == nullptr) return nullptr;
    IcmpChannel *channel = (IcmpChannel *)NetAlloc(sizeof(IcmpChannel));
    if (channel == nullptr)
    {
        SocketClose(socket);
        return nullptr;
    }
    std::memset((void *)channel, 0, sizeof(*channel));
    // NetAlloc gives raw memory, so the lock is constructed in place here and destroyed by hand in
    // IcmpClose.
    new (&channel->Lock) NetLock();
    NetLockInit(&channel->Lock);
    const PlatformSocketAddress any = SocketAddressMake(0, 0);
    SocketBind(socket, &any, sizeof(any));
    channel->Socket = socket;
    channel->Sequence = 1;
    channel->Allowance = ICMP_QUEUE_ALLOWANCE;
    channel->Ttl = ICMP_DEFAULT_TTL;
    // Registered last: the callback can run on another thread and uses the socket, the allowance
    // and the lock set up above.
    SocketSetCallback(socket, 2, 5000, channel, IcmpDrainCallback);
    return channel;
}

void IcmpClose(IcmpChannel *channel)
{
    if (channel == nullptr) return;
    SocketClose(channel->Socket);  // waits until no callback of it runs
    // With the socket closed no callback can append any more, so the queue is freed without taking
    // the lock.
    IcmpReply *r = channel->Head;
    while (r != nullptr)
    {
        IcmpReply *next = r->Next;
        FreeMemoryThunk(r);
        r = next;
    }
    NetLockDelete(&channel->Lock);
    channel->Lock.~NetLock();
    FreeMemoryThunk(channel);
}

// The Internet checksum: the complement of the one's complement sum of big-endian 16-bit words, an
// odd last byte counting as the high half of a word.
static uint16_t Checksum(const uint8_t *bytes, int length)
{
    uint32_t sum = 0;
    for (int i = 0; i + 1 < length; i += 2) sum += (uint32_t)bytes[i] << 8 | bytes[i + 1];
    if (length & 1) sum += (uint32_t)bytes[length - 1] << 8;
    sum = (sum & 0xFFFFu) + (sum >> 16);
    // The first fold can carry again: 0x1FFFF becomes 0x10000, and only this second fold brings it
    // down to 0x0001.
    sum = (sum & 0xFFFFu) + (sum >> 16);
    return (uint16_t)~sum;
}

int IcmpSendEcho(uint32_t destination, IcmpChannel *channel, const void *data, int length, int identifier)
{
    if (channel == nullptr) return -1;
    if (length < 0) length = data != nullptr ? (int)std::strlen((const char *)data) + 1 : 0;
    if (data == nullptr) length = 0;
    if (length > ICMP_MAX_DATA) length = ICMP_MAX_DATA;
    // Rounded up to a multiple of 4 with zero bytes from the cleared packet. The padding is echoed
    // too, so 5 bytes sent come back as a DataLength of 8.
    const int padded = (length + 3) & ~3;
    uint8_t packet[20 + 16 + ICMP_MAX_DATA] = {};
    // Incremented before use, so the first request of a channel carries 2. Only the low 16 bits
    // travel in the packet.
    const uint32_t sequence = ++channel->Sequence & 0xFFFFu;
    // The leading IPv4 header gives the socket layer the TTL; it is not sent.
    packet[0] = 0x45;
    packet[8] = (uint8_t)channel->Ttl;
    packet[9] = 1;
    packet[16] = (uint8_t)(destination >> 24);
    packet[17] = (uint8_t)(destination >> 16);
    packet[18] = (uint8_t)(destination >> 8);
    packet[19] = (uint8_t)destination;
    uint8_t *m = packet + 20;
    // Type 8 is an echo request; the code byte after it stays 0.
    m[0] = 8;
    // Only the low 8 bits of the identifier are sent, in the first byte of its field, where
    // IcmpParseDatagram reads them back.
    m[4] = (uint8_t)identifier;
    m[6] = (uint8_t)(sequence >> 8);
    m[7] = (uint8_t)sequence;
    std::memcpy(m + 8, kMark, 4);
    const uint32_t tick = PlatformMilliseconds();
    std::memcpy(m + 12, &tick, 4);  // the machine's own byte order: only this machine reads it
    if (length > 0) std::memcpy(m + 16, data, (size_t)length);
    // Computed once the message is complete and while its checksum field is still zero, as the
    // algorithm requires.
    const uint16_t sum = Checksum(m, 16 + padded);
    m[2] = (uint8_t)(sum >> 8);
    m[3] = (uint8_t)sum;
    // Stored before sending, because the reply may be drained on another thread at once. A slot is
    // reused after 64 requests, so a reply older than that would get a newer request's identifier.
    channel->SentIdentifier[sequence % ICMP_SEQUENCE_SLOTS] = (uint8_t)identifier;

    PlatformSocketAddress to = {};
    to.Family = NET_FAMILY_IPV4;
    std::memcpy(to.Address, packet + 16, 4);
    const int sent = SocketSend(channel->Socket, packet, 36 + padded, 0, &to, sizeof(to));
    return sent < 0 ? -1 : (int)sequence;
}

int IcmpSendEchoText(IcmpChannel *channel, const char *addressText, const void *data, int length)
{
    uint8_t network[4] = {};
    AddressFromText(network, 4, addressText);
    return IcmpSendEcho(ReadBig32(network), channel, data, length, 0);
}

bool IcmpParseDatagram(const uint8_t *datagram, int length, uint32_t source, uint32_t receiveTick, IcmpReply *out)
{
    if (datagram == nullptr || length < 8) return false;
    int o = 0;
    // A bare ICMP message cannot be mistaken for an IPv4 header here: the accepted types 0 and 11
    // both have a high half of 0, not 4.
    if ((datagram[0] >> 4) == 4)
    {
        // With its IPv4 header (a raw socket): the header names the source.
        o = (datagram[0] & 15) * 4;
        // The header length is counted in 4-byte words, so 0x45 gives 5 * 4 = 20; options make it
        // longer.
        if (o < 20 || length < o + 8) return false;
        source = ReadBig32(datagram + 12);
    }
    // Clears the fields ahead of Data, including Next, which must be null when IcmpDrain appends
    // the reply at the tail.
    std::memset(out, 0, offsetof(IcmpReply, Data));
    out->Source = source;
    out->Type = datagram[o];
    out->Identifier = datagram[o + 4];
    out->Sequence = (uint16_t)(datagram[o + 6] << 8 | datagram[o + 7]);
    if (out->Type == ICMP_TIME_EXCEEDED)
    {
        // The quoted request follows: its IPv4 header, then its ICMP header.
        const int q = o + 8;
        if (length < q + 20) return false;
        const int quoted = q + (datagram[q] & 15) * 4;
        if (length < quoted + 8) return false;
        // Identifier and sequence come from the quoted request, since the notice itself carries
        // neither. Source stays the host that sent the notice, and RoundTrip stays 0.
        out->Identifier = datagram[quoted + 4];
        out->Sequence = (uint16_t)(datagram[quoted + 6] << 8 | datagram[quoted + 7]);
        return true;
    }
    if (out->Type != ICMP_ECHO_REPLY) return false;
    // The 16 bytes are the ICMP header, the mark and the tick. A result of 0 or more also proves
    // that the mark and tick read below lie inside the datagram.
    const int dataLength = length - (o + 16);
    if (dataLength < 0 || dataLength > ICMP_MAX_DATA) return false;
    if (std::memcmp(datagram + o + 8, kMark, 4) != 0) return false;
    uint32_t sent;
    std::memcpy(&sent, datagram + o + 12, 4);
    // Unsigned subtraction survives the tick's wrap: sent at 0xFFFFFFF0 and received at 0x10 gives
    // 32 ms.
    out->RoundTrip = receiveTick - sent;
    // Keeps an echo reply distinct from the 0 that TakeReply returns for an empty queue.
    if (out->RoundTrip == 0) out->RoundTrip = 1;
    out->DataLength = dataLength;
    std::memcpy(out->Data, datagram + o + 16, (size_t)dataLength);
    return true;
}

// Reads every waiting datagram into the queue (dropping them while the
// queue is at its allowance). Its receives are not recorded: what the game
// takes from the queue is (IcmpReceive).
static void IcmpDrain(IcmpChannel *channel)
{
    uint8_t datagram[1060];
    // The bound keeps a steady stream of datagrams from holding the calling thread here.
    for (int guard = 0; guard < 256; guard++)
    {
        PlatformSocketAddress from = {};
        int fromLength = sizeof(from);
        const int got = SocketReceive(channel->Socket, datagram, sizeof(datagram), NET_RECEIVE_UNRECORDED, &from,
                                      &fromLength);
        if (got <= 0) return;
        if (channel->Allowance <= 0) continue;
        IcmpReply *reply = (IcmpReply *)NetAlloc(sizeof(IcmpReply));
        if (reply == nullptr) continue;
        const uint32_t source = ReadBig32(from.Address);
        // The socket layer leaves the receive tick in the address's padding bytes, most
        // significant byte first.
        if (!IcmpParseDatagram(datagram, got, source, ReadBig32(from.Zero), reply))
        {
            FreeMemoryThunk(reply);
            continue;
        }
        // A ping socket's replies carry the system's identifier: the request's is known by sequence.
        if ((datagram[0] >> 4) != 4) reply->Identifier = channel->SentIdentifier[reply->Sequence % ICMP_SEQUENCE_SLOTS];
        NetLockAcquire(&channel->Lock);
        IcmpReply **tail = &channel->Head;
        while (*tail != nullptr) tail = &(*tail)->Next;
        *tail = reply;
        channel->Allowance--;
        NetLockRelease(&channel->Lock);
    }
}

static int IcmpDrainCallback(NetSocket *, int, void *data)
{
    IcmpDrain((IcmpChannel *)data);
    return 0;
}

// Drains first so that a reply which has just arrived is found. Once unlinked under the lock, the
// reply belongs to this call alone and is copied and freed outside it.
static int TakeReply(IcmpChannel *channel, void *buffer, int *length, IcmpReplyInfo *info)
{
    IcmpDrain(channel);
    NetLockAcquire(&channel->Lock);
    IcmpReply *reply = channel->Head;
    if (reply != nullptr)
    {
        channel->Head = reply->Next;
        channel->Allowance++;
    }
    NetLockRelease(&channel->Lock);
    if (reply == nullptr) return 0;
    if (info != nullptr)
    {
        std::memset(info, 0, sizeof(*info));
        // Network order: the address's bytes from the most significant.
        alignas(4) uint8_t bytes[4];
        bytes[0] = (uint8_t)(reply->Source >> 24);
        bytes[1] = (uint8_t)(reply->Source >> 16);
        bytes[2] = (uint8_t)(reply->Source >> 8);
        bytes[3] = (uint8_t)reply->Source;
        AddressToText(info->SourceText, (const uint32_t *)bytes);
        info->Source = reply->Source;
        info->RoundTrip = reply->RoundTrip;
        info->Sequence = reply->Sequence != 0 ? reply->Sequence : 1;
        info->Type = reply->Type;
        info->Identifier = reply->Identifier;
    }
    if (length != nullptr)
    {
        // Data longer than the caller's buffer is cut: room for 4 and a reply of 8 copies 4.
        int n = *length < reply->DataLength ? *length : reply->DataLength;
        if (n < 0 || buffer == nullptr) n = 0;
        if (n > 0) std::memcpy(buffer, reply->Data, (size_t)n);
        *length = n;
    }
    const int roundTrip = (int)reply->RoundTrip;
    FreeMemoryThunk(reply);
    return roundTrip;
}

int IcmpReceive(IcmpChannel *channel, void *buffer, int *length, IcmpReplyInfo *info)
{
    if (channel == nullptr) return 0;
    // A reply taken is outside data: recorded with its information and bytes.
    const bool playback = NetRecordPlayback();
    IcmpReplyInfo localInfo;
    // A local copy stands in when the caller wants no information, so the record holds the same
    // number of bytes either way.
    IcmpReplyInfo *i = info != nullptr ? info : &localInfo;
    int result = playback ? 0 : TakeReply(channel, buffer, length, i);
    result = (int)NetRecordValue((uint32_t)result);
    NetRecordBytes((int)sizeof(*i), i, (int)sizeof(*i));
    if (length != nullptr && buffer != nullptr) *length = NetRecordBytes(*length, buffer, *length);
    return result;
}

bool IcmpPending(IcmpChannel *channel)
{
    if (channel == nullptr) return false;
    // Both paths make exactly one NetRecordValue call, which keeps playback in step with the
    // recording.
    if (NetRecordPlayback()) return NetRecordValue(0) != 0;
    IcmpDrain(channel);
    NetLockAcquire(&channel->Lock);
    const bool pending = channel->Head != nullptr;
    NetLockRelease(&channel->Lock);
    return NetRecordValue(pending ? 1u : 0u) != 0;
}
