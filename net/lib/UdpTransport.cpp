#include "net/lib/UdpTransport.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"

#include <cstring>
#include <new>

// Record layout, shared by ring slots, the receive area and the bundle record.
enum
{
    UDP_RECORD_LENGTH = 0,
    UDP_RECORD_TIME = 4,
    UDP_RECORD_WORD0 = 8,
    UDP_RECORD_WORD1 = 12,
    UDP_RECORD_PAYLOAD = 16,
    UDP_RECORD_SIZE = 8 + UDP_DATAGRAM_MAX,
};

static const uint32_t kBundleBit = 0x10000000u;

// Shared by every transport of the kind.
static CommIpTransport *gUdpList;  // newest first
static NetLock gUdpLock;
static int gUdpMissed;
static uint8_t gUdpReceive[UDP_RECORD_SIZE];
static uint8_t gUdpBundle[UDP_RECORD_SIZE];
static uint8_t gUdpSend[UDP_DATAGRAM_MAX];
static uint32_t gUdpAllowance = 0x20000000u;

static UdpTransport *Head()
{
    return static_cast<UdpTransport *>(gUdpList);
}

static UdpTransport *Udp(CommTransport *transport)
{
    return static_cast<UdpTransport *>(transport);
}

static void PutU32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

static uint32_t GetU32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int RecordLength(const uint8_t *record)
{
    return (int)GetU32(record + UDP_RECORD_LENGTH);
}

int UdpSlotSize(int packetSize)
{
    return (packetSize + 19) & 0x7ffc;
}

uint32_t UdpConnectionId(const char *text, uint32_t id)
{
    const char *name = text != nullptr ? std::strchr(text, '#') : nullptr;
    if (name == nullptr) return id;
    uint32_t h = 0;
    for (; *name != 0; name++)
        h = (h << 5) ^ (uint32_t)((int32_t)h >> 27) ^ (uint32_t)(int32_t)(signed char)*name;
    return h;
}

