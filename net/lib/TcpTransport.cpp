/*
 * Carries packets with a length prefix over a single TCP connection, behind the CommTransport
 * interface. Incoming and outgoing packets wait in two rings, and TcpService does the work between
 * them and the socket: it brings a connecting or listening transport online, fills the in ring,
 * drains the out ring and delivers notifications. It runs from the socket callback, after each
 * queued send and when a reader finds nothing waiting. A lock keeps passes from overlapping, and
 * progress counters let one packet spread over several passes.
 */
#include "net/lib/TcpTransport.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"

#include <cstring>
#include <new>

// Slot layout of both rings.
enum
{
    // The time stays on this side. From the length onward the slot holds exactly the bytes of the
    // stream, so both directions move data directly between ring and socket.
    TCP_SLOT_TIME = 0,
    TCP_SLOT_LENGTH = 4,
    TCP_SLOT_PAYLOAD = 6,
};

static TcpTransport *Tcp(CommTransport *transport)
{
    return static_cast<TcpTransport *>(transport);
}

static int16_t SlotLength(const uint8_t *slot)
{
    // The low byte comes first, as QueueOut writes it. Values from 0x8000 up turn negative, which
    // ReadPackets refuses.
    return (int16_t)(slot[TCP_SLOT_LENGTH] | slot[TCP_SLOT_LENGTH + 1] << 8);
}

static void PutU32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

static uint32_t GetU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int TcpSlotSize(int packetSize)
{
    // Adds 8 bytes and rounds up to a multiple of 4: 100 gives 111 & 0x7ffc = 108, and 101 gives
    // 112. The payload limit used elsewhere is the slot size less 8, so it is never below the
    // packet size asked for here as long as the sum stays under 0x8000.
    return (packetSize + 11) & 0x7ffc;
}

static int TcpCallback(NetSocket *, int, void *data)
{
    TcpService((TcpTransport *)data);
    return 0;
}

static void Online(TcpTransport *t)
{
    t->State = TCP_STATE_ONLINE;
    PlatformSocketAddress peer;
    int n = sizeof(peer);
    std::memset(&peer, 0, sizeof(peer));
    SocketInfo(t->Socket, NET_TAG('p', 'e', 'e', 'r'), &peer, &n);
    CommRecordAddresses(t, peer);
}

// Reads into the in slot at write while online and the ring has room. A
// length field the slot cannot hold breaks the stream: the link closes
// rather than write past the slot or lose the framing.
static void ReadPackets(TcpTransport *t, uint32_t now)
{
    while (t->State == TCP_STATE_ONLINE && !CommRingFull(&t->In))
    {
        uint8_t *slot = CommRingSlot(&t->In, t->In.Write);
        const int maxPayload = t->In.SlotSize - 8;
        int want;
        // Progress counts from the length field, so a 5-byte payload is complete at 7. Asking
        // first for the length and then for just the rest of this packet keeps bytes of the next
        // one out of the slot.
        if (t->ReceiveProgress < 2)
            want = 2 - t->ReceiveProgress;
        else
        {
            const int length = SlotLength(slot);
            if (length < 0 || length > maxPayload)
            {
                t->State = TCP_STATE_CLOSED;
                return;
            }
            want = length + 2 - t->ReceiveProgress;
        }
        const int got = SocketReceive(t->Socket, slot + TCP_SLOT_LENGTH + t->ReceiveProgress, want, 0, nullptr, nullptr);
        // The partial packet stays in its slot and ReceiveProgress keeps its place, so the next
        // pass continues where this one stopped.
        if (got == 0) return;
        if (got < 0)
        {
            t->State = TCP_STATE_CLOSED;
            return;
        }
        // The arrival time is that of the packet's first bytes, not of its completion.
        if (t->ReceiveProgress == 0) PutU32(slot + TCP_SLOT_TIME, now);
        t->ReceiveProgress += got;
        if (t->ReceiveProgress < 2) continue;
        const int length = SlotLength(slot);
        if (length < 0 || length > maxPayload)
        {
            t->State = TCP_STATE_CLOSED;
            return;
        }
        if (t->ReceiveProgress < length + 2) continue;
        t->ReceiveProgress = 0;
        // An empty packet is a keep-alive. Write does not move, so the next packet uses the same
        // slot.
        if (length == 0) continue;
        t->In.Write = CommRingNext(&t->In, t->In.Write);
        t->Notify.Pending |= COMM_NOTIFY_RECEIVED;
        CommObserveReceived(t, &t->Notify, slot + TCP_SLOT_PAYLOAD, length, GetU32(slot + TCP_SLOT_TIME));
    }
}

