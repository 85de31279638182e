/*
 * Holds what the packet transport kinds share: slot rings for queued packets, delivery of
 * notifications, the common header's set-up and stock operations. A kind makes its in and out
 * rings together, fills slots at Write and hands them out from Read through CommTakePacket. Flags
 * gather in the notify words until CommNotifyDeliver passes them on, and the nesting counter there
 * keeps callbacks and observers from being entered again. The rings take no lock here.
 */
#include "net/lib/CommTransport.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetMemory.h"

#include <cstring>

bool CommRingMake(CommRing *ring, int slotSize, int count)
{
    ring->SlotSize = slotSize;
    // A count of zero or less still gives one slot; such a ring is empty and full at once and can
    // hold no packet.
    ring->RingSize = slotSize * (count > 0 ? count : 1);
    ring->Write = 0;
    ring->Read = 0;
    ring->Block = (uint8_t *)NetAlloc(ring->RingSize);
    if (ring->Block != nullptr) std::memset(ring->Block, 0, (size_t)ring->RingSize);
    return ring->Block != nullptr;
}

void CommRingFree(CommRing *ring)
{
    FreeMemoryThunk(ring->Block);
    ring->Block = nullptr;
}

void CommRingReset(CommRing *ring)
{
    ring->Write = 0;
    ring->Read = 0;
}

bool CommRingEmpty(const CommRing *ring)
{
    return ring->Write == ring->Read;
}

int32_t CommRingNext(const CommRing *ring, int32_t offset)
{
    offset += ring->SlotSize;
    return offset >= ring->RingSize ? 0 : offset;
}

bool CommRingFull(const CommRing *ring)
{
    return CommRingNext(ring, ring->Write) == ring->Read;
}

int CommRingCount(const CommRing *ring)
{
    int32_t bytes = ring->Write - ring->Read;
    // Write has wrapped past the end while Read has not. With four slots of 100 bytes, Write 100
    // and Read 300 give -200 + 400 = 200, so two packets.
    if (bytes < 0) bytes += ring->RingSize;
    return ring->SlotSize > 0 ? bytes / ring->SlotSize : 0;
}

int CommRingFreeSlots(const CommRing *ring)
{
    return ring->SlotSize > 0 ? ring->RingSize / ring->SlotSize - CommRingCount(ring) : 0;
}

uint8_t *CommRingSlot(const CommRing *ring, int32_t offset)
{
    return ring->Block + offset;
}

bool CommRingsMake(CommRing *in, CommRing *out, int slotSize, int inCount, int outCount)
{
    // Both blocks are cleared first, so that when the first ring fails the clean-up finds null in
    // the second and not a stray pointer.
    in->Block = nullptr;
    out->Block = nullptr;
    if (CommRingMake(in, slotSize, inCount) && CommRingMake(out, slotSize, outCount)) return true;
    CommRingsFree(in, out);
    return false;
}

void CommRingsFree(CommRing *in, CommRing *out)
{
    CommRingFree(in);
    CommRingFree(out);
}

int CommTakePacket(CommRing *ring, int payloadOffset, int length, uint32_t time, void *buffer, int capacity,
                   uint32_t *arrival, bool remove)
{
    // The caller must know that a packet waits; an empty ring is not checked for here.
    const uint8_t *slot = CommRingSlot(ring, ring->Read);
    if (buffer != nullptr && capacity > 0 && length > 0)
        std::memcpy(buffer, slot + payloadOffset, (size_t)(length < capacity ? length : capacity));
    if (arrival != nullptr) *arrival = time;
    // This comes after the copy, since moving Read on gives the slot back for new packets.
    if (remove) ring->Read = CommRingNext(ring, ring->Read);
    return length;
}

CommTransport *CommNotifyInstall(CommTransport *transport, CommNotifyWords *words, CommNotifyCallback callback)
{
    words->Callback = callback;
    words->Pending |= COMM_NOTIFY_INSTALLED;
    return transport;
}

void CommNotifyDeliver(CommTransport *transport, CommNotifyWords *words)
{
    // A delivery tried from inside a callback or observer returns here and leaves the flags
    // pending for a later call.
    if (words->Nesting != 0 || words->Pending == 0) return;
    words->Nesting++;
    const uint32_t flags = words->Pending;
    if (words->Callback != nullptr) words->Callback(transport, (int)flags);
    words->Nesting--;
    words->Pending = 0;
}

void CommObserveReceived(CommTransport *transport, CommNotifyWords *words, const void *payload, int length,
                         uint32_t arrival)
{
    if (transport->ReceiveObserver == nullptr) return;
    words->Nesting++;
    transport->ReceiveObserver(transport, payload, length, arrival);
    words->Nesting--;
}

void CommHeaderInit(CommTransport *transport, const CommTransportOps &ops, const char *kindName)
{
    transport->Ops = ops;
    transport->SendObserver = nullptr;
    transport->ReceiveObserver = nullptr;
    transport->Reserved0 = 0;
    transport->Owner = nullptr;
    std::memset(transport->KindName, 0, sizeof(transport->KindName));
    // At most seven characters are copied, so the last byte stays the zero set above.
    std::strncpy(transport->KindName, kindName, sizeof(transport->KindName) - 1);
    transport->Reserved1[0] = 0;
    transport->Reserved1[1] = 0;
}

CommAddressText CommParseAddress(const char *text)
{
    CommAddressText a = {};
    a.Parsed = ParseAddressPort(&a.Address, &a.Port, &a.SecondPort, text);
    return a;
}

int CommResolveNone(CommTransport *, const char *, char *, int, int)
{
    return -1;
}

int CommReservedNone(CommTransport *)
{
    return 0;
}

uint32_t CommTime(CommTransport *)
{
    return NetTickCount();
}

void CommRecordAddresses(CommIpTransport *transport, const PlatformSocketAddress &peer)
{
    transport->PeerAddress = SocketAddressHost(peer);
    transport->PeerPort = SocketAddressPort(peer);
    PlatformSocketAddress bound;
    int n = sizeof(bound);
    // Cleared first, so a query that fills nothing leaves address 0 and the LocalAddress fallback
    // below is taken.
    std::memset(&bound, 0, sizeof(bound));
    SocketInfo(transport->Socket, NET_TAG('b', 'i', 'n', 'd'), &bound, &n);
    transport->LocalPort = SocketAddressPort(bound);
    const uint32_t local = SocketAddressHost(bound);
    transport->LocalAddress = local != 0 ? local : LocalAddress();
}