bool UdpConnectionNameValid(const char *text)
{
    const char *name = text != nullptr ? std::strchr(text, '#') : nullptr;
    if (name == nullptr) return true;
    if ((int)std::strlen(name) != UDP_NAME_LENGTH) return false;
    for (int i = 1; i < UDP_NAME_LENGTH; i++)
    {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

int UdpMissedPasses()
{
    return gUdpMissed;
}

uint32_t UdpRedundancyAllowance()
{
    return gUdpAllowance;
}

static bool SameHost(const PlatformSocketAddress &a, const PlatformSocketAddress &b)
{
    return a.Family == b.Family && std::memcmp(a.Address, b.Address, 4) == 0;
}

static bool SameAddress(const PlatformSocketAddress &a, const PlatformSocketAddress &b)
{
    return SameHost(a, b) && a.Port == b.Port;
}

static bool SocketShared(const UdpTransport *self, const NetSocket *socket)
{
    for (const UdpTransport *t = Head(); t != nullptr; t = static_cast<const UdpTransport *>(t->Next))
        if (t != self && t->Socket == socket) return true;
    return false;
}

// Sends one datagram of header words and payload to the peer; the socket's result.
static int SendDatagram(UdpTransport *t, const uint8_t *datagram, int length, uint32_t now, uint32_t word0)
{
    const int sent = SocketSend(t->Socket, datagram, length, 0, &t->PeerSocketAddress, sizeof(t->PeerSocketAddress));
    if (sent != length)
    {
        t->LastSendError = sent;
        return sent;
    }
    t->LastSendTime = now;
    t->BytesSent += (uint32_t)length;
    t->PacketsSent++;
    if (word0 != UDP_UNRELIABLE) t->ReceivedSinceAck = 0;
    return sent;
}

// A control, acknowledgement or unreliable record: the header words and payload.
static void SendBare(UdpTransport *t, uint32_t word0, uint32_t word1, const void *payload, int length, uint32_t now)
{
    PutU32(gUdpSend, word0);
    PutU32(gUdpSend + 4, word1);
    if (length > 0) std::memcpy(gUdpSend + 8, payload, (size_t)length);
    SendDatagram(t, gUdpSend, length + 8, now, word0);
}

static void RecordAddresses(UdpTransport *t)
{
    CommRecordAddresses(t, t->PeerSocketAddress);
}

static int32_t PreviousSlot(const CommRing *ring, int32_t offset)
{
    return (offset == 0 ? ring->RingSize : offset) - ring->SlotSize;
}

static bool AwaitingAck(const UdpTransport *t)
{
    return t->Out.Read != t->Out.Write;
}

int UdpSendBudget(const UdpTransport *t, uint32_t now)
{
    int inFlight = 0;
    for (int32_t o = t->Out.Read; o != t->NextToSend; o = CommRingNext(&t->Out, o))
        inFlight += RecordLength(CommRingSlot(&t->Out, o));
    int budget = UDP_WINDOW - inFlight;
    if (budget < 256 && now - t->LastSendTime > 250) budget = 256;
    return budget;
}

// Appends an older packet to the datagram being built: its payload and then
// one byte with its length.
static int AppendOlder(UdpTransport *t, int payloadLength, const uint8_t *slot)
{
    const int length = RecordLength(slot);
    std::memcpy(gUdpSend + 8 + payloadLength, slot + UDP_RECORD_PAYLOAD, (size_t)length);
    gUdpSend[8 + payloadLength + length] = (uint8_t)length;
    if (t->SendObserver != nullptr) t->SendObserver(t, slot + UDP_RECORD_PAYLOAD, length, 0);
    return payloadLength + length + 1;
}

// Sends queued packets within the window, newest first in each datagram,
// with older unacknowledged packets repeated while the allowance lets them.
static void Bundle(UdpTransport *t, uint32_t now)
{
    int budget = UdpSendBudget(t, now);
    while (budget > 0)
    {
        int cap = budget < UDP_BUNDLE_PAYLOAD ? budget : UDP_BUNDLE_PAYLOAD;
        int32_t taken[UDP_BUNDLE_NEW];
        int count = 0;
        while (t->NextToSend != t->Out.Write && count < UDP_BUNDLE_NEW)
        {
            const uint8_t *slot = CommRingSlot(&t->Out, t->NextToSend);
            const int length = RecordLength(slot);
            cap -= length + 1;
            if (cap <= 0 && count > 0) break;
            taken[count++] = t->NextToSend;
            t->NextToSend = CommRingNext(&t->Out, t->NextToSend);
            if (length > UDP_LONG_PACKET) break;
        }
        if (count == 0) return;
        const uint8_t *newest = CommRingSlot(&t->Out, taken[count - 1]);
        uint32_t word0 = GetU32(newest + UDP_RECORD_WORD0);
        int payloadLength = RecordLength(newest);
        std::memcpy(gUdpSend + 8, newest + UDP_RECORD_PAYLOAD, (size_t)payloadLength);
        if (t->SendObserver != nullptr) t->SendObserver(t, newest + UDP_RECORD_PAYLOAD, payloadLength, 0);
        for (int i = count - 2; i >= 0; i--)
        {
            payloadLength = AppendOlder(t, payloadLength, CommRingSlot(&t->Out, taken[i]));
            word0 += kBundleBit;
        }
        int32_t oldestInDatagram = taken[0];
        while (oldestInDatagram != t->Out.Read && word0 <= gUdpAllowance)
        {
            const int32_t before = PreviousSlot(&t->Out, oldestInDatagram);
            const uint8_t *slot = CommRingSlot(&t->Out, before);
            if (payloadLength + RecordLength(slot) > UDP_REPEAT_PAYLOAD) break;
            payloadLength = AppendOlder(t, payloadLength, slot);
            word0 += kBundleBit;
            oldestInDatagram = before;
        }
        if (oldestInDatagram == t->Out.Read)
            gUdpAllowance = 0x20000000u;
        else
            gUdpAllowance = gUdpAllowance < 0x80000000u ? gUdpAllowance * 2 : 0xF0000000u;
        PutU32(gUdpSend, word0);
        PutU32(gUdpSend + 4, t->ExpectedSequence - 1);
        t->AcknowledgedValue = t->ExpectedSequence;
        if (SendDatagram(t, gUdpSend, payloadLength + 8, now, word0) != payloadLength + 8) return;
        budget -= payloadLength;
    }
}

// Releases acknowledged packets; a negative acknowledgement then makes the
// sender go back to the oldest packet and send again. An acknowledgement of
// a sequence this side never gave out is no peer's to send: it is ignored
// rather than allowed to release packets still owed.
static void ProcessAck(UdpTransport *t, uint32_t word0, uint32_t word1, uint32_t now)
{
    const uint32_t a = word0 == UDP_NAK ? word1 - 1 : word1;
    if (a >= t->NextSequence) return;
    while (AwaitingAck(t))
    {
        const uint8_t *slot = CommRingSlot(&t->Out, t->Out.Read);
        if (GetU32(slot + UDP_RECORD_WORD0) > a) break;
        if (t->NextToSend == t->Out.Read) t->NextToSend = CommRingNext(&t->Out, t->NextToSend);
        t->Out.Read = CommRingNext(&t->Out, t->Out.Read);
    }
    if (word0 == UDP_NAK)
    {
        t->NextToSend = t->Out.Read;
        Bundle(t, now);
    }
}

// Delivers a packet record to the owner: 1 delivered, 0 dropped, -1 a gap
// answered with a negative acknowledgement, 2 refused for want of room.
static int Deliver(UdpTransport *t, const uint8_t *record, uint32_t now)
{
    if (CommRingFull(&t->In)) return 2;
    const uint32_t word0 = GetU32(record + UDP_RECORD_WORD0);
    const int length = RecordLength(record);
    if (word0 == UDP_UNRELIABLE)
    {
        if (CommRingFreeSlots(&t->In) <= 4) return 2;
    }
    else
    {
        if (word0 < t->ExpectedSequence) return 0;
        if (word0 > t->ExpectedSequence)
        {
            SendBare(t, UDP_NAK, t->ExpectedSequence, nullptr, 0, now);
            return -1;
        }
        if (length == 0) return 0;
    }
    // A packet the slot cannot hold is not the peer's to give.
    if (length < 0 || length > t->In.SlotSize - UDP_RECORD_PAYLOAD) return 0;
    uint8_t *slot = CommRingSlot(&t->In, t->In.Write);
    std::memcpy(slot, record, (size_t)(UDP_RECORD_PAYLOAD + length));
    t->Notify.Nesting++;
    t->In.Write = CommRingNext(&t->In, t->In.Write);
    if (word0 != UDP_UNRELIABLE)
    {
        t->ExpectedSequence++;
        t->ReceivedSinceAck += length;
    }
    t->Notify.Pending |= COMM_NOTIFY_RECEIVED;
    if (t->ReceiveObserver != nullptr)
        t->ReceiveObserver(t, slot + UDP_RECORD_PAYLOAD, length, GetU32(slot + UDP_RECORD_TIME));
    t->Notify.Nesting--;
    return 1;
}

// Splits a bundle into its packets, oldest first, and runs acknowledgement
// and delivery for each. Every length is checked against what is left
// before anything is used: a bundle that does not add up is dropped whole.
static void ReceiveBundle(UdpTransport *t, const uint8_t *record, uint32_t now)
{
    const uint32_t word0 = GetU32(record + UDP_RECORD_WORD0);
    const uint32_t word1 = GetU32(record + UDP_RECORD_WORD1);
    const int further = (int)(word0 >> 28);
    const uint32_t newestSequence = word0 & 0x0FFFFFFFu;
    if ((uint32_t)further > newestSequence) return;
    const uint8_t *payload = record + UDP_RECORD_PAYLOAD;
    int offsets[16];
    int lengths[16];
    int left = RecordLength(record);
    for (int i = 0; i < further; i++)
    {
        if (left < 1) return;
        const int length = payload[left - 1];
        left -= 1;
        if (length > left) return;
        left -= length;
        offsets[i] = left;
        lengths[i] = length;
    }
    offsets[further] = 0;
    lengths[further] = left;
    const uint32_t first = newestSequence - (uint32_t)further;
    for (int i = 0; i <= further; i++)
    {
        PutU32(gUdpBundle + UDP_RECORD_LENGTH, (uint32_t)lengths[i]);
        PutU32(gUdpBundle + UDP_RECORD_TIME, GetU32(record + UDP_RECORD_TIME));
        PutU32(gUdpBundle + UDP_RECORD_WORD0, first + (uint32_t)i);
        PutU32(gUdpBundle + UDP_RECORD_WORD1, word1);
        std::memcpy(gUdpBundle + UDP_RECORD_PAYLOAD, payload + offsets[i], (size_t)lengths[i]);
        ProcessAck(t, first + (uint32_t)i, word1, now);
        if (Deliver(t, gUdpBundle, now) == -1) return;
    }
}

// Connect requests, accepts and disconnects (bare records only).
static void Control(UdpTransport *t, const uint8_t *record, uint32_t now)
{
    if (RecordLength(record) != 0) return;
    const uint32_t word0 = GetU32(record + UDP_RECORD_WORD0);
    const uint32_t word1 = GetU32(record + UDP_RECORD_WORD1);
    if (word1 != t->ConnectionId)
    {
        // While calling, a request under another name means the peer has
        // started another connection. An established link ignores it: anyone
        // who knows the peer's address and port could send one, and the link
        // ends only on a disconnect with its own id or at the dead-peer time-out.
        if (word0 == UDP_CONNECT && t->State != UDP_STATE_CONNECTED) t->State = UDP_STATE_CLOSED;
        return;
    }
    // Only the called side answers a connect request. A calling transport
    // that hears one with its own id hears itself: it called its own port
    // (host and client on one machine, the client first on the game port),
    // and answering would bring the link up with no host behind it.
    if (word0 == UDP_CONNECT && t->State == UDP_STATE_CONNECTING) return;
    t->LastReceiveTime = now - 1000;
    if (word0 == UDP_CONNECT)
    {
        RecordAddresses(t);
        SendBare(t, UDP_ACCEPT, t->ConnectionId, nullptr, 0, now);
    }
    else if (word0 == UDP_ACCEPT && t->State == UDP_STATE_CONNECTING)
    {
        RecordAddresses(t);
        t->State = UDP_STATE_CONNECTED;
    }
    else if (word0 == UDP_DISCONNECT && t->State == UDP_STATE_CONNECTED)
        t->State = UDP_STATE_CLOSED;
}

// A datagram taken by its transport. Only the record kinds that carry an
// acknowledgement (negative acknowledgements, unreliable and reliable
// packets, bundles) touch the out ring: an announcement or another stray
// word 0 carries an id in word 1, not an acknowledgement.
static void Dispatch(UdpTransport *t, const uint8_t *record, uint32_t now)
{
    const uint32_t word0 = GetU32(record + UDP_RECORD_WORD0);
    const uint32_t word1 = GetU32(record + UDP_RECORD_WORD1);
    if (word0 == UDP_CONNECT || word0 == UDP_ACCEPT || word0 == UDP_DISCONNECT)
    {
        Control(t, record, now);
        return;
    }
    if (t->State != UDP_STATE_CONNECTED) return;
    if (word0 != UDP_NAK && word0 != UDP_UNRELIABLE && word0 < UDP_FIRST_SEQUENCE) return;
    t->LastReceiveTime = GetU32(record + UDP_RECORD_TIME);
    if (word0 == UDP_NAK)
        ProcessAck(t, word0, word1, now);
    else if (word0 > kBundleBit)
        ReceiveBundle(t, record, now);
    else
    {
        ProcessAck(t, word0, word1, now);
        Deliver(t, record, now);
    }
}

// Sends the newest packet again with older unacknowledged ones, or an
// acknowledgement-only record whose not yet used sequence makes a receiver
// that is behind answer with a negative acknowledgement.
static void AcknowledgeOrRepeat(UdpTransport *t, uint32_t now)
{
    if (AwaitingAck(t) && t->NextToSend == t->Out.Write)
    {
        t->NextToSend = PreviousSlot(&t->Out, t->Out.Write);
        Bundle(t, now);
        return;
    }
    SendBare(t, t->NextSequence, t->ExpectedSequence - 1, nullptr, 0, now);
    t->AcknowledgedValue = t->ExpectedSequence;
}

static void Timers(UdpTransport *t)
{
    uint32_t now = NetTickCount();
    if (t->State == UDP_STATE_CONNECTING && now - t->LastSendTime > 1000)
        SendBare(t, UDP_CONNECT, t->ConnectionId, nullptr, 0, now);
    if (t->State == UDP_STATE_CONNECTED)
    {
        if (t->NextToSend != t->Out.Write) Bundle(t, now);
        if (now - t->LastReceiveTime > UDP_DEAD_PEER_MS && now - t->LastSendTime < 2000)
        {
            SendBare(t, UDP_DISCONNECT, t->ConnectionId, nullptr, 0, now);
            t->ConnectionId = 0;
            t->State = UDP_STATE_CLOSED;
        }
    }
    if (t->State == UDP_STATE_LISTENING && t->PeerSocketAddress.Family == NET_FAMILY_IPV4 &&
        now - t->LastSendTime > 1000)
        SendBare(t, UDP_ANNOUNCE, t->ConnectionId, nullptr, 0, now);
    if (t->Notify.Pending == 0 && now - t->LastTickTime > UDP_TICK_MS)
    {
        t->LastTickTime = now;
        t->Notify.Pending |= COMM_NOTIFY_TICK;
    }
    CommNotifyDeliver(t, &t->Notify);
    now = NetTickCount();
    if (t->State == UDP_STATE_CONNECTED && t->NextToSend == t->Out.Write)
    {
        const uint32_t quiet = now - t->LastSendTime;
        if ((quiet > 100 && (t->AcknowledgedValue != t->ExpectedSequence || AwaitingAck(t))) || quiet > 2500 ||
            t->ReceivedSinceAck >= UDP_WINDOW)
        {
            t->ReceivedSinceAck = 0;
            AcknowledgeOrRepeat(t, now);
        }
    }
}

// Reads one datagram from the transports' sockets (each socket asked once)
// into the receive area; the socket it came from, or null.
static NetSocket *ReadOne(PlatformSocketAddress *from)
{
    for (UdpTransport *t = Head(); t != nullptr; t = static_cast<UdpTransport *>(t->Next))
    {
        if (t->Socket == nullptr) continue;
        bool asked = false;
        for (UdpTransport *e = Head(); e != t; e = static_cast<UdpTransport *>(e->Next))
            if (e->Socket == t->Socket) asked = true;
        if (asked) continue;
        int n = sizeof(*from);
        const int got = SocketReceive(t->Socket, gUdpReceive + UDP_RECORD_WORD0, UDP_DATAGRAM_MAX, 0, from, &n);
        if (got <= 0) continue;
        const uint32_t arrival = (uint32_t)from->Zero[0] << 24 | (uint32_t)from->Zero[1] << 16 |
                                 (uint32_t)from->Zero[2] << 8 | from->Zero[3];
        std::memset(from->Zero, 0, sizeof(from->Zero));
        PutU32(gUdpReceive + UDP_RECORD_LENGTH, (uint32_t)(got - 8));
        PutU32(gUdpReceive + UDP_RECORD_TIME, arrival);
        if (got < 8) std::memset(gUdpReceive + UDP_RECORD_WORD0 + got, 0, (size_t)(8 - got));
        return t->Socket;
    }
    return nullptr;
}

// One receive-and-service step: one datagram (if any) goes to its owner,
// a listener or a connecting transport, and every transport's timers run.
// 1 when a datagram was read.
static int Step()
{
    PlatformSocketAddress from;
    std::memset(&from, 0, sizeof(from));
    NetSocket *socket = ReadOne(&from);
    // A datagram too short for the two header words is read and dropped.
    const bool have = socket != nullptr && RecordLength(gUdpReceive) >= 0;
    const int payloadLength = RecordLength(gUdpReceive);
    const uint32_t word0 = GetU32(gUdpReceive + UDP_RECORD_WORD0);
    const uint32_t word1 = GetU32(gUdpReceive + UDP_RECORD_WORD1);
    UdpTransport *listener = nullptr;
    bool taken = false;
    for (UdpTransport *t = Head(); t != nullptr; t = static_cast<UdpTransport *>(t->Next))
    {
        const uint32_t now = NetTickCount();
        // A listener told its peer's address takes requests from that host only.
        if (have && !taken && listener == nullptr && t->State == UDP_STATE_LISTENING && t->Socket == socket &&
            payloadLength == 0 && word0 == UDP_CONNECT && word1 == t->ConnectionId &&
            (!t->PeerGiven || SameHost(from, t->PeerSocketAddress)))
            listener = t;
        if (have && !taken && t->State != UDP_STATE_LISTENING && t->State != UDP_STATE_CLOSED && t->Socket == socket &&
            SameAddress(t->PeerSocketAddress, from))
        {
            taken = true;
            t->BytesReceived += (uint32_t)(payloadLength + 8);
            t->PacketsReceived++;
            Dispatch(t, gUdpReceive, now);
        }
        Timers(t);
    }
    if (have && !taken && word0 == UDP_ANNOUNCE && payloadLength == 0 && from.Family == NET_FAMILY_IPV4)
    {
        // The listener's announcement: the connect requests follow it, from the host they were meant for.
        for (UdpTransport *t = Head(); t != nullptr; t = static_cast<UdpTransport *>(t->Next))
            if (t->State == UDP_STATE_CONNECTING && t->PeerSocketAddress.Family == NET_FAMILY_IPV4 &&
                t->ConnectionId == word1 && t->Socket == socket && SameHost(from, t->PeerSocketAddress))
            {
                t->PeerSocketAddress = from;
                break;
            }
    }
    if (listener != nullptr && !taken && payloadLength == 0 && word1 == listener->ConnectionId)
    {
        listener->PeerSocketAddress = from;
        listener->State = UDP_STATE_CONNECTED;
        Control(listener, gUdpReceive, NetTickCount());
    }
    return socket != nullptr ? 1 : 0;
}

void UdpServiceAll()
{
    if (!NetLockTry(&gUdpLock))
    {
        gUdpMissed++;
        return;
    }
    while (Step() != 0)
    {
    }
    gUdpMissed = 0;
    NetLockRelease(&gUdpLock);
}

static int UdpCallback(NetSocket *, int, void *)
{
    UdpServiceAll();
    return 0;
}

static void Reset(UdpTransport *t)
{
    const uint32_t now = NetTickCount();
    CommRingReset(&t->Out);
    t->NextToSend = 0;
    t->NextSequence = UDP_FIRST_SEQUENCE;
    CommRingReset(&t->In);
    t->ExpectedSequence = UDP_FIRST_SEQUENCE;
    t->AcknowledgedValue = UDP_FIRST_SEQUENCE;
    t->ReceivedSinceAck = 0;
    t->LastSendTime = now - 5000;
    t->LastReceiveTime = now - 5000;
}

// The socket bound to this port by another transport of the kind, if any.
static NetSocket *SocketOnPort(const UdpTransport *self, uint16_t port)
{
    for (const UdpTransport *t = Head(); t != nullptr; t = static_cast<const UdpTransport *>(t->Next))
    {
        if (t == self || t->Socket == nullptr) continue;
        PlatformSocketAddress bound;
        int n = sizeof(bound);
        if (SocketInfo(t->Socket, NET_TAG('b', 'i', 'n', 'd'), &bound, &n) == 0 &&
            bound.Family == NET_FAMILY_IPV4 && SocketAddressPort(bound) == port)
            return t->Socket;
    }
    return nullptr;
}

static int UdpListen(CommTransport *transport, const char *text)
{
    UdpTransport *t = Udp(transport);
    const CommAddressText a = CommParseAddress(text);
    if ((a.Parsed & 2) == 0 || !UdpConnectionNameValid(text)) return COMM_ERROR_ADDRESS;
    if (t->State != UDP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    NetLockAcquire(&gUdpLock);
    Reset(t);
    std::memset(&t->PeerSocketAddress, 0, sizeof(t->PeerSocketAddress));
    t->PeerGiven = false;
    NetSocket *shared = SocketOnPort(t, a.Port);
    if (shared != nullptr)
        t->Socket = shared;
    else
    {
        NetSocket *socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
        if (socket == nullptr)
        {
            NetLockRelease(&gUdpLock);
            return COMM_ERROR_SOCKET;
        }
        const PlatformSocketAddress local = SocketAddressMake(0, a.Port);
        if (SocketBind(socket, &local, sizeof(local)) != 0)
        {
            SocketClose(socket);
            t->State = UDP_STATE_BIND_FAILED;
            NetLockRelease(&gUdpLock);
            return COMM_ERROR_BIND;
        }
        t->Socket = socket;
        SocketSetCallback(socket, 1, 100, nullptr, UdpCallback);
    }
    t->State = UDP_STATE_LISTENING;
    t->ConnectionId = UdpConnectionId(text, t->ConnectionId);
    if ((a.Parsed & 1) != 0)
    {
        t->PeerSocketAddress = SocketAddressMake(a.Address, (a.Parsed & 4) != 0 ? a.SecondPort : (uint16_t)(a.Port + 1));
        t->PeerGiven = true;
    }
    t->LastSendError = 0;
    NetLockRelease(&gUdpLock);
    return 0;
}

static int UdpConnect(CommTransport *transport, const char *text)
{
    UdpTransport *t = Udp(transport);
    const CommAddressText a = CommParseAddress(text);
    if ((a.Parsed & 3) != 3 || !UdpConnectionNameValid(text)) return COMM_ERROR_ADDRESS;
    if (t->State != UDP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    const uint16_t peerPort = (a.Parsed & 4) != 0 ? a.SecondPort : a.Port;
    const uint16_t localPort = (a.Parsed & 4) != 0 ? a.Port : (uint16_t)(a.Port + 1);
    NetSocket *socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    if (socket == nullptr) return COMM_ERROR_SOCKET;
    const PlatformSocketAddress local = SocketAddressMake(0, localPort);
    const PlatformSocketAddress anyPort = SocketAddressMake(0, 0);
    // Peers on one machine: when the port is taken any free one will do.
    if (SocketBind(socket, &local, sizeof(local)) != 0 && SocketBind(socket, &anyPort, sizeof(anyPort)) != 0)
    {
        SocketClose(socket);
        return COMM_ERROR_BIND;
    }
    NetLockAcquire(&gUdpLock);
    t->ConnectionId = UdpConnectionId(text, t->ConnectionId);
    Reset(t);
    t->Socket = socket;
    t->PeerSocketAddress = SocketAddressMake(a.Address, peerPort);
    t->PeerGiven = true;
    SocketSetCallback(socket, 1, 100, nullptr, UdpCallback);
    t->State = UDP_STATE_CONNECTING;
    t->LastSendError = 0;
    NetLockRelease(&gUdpLock);
    return 0;
}

// Unlisten and Disconnect: a connected transport says so first; the socket
// is closed unless another transport of the kind still reads it.
static void LetGo(UdpTransport *t)
{
    if (t->State == UDP_STATE_CONNECTED && t->Socket != nullptr)
        SendBare(t, UDP_DISCONNECT, t->ConnectionId, nullptr, 0, NetTickCount());
    NetSocket *socket = t->Socket;
    t->Socket = nullptr;
    if (socket != nullptr && !SocketShared(t, socket)) SocketClose(socket);
}

static int UdpDisconnect(CommTransport *transport)
{
    UdpTransport *t = Udp(transport);
    NetLockAcquire(&gUdpLock);
    LetGo(t);
    t->State = UDP_STATE_IDLE;
    NetLockRelease(&gUdpLock);
    return 0;
}

static void UdpDestroy(CommTransport *transport)
{
    if (transport == nullptr) return;
    UdpTransport *t = Udp(transport);
    NetLockAcquire(&gUdpLock);
    LetGo(t);
    for (CommIpTransport **p = &gUdpList; *p != nullptr; p = &(*p)->Next)
        if (*p == t)
        {
            *p = t->Next;
            break;
        }
    const bool last = gUdpList == nullptr;
    NetLockRelease(&gUdpLock);
    if (last) NetLockDelete(&gUdpLock);
    NetLockDelete(&t->Lock);
    CommRingsFree(&t->In, &t->Out);
    CommDeleteTransport(t);
}

static CommTransport *UdpSetNotify(CommTransport *transport, CommNotifyCallback callback)
{
    UdpTransport *t = Udp(transport);
    NetLockAcquire(&t->Lock);
    CommNotifyInstall(t, &t->Notify, callback);
    NetLockRelease(&t->Lock);
    return t;
}

static int UdpStatus(CommTransport *transport)
{
    switch (Udp(transport)->State)
    {
    case UDP_STATE_IDLE:
    case UDP_STATE_CLOSED: return COMM_STATUS_IDLE;
    case UDP_STATE_CONNECTING:
    case UDP_STATE_LISTENING: return COMM_STATUS_PENDING;
    case UDP_STATE_CONNECTED: return COMM_STATUS_ONLINE;
    default: return COMM_STATUS_ERROR;
    }
}

static int UdpSend(CommTransport *transport, const void *payload, int length, int flags)
{
    UdpTransport *t = Udp(transport);
    if (t->State != UDP_STATE_CONNECTED) return COMM_ERROR_STATE;
    if (CommRingFull(&t->Out)) return 0;
    if (length < 0 || length > t->Out.SlotSize - UDP_RECORD_PAYLOAD) return COMM_ERROR_TOO_LONG;
    if (length == 0) return CommRingCount(&t->Out) + 1;
    if (payload == nullptr) return COMM_ERROR_TOO_LONG;
    NetLockAcquire(&gUdpLock);
    const uint32_t now = NetTickCount();
    if ((flags & COMM_SEND_UNRELIABLE) != 0)
    {
        if (t->SendObserver != nullptr) t->SendObserver(t, payload, length, 0);
        SendBare(t, UDP_UNRELIABLE, t->ExpectedSequence - 1, payload, length, now);
        NetLockRelease(&gUdpLock);
        return 1;
    }
    uint8_t *slot = CommRingSlot(&t->Out, t->Out.Write);
    PutU32(slot + UDP_RECORD_LENGTH, (uint32_t)length);
    PutU32(slot + UDP_RECORD_TIME, now);
    PutU32(slot + UDP_RECORD_WORD0, t->NextSequence++);
    PutU32(slot + UDP_RECORD_WORD1, t->ExpectedSequence - 1);
    std::memcpy(slot + UDP_RECORD_PAYLOAD, payload, (size_t)length);
    t->Out.Write = CommRingNext(&t->Out, t->Out.Write);
    const int queued = CommRingCount(&t->Out);
    if (queued < 16)
    {
        Bundle(t, now);
        if (gUdpMissed > 0)
        {
            while (Step() != 0)
            {
            }
            gUdpMissed = 0;
        }
    }
    NetLockRelease(&gUdpLock);
    return queued > 0 ? queued : 1;
}

static int UdpTake(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    UdpTransport *t = Udp(transport);
    if (CommRingEmpty(&t->In)) UdpServiceAll();
    if (CommRingEmpty(&t->In)) return COMM_ERROR_NOTHING;
    const uint8_t *slot = CommRingSlot(&t->In, t->In.Read);
    return CommTakePacket(&t->In, UDP_RECORD_PAYLOAD, RecordLength(slot), GetU32(slot + UDP_RECORD_TIME), buffer,
                          capacity, arrival, remove);
}

static int UdpPeek(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return UdpTake(transport, buffer, capacity, arrival, false);
}

static int UdpReceive(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return UdpTake(transport, buffer, capacity, arrival, true);
}

static const CommTransportOps kUdpOps = {
    UdpTransportCreate, UdpDestroy, CommResolveNone, CommReservedNone, UdpListen, UdpDisconnect, UdpConnect,
    UdpDisconnect, UdpSetNotify, UdpStatus, CommTime, UdpSend, UdpPeek, UdpReceive,
};

CommTransport *UdpTransportCreate(int packetSize, int inCount, int outCount)
{
    const int slot = UdpSlotSize(packetSize);
    // A datagram of the largest packet must fit the shared receive area.
    if (slot < UDP_RECORD_PAYLOAD + 4 || slot - UDP_RECORD_PAYLOAD + 8 > UDP_DATAGRAM_MAX || inCount < 1 ||
        outCount < 1)
        return nullptr;
    UdpTransport *t = CommNewTransport<UdpTransport>();
    if (t == nullptr) return nullptr;
    if (!CommRingsMake(&t->In, &t->Out, slot, inCount, outCount))
    {
        CommDeleteTransport(t);
        return nullptr;
    }
    CommHeaderInit(t, kUdpOps, "UDP ");
    NetLockInit(&t->Lock);
    t->State = UDP_STATE_IDLE;
    t->NextSequence = UDP_FIRST_SEQUENCE;
    t->ExpectedSequence = UDP_FIRST_SEQUENCE;
    t->AcknowledgedValue = UDP_FIRST_SEQUENCE;
    if (gUdpList == nullptr)
    {
        NetLockInit(&gUdpLock);
        gUdpMissed = 0;
    }
    NetLockAcquire(&gUdpLock);
    t->Next = gUdpList;
    gUdpList = t;
    NetLockRelease(&gUdpLock);
    return t;
}