static void WritePackets(TcpTransport *t)
{
    while (t->State == TCP_STATE_ONLINE)
    {
        // A negative SendProgress means that no packet is under way. The observer is therefore
        // called once per packet, however many sends it takes.
        if (t->SendProgress < 0)
        {
            if (CommRingEmpty(&t->Out)) return;
            t->SendProgress = 0;
            const uint8_t *slot = CommRingSlot(&t->Out, t->Out.Read);
            if (t->SendObserver != nullptr) t->SendObserver(t, slot + TCP_SLOT_PAYLOAD, SlotLength(slot), 0);
        }
        const uint8_t *slot = CommRingSlot(&t->Out, t->Out.Read);
        const int total = SlotLength(slot) + 2;
        const int sent = SocketSend(t->Socket, slot + TCP_SLOT_LENGTH + t->SendProgress, total - t->SendProgress, 0,
                                    nullptr, 0);
        // The rest of the packet waits for a later pass, which resumes at SendProgress.
        if (sent <= 0) return;
        t->LastWrite = NetTickCount();
        t->SendProgress += sent;
        if (t->SendProgress >= total)
        {
            t->SendProgress = -1;
            // The slot is given up only after its last byte has gone, since a partly sent packet
            // is still read from it.
            t->Out.Read = CommRingNext(&t->Out, t->Out.Read);
        }
    }
}

// The caller must hold the lock and have made sure that the ring has room. Write moves last, once
// the slot is complete.
static void QueueOut(TcpTransport *t, const void *payload, int length, uint32_t now)
{
    uint8_t *slot = CommRingSlot(&t->Out, t->Out.Write);
    PutU32(slot + TCP_SLOT_TIME, now);
    slot[TCP_SLOT_LENGTH] = (uint8_t)length;
    slot[TCP_SLOT_LENGTH + 1] = (uint8_t)(length >> 8);
    if (length > 0) std::memcpy(slot + TCP_SLOT_PAYLOAD, payload, (size_t)length);
    t->Out.Write = CommRingNext(&t->Out, t->Out.Write);
}

void TcpService(TcpTransport *t)
{
    // A caller that finds a pass in progress returns at once instead of waiting for it.
    if (!NetLockTry(&t->Lock)) return;
    const uint32_t now = NetTickCount();
    if (t->State == TCP_STATE_CONNECTING && t->Socket != nullptr &&
        SocketInfo(t->Socket, NET_TAG('s', 't', 'a', 't'), nullptr, nullptr) == 1)
        Online(t);
    if (t->State == TCP_STATE_LISTENING && t->Socket != nullptr)
    {
        PlatformSocketAddress from;
        int n = sizeof(from);
        NetSocket *accepted = SocketAccept(t->Socket, &from, &n);
        if (accepted != nullptr)
        {
            // A transport serves one peer: the first accepted connection takes the place of the
            // listening socket, which is closed before its pointer is overwritten.
            SocketClose(t->Socket);
            t->Socket = accepted;
            SocketSetCallback(accepted, 1, 100, t, TcpCallback);
            Online(t);
        }
    }
    ReadPackets(t, now);
    // A keep-alive is queued only when no packet is waiting or half sent. The unsigned difference
    // stays right when the tick count wraps.
    if (t->State == TCP_STATE_ONLINE && t->SendProgress < 0 && CommRingEmpty(&t->Out) &&
        now - t->LastWrite > TCP_KEEPALIVE_MS)
        QueueOut(t, nullptr, 0, now);
    WritePackets(t);
    CommNotifyDeliver(t, &t->Notify);
    NetLockRelease(&t->Lock);
}

