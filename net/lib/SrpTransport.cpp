/*
 * Runs a two-party link over one datagram socket: a handshake, then packets sent as single
 * datagrams behind a control byte. After SrpListen or SrpConnect opens the socket, SrpService does
 * the work each time the socket callback, a reliable send or a read from an empty in ring calls
 * it. Under the lock, a pass repeats the handshake, drains the socket into the in ring, sends or
 * repeats the oldest waiting packet and delivers notifications. A closed link must pass through
 * SrpDisconnect before it can be reopened.
 */
#include "net/lib/SrpTransport.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"

#include <cstring>
#include <new>

enum
{
    SRP_SLOT_TIME = 0,
    SRP_SLOT_LENGTH = 4,
    SRP_SLOT_DATA = 8,  // in: the datagram; out: control byte then payload
};

static SrpTransport *Srp(CommTransport *transport)
{
    return static_cast<SrpTransport *>(transport);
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

// Rounding down to a multiple of four still leaves room for packetSize: 100 gives 114 & 0x7ffc =
// 112, whose largest payload is 101. From 32754 up the mask wraps, and 32754 itself yields 0.
int SrpSlotSize(int packetSize)
{
    return (packetSize + 14) & 0x7ffc;
}

static int SrpCallback(NetSocket *, int, void *data)
{
    SrpService((SrpTransport *)data);
    return 0;
}

static bool SameHost(const PlatformSocketAddress &a, const PlatformSocketAddress &b)
{
    return a.Family == b.Family && std::memcmp(a.Address, b.Address, 4) == 0;
}

static bool SameAddress(const PlatformSocketAddress &a, const PlatformSocketAddress &b)
{
    return SameHost(a, b) && a.Port == b.Port;
}

static bool PeerKnown(const SrpTransport *t)
{
    return SocketAddressHost(t->PeerSocketAddress) != 0 && SocketAddressPort(t->PeerSocketAddress) != 0;
}

static bool SendDatagram(SrpTransport *t, const uint8_t *data, int length, uint32_t now)
{
    const int sent = SocketSend(t->Socket, data, length, 0, &t->PeerSocketAddress, sizeof(t->PeerSocketAddress));
    if (sent != length) return false;
    t->LastSend = now;
    t->BytesSent += (uint32_t)length;
    t->PacketsSent++;
    return true;
}

static void SendControl(SrpTransport *t, int control, uint32_t now)
{
    const uint8_t byte = (uint8_t)control;
    SendDatagram(t, &byte, 1, now);
}

// Delivers the datagram in the in slot at write: the write offset advances,
// the owner is told and the observer sees the payload.
static void Deliver(SrpTransport *t, uint8_t *slot, int length)
{
    // Until this step the slot is free, so a refused datagram is overwritten by the next receive.
    // The owner's callback waits for CommNotifyDeliver at the end of the pass.
    t->In.Write = CommRingNext(&t->In, t->In.Write);
    t->Notify.Pending |= COMM_NOTIFY_RECEIVED;
    CommObserveReceived(t, &t->Notify, slot + SRP_SLOT_DATA + 1, length - 1, GetU32(slot + SRP_SLOT_TIME));
}

// Whether a datagram from this sender belongs to the link. Once the peer is
// known only the peer is heard; a listener told the peer's address hears
// only that host; a listener told nothing takes the first connect request.
static bool Accepts(const SrpTransport *t, const PlatformSocketAddress &from, int control)
{
    if (t->State == SRP_STATE_ONLINE) return SameAddress(from, t->PeerSocketAddress);
    // An announcement may come from another port of the peer's host; Dispatch adopts that port, so
    // the next connect request goes there.
    if (t->State == SRP_STATE_CONNECTING)
        return control == SRP_ANNOUNCE ? SameHost(from, t->PeerSocketAddress) : SameAddress(from, t->PeerSocketAddress);
    if (control != SRP_CONNECT) return false;
    return !t->PeerGiven || SameHost(from, t->PeerSocketAddress);
}

// Handles one received datagram; false when a delivery was refused (the
// receive loop then ends).
static bool Dispatch(SrpTransport *t, uint8_t *slot, int length, const PlatformSocketAddress &from, uint32_t now)
{
    const int control = slot[SRP_SLOT_DATA];
    if (!Accepts(t, from, control)) return true;
    // The top two bits sort the control byte: below 64 link control, then unreliable, reliable
    // and, from 192, acknowledgements. 197 acknowledges sequence 5.
    if (control < SRP_UNRELIABLE)
    {
        if (control == SRP_CONNECT)
        {
            if (t->State == SRP_STATE_LISTENING)
            {
                t->PeerSocketAddress = from;
                CommRecordAddresses(t, from);
                t->State = SRP_STATE_ONLINE;
            }
            // Sent even when already online, since a repeated request suggests that the earlier
            // accept was lost.
            SendControl(t, SRP_ACCEPT, now);
        }
        else if (control == SRP_ANNOUNCE && t->State == SRP_STATE_CONNECTING)
            t->PeerSocketAddress = from;
        else if (control == SRP_ACCEPT && t->State == SRP_STATE_CONNECTING)
        {
            CommRecordAddresses(t, t->PeerSocketAddress);
            t->State = SRP_STATE_ONLINE;
        }
        else if (control == SRP_DISCONNECT && t->State == SRP_STATE_ONLINE)
            t->State = SRP_STATE_CLOSED;
        return true;
    }
    if (t->State != SRP_STATE_ONLINE) return true;
    const int sequence = control & 63;
    if (control >= SRP_ACK)
    {
        if (!CommRingEmpty(&t->Out) && (CommRingSlot(&t->Out, t->Out.Read)[SRP_SLOT_DATA] & 63) == sequence)
            t->Out.Read = CommRingNext(&t->Out, t->Out.Read);
        return true;
    }
    if (control >= SRP_RELIABLE)
    {
        // Without an acknowledgement the peer keeps the packet and sends it again, so refusing
        // loses nothing.
        if (CommRingFull(&t->In)) return false;
        // Sequences wrap after 63, and the -1 set by Reset makes 0 the first one accepted. A
        // repeat of the last packet is acknowledged again, as the first acknowledgement may be
        // lost, but not delivered twice.
        if (sequence != ((t->LastReceived + 1) & 63))
        {
            if (sequence == t->LastReceived) SendControl(t, SRP_ACK + sequence, now);
            return true;
        }
        t->LastReceived = sequence;
        Deliver(t, slot, length);
        SendControl(t, SRP_ACK + sequence, now);
        return true;
    }
    // The last free slots are kept for reliable packets. An in count of 32 gives a reserve of 4,
    // so at least 5 must be free, or the datagram is dropped.
    if (CommRingFull(&t->In) || CommRingFreeSlots(&t->In) <= t->UnreliableReserve) return false;
    Deliver(t, slot, length);
    return true;
}

static void ReceiveDatagrams(SrpTransport *t, uint32_t now)
{
    while (t->State == SRP_STATE_CONNECTING || t->State == SRP_STATE_LISTENING || t->State == SRP_STATE_ONLINE)
    {
        // The slot at write is never holding a packet, so it takes the datagram.
        uint8_t *slot = CommRingSlot(&t->In, t->In.Write);
        PlatformSocketAddress from;
        int n = sizeof(from);
        // The read offers two bytes more than a legal datagram needs, so that an oversized one
        // shows in got: with a 112-byte slot it takes up to 104, and 102 is the limit below.
        const int got = SocketReceive(t->Socket, slot + SRP_SLOT_DATA, t->In.SlotSize - SRP_SLOT_DATA, 0, &from, &n);
        if (got == 0) return;
        if (got < 0)
        {
            // A peer that is not there (yet) makes the system report a refusal; that is no failure of the link.
            if (got == NET_SOCKET_REFUSED || got == NET_SOCKET_UNREACHABLE) continue;
            t->State = SRP_STATE_CLOSED;
            return;
        }
        // Longer than a control byte and the largest payload: cut by the read or out of the protocol.
        if (got > t->In.SlotSize - 10) continue;
        // The arrival time comes in the first four bytes of Zero, high byte first. They are
        // cleared because Dispatch may keep from as the peer address for sending.
        const uint32_t arrival = (uint32_t)from.Zero[0] << 24 | (uint32_t)from.Zero[1] << 16 |
                                 (uint32_t)from.Zero[2] << 8 | from.Zero[3];
        std::memset(from.Zero, 0, sizeof(from.Zero));
        PutU32(slot + SRP_SLOT_TIME, arrival);
        PutU32(slot + SRP_SLOT_LENGTH, (uint32_t)got);
        if (!Dispatch(t, slot, got, from, now)) return;
    }
}

void SrpService(SrpTransport *t)
{
    // If another pass or an unreliable send holds the lock, this returns without waiting and
    // leaves the work to a later pass.
    if (!NetLockTry(&t->Lock)) return;
    uint32_t now = NetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. Reset sets LastSend 5000 ms
    // back, so the first request is due at once.
    if ((t->State == SRP_STATE_CONNECTING || t->State == SRP_STATE_LISTENING) && PeerKnown(t) &&
        now - t->LastSend >= SRP_HANDSHAKE_MS)
        SendControl(t, t->State == SRP_STATE_CONNECTING ? SRP_CONNECT : SRP_ANNOUNCE, now);
    ReceiveDatagrams(t, now);
    if (t->State == SRP_STATE_ONLINE)
    {
        now = NetTickCount();
        if (CommRingEmpty(&t->Out))
        {
            if (now - t->LastSend > SRP_KEEPALIVE_MS) SendControl(t, SRP_KEEPALIVE, now);
        }
        else
        {
            // Only the packet at read is in flight. It repeats every 250 ms until its
            // acknowledgement moves the read offset or the link leaves ONLINE.
            uint8_t *slot = CommRingSlot(&t->Out, t->Out.Read);
            const uint32_t sentAt = GetU32(slot + SRP_SLOT_TIME);
            if (sentAt == 0 || now - sentAt >= SRP_REPEAT_MS)
            {
                const int length = (int)GetU32(slot + SRP_SLOT_LENGTH);
                if (sentAt == 0 && t->SendObserver != nullptr)
                    t->SendObserver(t, slot + SRP_SLOT_DATA + 1, length, 0);
                // 0 means never sent, so a tick count of 0 is stored as 1. A failed send keeps the
                // old stamp, and the next pass tries again.
                if (SendDatagram(t, slot + SRP_SLOT_DATA, length + 1, now)) PutU32(slot + SRP_SLOT_TIME, now != 0 ? now : 1);
            }
        }
    }
    CommNotifyDeliver(t, &t->Notify);
    NetLockRelease(&t->Lock);
}

static void Reset(SrpTransport *t)
{
    CommRingReset(&t->In);
    CommRingReset(&t->Out);
    t->LastSend = NetTickCount() - 5000;
    t->LastReceived = -1;
}

// A datagram socket bound to the port on all interfaces, or an error code.
static int OpenBound(SrpTransport *t, uint16_t port)
{
    t->Socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    if (t->Socket == nullptr) return COMM_ERROR_SOCKET;
    const PlatformSocketAddress local = SocketAddressMake(0, port);
    if (SocketBind(t->Socket, &local, sizeof(local)) != 0)
    {
        SocketClose(t->Socket);
        t->Socket = nullptr;
        return COMM_ERROR_BIND;
    }
    // The callback can run SrpService from here on, but while the state is IDLE a pass neither
    // sends nor reads; the callers set the state last, after the peer address.
    SocketSetCallback(t->Socket, 1, 100, t, SrpCallback);
    return 0;
}

static int SrpListen(CommTransport *transport, const char *text)
{
    SrpTransport *t = Srp(transport);
    if (t->State != SRP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    const CommAddressText a = CommParseAddress(text);
    if ((a.Parsed & 2) == 0) return COMM_ERROR_ADDRESS;
    Reset(t);
    const int opened = OpenBound(t, a.Port);
    if (opened != 0) return opened;
    std::memset(&t->PeerSocketAddress, 0, sizeof(t->PeerSocketAddress));
    t->PeerGiven = (a.Parsed & 1) != 0;
    // With one port the peer is taken to be one above it: listening on 6000 expects 6001, the port
    // SrpConnect binds when told 6000.
    if (t->PeerGiven)
        t->PeerSocketAddress = SocketAddressMake(a.Address, (a.Parsed & 4) != 0 ? a.SecondPort : (uint16_t)(a.Port + 1));
    t->State = SRP_STATE_LISTENING;
    return 0;
}

static int SrpConnect(CommTransport *transport, const char *text)
{
    SrpTransport *t = Srp(transport);
    if (t->State != SRP_STATE_IDLE || t->Socket != nullptr) return COMM_ERROR_STATE;
    const CommAddressText a = CommParseAddress(text);
    if ((a.Parsed & 3) != 3) return COMM_ERROR_ADDRESS;
    const uint16_t local = (a.Parsed & 4) != 0 ? a.Port : (uint16_t)(a.Port + 1);
    const uint16_t peer = (a.Parsed & 4) != 0 ? a.SecondPort : a.Port;
    Reset(t);
    const int opened = OpenBound(t, local);
    if (opened != 0) return opened;
    t->PeerSocketAddress = SocketAddressMake(a.Address, peer);
    t->PeerGiven = true;
    t->State = SRP_STATE_CONNECTING;
    return 0;
}

// Works from any state and sends the peer nothing. A CLOSED link needs this call, as SrpListen and
// SrpConnect demand IDLE and no socket.
static int SrpDisconnect(CommTransport *transport)
{
    SrpTransport *t = Srp(transport);
    if (t->Socket != nullptr) SocketClose(t->Socket);
    t->Socket = nullptr;
    t->State = SRP_STATE_IDLE;
    return 0;
}

static void SrpDestroy(CommTransport *transport)
{
    if (transport == nullptr) return;
    SrpTransport *t = Srp(transport);
    if (t->State == SRP_STATE_ONLINE)
    {
        SendControl(t, SRP_DISCONNECT, NetTickCount());
        t->State = SRP_STATE_CLOSED;
    }
    // The socket goes before the lock and the rings, because its callback runs SrpService, which
    // uses both.
    if (t->Socket != nullptr) SocketClose(t->Socket);
    t->Socket = nullptr;
    NetLockDelete(&t->Lock);
    CommRingsFree(&t->In, &t->Out);
    CommDeleteTransport(t);
}

static CommTransport *SrpSetNotify(CommTransport *transport, CommNotifyCallback callback)
{
    return CommNotifyInstall(transport, &Srp(transport)->Notify, callback);
}

static int SrpStatus(CommTransport *transport)
{
    switch (Srp(transport)->State)
    {
    case SRP_STATE_IDLE:
    case SRP_STATE_CLOSED: return COMM_STATUS_IDLE;
    case SRP_STATE_CONNECTING:
    case SRP_STATE_LISTENING: return COMM_STATUS_PENDING;
    case SRP_STATE_ONLINE: return COMM_STATUS_ONLINE;
    default: return COMM_STATUS_ERROR;
    }
}

// Returns 0 for a full out ring, otherwise an error code or at least 1. A reliable packet yields
// the number waiting; an empty payload queues nothing and returns the number a queued one would
// have made.
static int SrpSend(CommTransport *transport, const void *payload, int length, int flags)
{
    SrpTransport *t = Srp(transport);
    if (t->State != SRP_STATE_ONLINE) return COMM_ERROR_STATE;
    if (CommRingFull(&t->Out)) return 0;
    if (length < 0 || length > t->Out.SlotSize - 11) return COMM_ERROR_TOO_LONG;
    if (length == 0) return CommRingCount(&t->Out) + 1;
    if (payload == nullptr) return COMM_ERROR_TOO_LONG;
    // The slot at write is free until the write offset moves.
    uint8_t *slot = CommRingSlot(&t->Out, t->Out.Write);
    PutU32(slot + SRP_SLOT_TIME, 0);
    PutU32(slot + SRP_SLOT_LENGTH, (uint32_t)length);
    std::memcpy(slot + SRP_SLOT_DATA + 1, payload, (size_t)length);
    // The write offset stays put, so an unreliable packet only borrows the slot: it is sent once,
    // never repeated, and 1 is returned even if the socket refuses it.
    if ((flags & COMM_SEND_UNRELIABLE) != 0)
    {
        slot[SRP_SLOT_DATA] = (uint8_t)(SRP_UNRELIABLE + t->NextUnreliable);
        t->NextUnreliable = (t->NextUnreliable + 1) & 63;
        if (t->SendObserver != nullptr) t->SendObserver(t, payload, length, 0);
        NetLockAcquire(&t->Lock);
        SendDatagram(t, slot + SRP_SLOT_DATA, length + 1, NetTickCount());
        NetLockRelease(&t->Lock);
        return 1;
    }
    slot[SRP_SLOT_DATA] = (uint8_t)(SRP_RELIABLE + t->NextReliable);
    t->NextReliable = (t->NextReliable + 1) & 63;
    // This publishes the packet to any service pass, so the slot must be complete by now; time 0
    // makes the first send due at once.
    t->Out.Write = CommRingNext(&t->Out, t->Out.Write);
    SrpService(t);
    const int count = CommRingCount(&t->Out);
    return count > 0 ? count : 1;
}

static int SrpTake(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival, bool remove)
{
    SrpTransport *t = Srp(transport);
    if (CommRingEmpty(&t->In)) SrpService(t);
    if (CommRingEmpty(&t->In)) return COMM_ERROR_NOTHING;
    const uint8_t *slot = CommRingSlot(&t->In, t->In.Read);
    return CommTakePacket(&t->In, SRP_SLOT_DATA + 1, (int)GetU32(slot + SRP_SLOT_LENGTH) - 1,
                          GetU32(slot + SRP_SLOT_TIME), buffer, capacity, arrival, remove);
}

static int SrpPeek(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return SrpTake(transport, buffer, capacity, arrival, false);
}

static int SrpReceive(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival)
{
    return SrpTake(transport, buffer, capacity, arrival, true);
}

static const CommTransportOps kSrpOps = {
    SrpTransportCreate, SrpDestroy, CommResolveNone, CommReservedNone, SrpListen, SrpDisconnect, SrpConnect,
    SrpDisconnect, SrpSetNotify, SrpStatus, CommTime, SrpSend, SrpPeek, SrpReceive,
};

CommTransport *SrpTransportCreate(int packetSize, int inCount, int outCount)
{
    const int slot = SrpSlotSize(packetSize);
    // A slot of 12 is the least that holds a payload: 12 - 11 is one byte.
    if (slot < 12 || inCount < 1 || outCount < 1) return nullptr;
    SrpTransport *t = CommNewTransport<SrpTransport>();
    if (t == nullptr) return nullptr;
    if (!CommRingsMake(&t->In, &t->Out, slot, inCount, outCount))
    {
        CommDeleteTransport(t);
        return nullptr;
    }
    CommHeaderInit(t, kSrpOps, "SRP");
    NetLockInit(&t->Lock);
    t->InSlotSize = slot;
    t->UnreliableReserve = inCount / 8;
    t->State = SRP_STATE_IDLE;
    t->LastReceived = -1;
    return t;
}