static void Reset(TcpTransport *t)
{
    CommRingReset(&t->In);
    CommRingReset(&t->Out);
    t->ReceiveProgress = 0;
    t->SendProgress = -1;
    // Setting the last write 5000 ticks back brings the first keep-alive forward by that much.
    t->LastWrite = NetTickCount() - 5000;
}

static int TcpListen(CommTransport *transport, const char *text)
{
    TcpTransport *t = Tcp(transport);
    if (t->State != TCP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    const CommAddressText a = CommParseAddress(text);
    // Bit 2 of Parsed is enough to listen, while TcpConnect demands bits 1 and 2.
    if ((a.Parsed & 2) == 0) return COMM_ERROR_ADDRESS;
    Reset(t);
    t->Socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    if (t->Socket == nullptr) return COMM_ERROR_SOCKET;
    const PlatformSocketAddress local = SocketAddressMake(a.Address, a.Port);
    if (SocketBind(t->Socket, &local, sizeof(local)) != 0 || SocketListen(t->Socket, 5) != 0)
    {
        // Clearing the socket with the state still idle lets the caller try TcpListen again.
        SocketClose(t->Socket);
        t->Socket = nullptr;
        return COMM_ERROR_BIND;
    }
    SocketSetCallback(t->Socket, 1, 100, t, TcpCallback);
    t->State = TCP_STATE_LISTENING;
    return 0;
}

static int TcpConnect(CommTransport *transport, const char *text)
{
    TcpTransport *t = Tcp(transport);
    // A closed link is not idle either; TcpDisconnect has to come before a new connection.
    if (t->State != TCP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    const CommAddressText a = CommParseAddress(text);
    if ((a.Parsed & 3) != 3) return COMM_ERROR_ADDRESS;
    t->PeerSocketAddress = SocketAddressMake(a.Address, a.Port);
    Reset(t);
    t->Socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    if (t->Socket == nullptr) return COMM_ERROR_SOCKET;
    // The outcome is seen later: TcpService goes online once the socket's status reads 1.
    SocketConnect(t->Socket, &t->PeerSocketAddress, sizeof(t->PeerSocketAddress));
    SocketSetCallback(t->Socket, 1, 100, t, TcpCallback);
    t->State = TCP_STATE_CONNECTING;
    return 0;
}

static int TcpDisconnect(CommTransport *transport)
{
    // The rings are left alone, so packets already received can still be read; Reset clears them
    // at the next listen or connect.
    TcpTransport *t = Tcp(transport);
    if (t->Socket != nullptr) SocketClose(t->Socket);
    t->Socket = nullptr;
    t->State = TCP_STATE_IDLE;
    return 0;
}

static void TcpDestroy(CommTransport *transport)
{
    if (transport == nullptr) return;
    TcpTransport *t = Tcp(transport);
    if (t->State == TCP_STATE_ONLINE) t->State = TCP_STATE_CLOSED;
    // The socket goes before the lock, the rings and the object, because its callback holds a
    // pointer to this transport.
    if (t->Socket != nullptr) SocketClose(t->Socket);
    t->Socket = nullptr;
    NetLockDelete(&t->Lock);
    CommRingsFree(&t->In, &t->Out);
    CommDeleteTransport(t);
}

static CommTransport *TcpSetNotify(CommTransport *transport, CommNotifyCallback callback)
{
    return CommNotifyInstall(transport, &Tcp(transport)->Notify, callback);
}

static int TcpStatus(CommTransport *transport)
{
    switch (Tcp(transport)->State)
    {
    case TCP_STATE_IDLE:
    case TCP_STATE_CLOSED: return COMM_STATUS_IDLE;
    case TCP_STATE_CONNECTING:
    case TCP_STATE_LISTENING: return COMM_STATUS_PENDING;
    case TCP_STATE_ONLINE: return COMM_STATUS_ONLINE;
    default: return COMM_STATUS_ERROR;
    }
}

static int TcpSend(CommTransport *transport, const void *payload, int length, int)
{
    TcpTransport *t = Tcp(transport);
    if (t->State != TCP_STATE_ONLINE) return COMM_ERROR_STATE;
    // Here 0 means that the ring is full and the caller may try again later; a packet that was
    // taken gives a positive result.
    if (CommRingFull(&t->Out)) return 0;
    if (length < 0 || length > t->Out.SlotSize - 8) return COMM_ERROR_TOO_LONG;
    // An empty packet would be dropped as a keep-alive by the receiving side, so nothing is
    // queued, and the result looks like that of an accepted send.
    if (length == 0) return CommRingCount(&t->Out) + 1;
    if (payload == nullptr) return COMM_ERROR_TOO_LONG;
    // The service pass queues keep-alives too, so the owner's write of the
    // out ring waits for a pass in progress instead of racing it.
    NetLockAcquire(&t->Lock);
    QueueOut(t, payload, length, NetTickCount());
    NetLockRelease(&t->Lock);
    // The lock must be free again by now, since TcpService takes it itself.
    TcpService(t);
    const int count = CommRingCount(&t->Out);
    // The pass may have sent everything already; a count of 0 would then read as a full ring, so 1
    // is returned.
    return count > 0 ? count : 1;
}

static int TcpTake(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    TcpTransport *t = Tcp(transport);
    // The socket is serviced only when nothing is waiting; packets already in the ring are handed
    // out first.
    if (CommRingEmpty(&t->In)) TcpService(t);
    if (CommRingEmpty(&t->In)) return COMM_ERROR_NOTHING;
    const uint8_t *slot = CommRingSlot(&t->In, t->In.Read);
    return CommTakePacket(&t->In, TCP_SLOT_PAYLOAD, SlotLength(slot), GetU32(slot + TCP_SLOT_TIME), buffer, capacity,
                          arrival, remove);
}

static int TcpPeek(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return TcpTake(transport, buffer, capacity, arrival, false);
}

static int TcpReceive(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return TcpTake(transport, buffer, capacity, arrival, true);
}

// TcpDisconnect stands twice because ending a listen and ending a connection are the same step:
// close the socket and return to idle.
static const CommTransportOps kTcpOps = {
    TcpTransportCreate, TcpDestroy, CommResolveNone, CommReservedNone, TcpListen, TcpDisconnect, TcpConnect,
    TcpDisconnect, TcpSetNotify, TcpStatus, CommTime, TcpSend, TcpPeek, TcpReceive,
};

CommTransport *TcpTransportCreate(int packetSize, int inCount, int outCount)
{
    const int slot = TcpSlotSize(packetSize);
    // This also catches sizes that the mask turns into nothing: 32757 + 11 = 32768, which masks to
    // 0.
    if (slot < 8 || inCount < 1 || outCount < 1) return nullptr;
    TcpTransport *t = CommNewTransport<TcpTransport>();
    if (t == nullptr) return nullptr;
    if (!CommRingsMake(&t->In, &t->Out, slot, inCount, outCount))
    {
        CommDeleteTransport(t);
        return nullptr;
    }
    CommHeaderInit(t, kTcpOps, "TCP");
    // The lock is created after the last step that can fail, so the failure paths above have no
    // lock to delete.
    NetLockInit(&t->Lock);
    t->State = TCP_STATE_IDLE;
    t->SendProgress = -1;
    return t;
}
