#pragma once
// Packet transports: one CommTransport per connection attempt, a uniform
// table of fourteen operations in front and a kind-specific body behind. The
// connection utility makes one of each allowed kind and keeps the first that
// comes online; the game link drives the survivor through the table only.
// Kinds: TcpTransport ("TCP"), SrpTransport ("SRP"), UdpTransport ("UDP "),
// TapiTransport ("TAPI") and SerialTransport ("SERIAL").
#include "net/lib/NetLock.h"
#include "net/lib/NetMemory.h"
#include "net/lib/NetSocket.h"
#include "platform/Socket.h"

#include <cstdint>
#include <cstring>
#include <new>

struct CommTransport;

// Notification flags passed to the notify callback.
enum
{
    COMM_NOTIFY_RECEIVED = 1,   // a packet was queued for the owner
    COMM_NOTIFY_INSTALLED = 2,  // the callback was just installed
    COMM_NOTIFY_TICK = 4,       // periodic tick (UdpTransport, every 250 ms)
};

// Status results.
enum
{
    COMM_STATUS_IDLE = 1,
    COMM_STATUS_PENDING = 2,  // connecting or listening
    COMM_STATUS_ONLINE = 3,
    COMM_STATUS_ERROR = 4,
};

// Results of Listen, Connect, Send, Peek and Receive.
enum
{
    COMM_ERROR_STATE = -2,      // not idle / not online, or already has a socket
    COMM_ERROR_ADDRESS = -3,    // the address text lacks what the operation needs
    COMM_ERROR_SOCKET = -4,     // no socket could be created
    COMM_ERROR_BIND = -5,       // binding the local port failed
    COMM_ERROR_TOO_LONG = -6,   // the payload is longer than the kind allows
    COMM_ERROR_NOTHING = -7,    // Peek/Receive: no packet waits
};

// Send flags: bit 0 asks for an unreliable packet in the datagram kinds.
enum
{
    COMM_SEND_UNRELIABLE = 1,
};

typedef void (*CommNotifyCallback)(CommTransport *transport, int flags);
// Send observer: (transport, payload, length, 0) when a packet starts to
// leave. Receive observer: (transport, payload, length, arrival time) when a
// packet is queued for the owner.
typedef void (*CommObserver)(CommTransport *transport, const void *payload, int length, uint32_t time);

// The fourteen operations, in this order. Every operation but Create takes
// the transport first; Create is the kind's constructor, so a transport can
// make another of its own kind.
struct CommTransportOps
{
    // New transport in its idle state, or null when memory runs out.
    CommTransport *(*Create)(int packetSize, int inCount, int outCount);
    // Closes and frees.
    void (*Destroy)(CommTransport *transport);
    // IP kinds: -1 always. Modem and serial kinds list or look up device names.
    int (*Resolve)(CommTransport *transport, const char *name, char *out, int outSize, int separator);
    // Does nothing in every kind.
    int (*Reserved)(CommTransport *transport);
    // 0 started; negative error.
    int (*Listen)(CommTransport *transport, const char *address);
    // 0.
    int (*Unlisten)(CommTransport *transport);
    // 0 started; negative error.
    int (*Connect)(CommTransport *transport, const char *address);
    // 0.
    int (*Disconnect)(CommTransport *transport);
    // Stores the callback and raises pending flag 2; the transport.
    CommTransport *(*SetNotify)(CommTransport *transport, CommNotifyCallback callback);
    // COMM_STATUS_*.
    int (*Status)(CommTransport *transport);
    // Current tick count in milliseconds.
    uint32_t (*Time)(CommTransport *transport);
    // -2 not online; 0 out ring full; -6 too long; length 0: packets still
    // queued + 1; otherwise at least 1 (packets queued after this one, or 1).
    int (*Send)(CommTransport *transport, const void *payload, int length, int flags);
    // Length of the oldest waiting packet, or -7 when none; copies at most
    // capacity bytes; arrival may be null.
    int (*Peek)(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival);
    // As Peek, and removes the packet when the result is not negative.
    int (*Receive)(CommTransport *transport, void *buffer, int capacity, uint32_t *arrival);
};

// The header every kind starts with.
struct CommTransport
{
    CommTransportOps Ops;
    CommObserver SendObserver;     // may be null; installed by the owner
    CommObserver ReceiveObserver;  // may be null; installed by the owner
    uint32_t Reserved0;
    void *Owner;                   // the owner's own data; never read by the transport
    char KindName[8];              // "TCP", "SRP", "UDP ", "TAPI", "SERIAL"
    uint32_t Reserved1[2];
};

// A ring of fixed-size slots carved from one block: empty when write equals
// read, full when advancing write would make it equal read, so n slots hold
// at most n - 1 packets. Offsets are bytes and advance by one slot.
struct CommRing
{
    int32_t SlotSize;
    int32_t RingSize;
    int32_t Write;
    int32_t Read;
    uint8_t *Block;
};

// The notification words every IP kind ends with, after its lock.
struct CommNotifyWords
{
    int32_t Nesting;            // raised while a callback or observer runs
    uint32_t Pending;           // COMM_NOTIFY_* flags waiting for delivery
    CommNotifyCallback Callback;
};

// The header of the three IP kinds, after the common one.
struct CommIpTransport : CommTransport
{
    uint32_t BytesSent;
    uint32_t BytesReceived;
    uint32_t PacketsSent;
    uint32_t PacketsReceived;
    uint32_t LocalAddress;  // IPv4, first octet most significant
    uint32_t PeerAddress;
    uint16_t LocalPort;
    uint16_t PeerPort;
    CommIpTransport *Next;  // the list of all UdpTransport objects
    NetSocket *Socket;      // null when none
    PlatformSocketAddress PeerSocketAddress;
    int32_t State;          // kind-specific
};

// Constructors of the kinds (slot 0 of their tables).
CommTransport *TcpTransportCreate(int packetSize, int inCount, int outCount);
CommTransport *SrpTransportCreate(int packetSize, int inCount, int outCount);
CommTransport *UdpTransportCreate(int packetSize, int inCount, int outCount);
// Null: this system carries no telephony service, so no modem kind is offered.
CommTransport *TapiTransportCreate(int packetSize, int inCount, int outCount);
// A serial line: "DEVICE:options", options comma-separated, a decimal baud
// rate, "+RTS"/"-RTS" and "+CTS"/"-CTS".
CommTransport *SerialTransportCreate(int packetSize, int inCount, int outCount);

// Shared helpers of the kinds.

// Allocates count slots of slotSize bytes; false when memory runs out.
bool CommRingMake(CommRing *ring, int slotSize, int count);
void CommRingFree(CommRing *ring);
void CommRingReset(CommRing *ring);
bool CommRingEmpty(const CommRing *ring);
bool CommRingFull(const CommRing *ring);
// The offset one slot after offset.
int32_t CommRingNext(const CommRing *ring, int32_t offset);
// Packets between read and write.
int CommRingCount(const CommRing *ring);
// Slots not in use, the one a ring never fills included.
int CommRingFreeSlots(const CommRing *ring);
uint8_t *CommRingSlot(const CommRing *ring, int32_t offset);

// Both rings of a kind with slots of one size; false (neither kept) when memory runs out.
bool CommRingsMake(CommRing *in, CommRing *out, int slotSize, int inCount, int outCount);
void CommRingsFree(CommRing *in, CommRing *out);
// Peek and Receive over the in ring's oldest packet, whose payload lies at
// the offset in its slot: copies at most capacity bytes, gives the time, and
// removes the packet when asked; the packet's full length.
int CommTakePacket(CommRing *ring, int payloadOffset, int length, uint32_t time, void *buffer, int capacity,
                   uint32_t *arrival, bool remove);

// A kind's record from the library's allocation entry, zero-filled and
// constructed (its lock holds a mutex); null when memory runs out.
template <typename T> T *CommNewTransport()
{
    void *block = NetAlloc((int)sizeof(T));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, sizeof(T));
    return new (block) T();
}

template <typename T> void CommDeleteTransport(T *transport)
{
    transport->~T();
    FreeMemoryThunk(transport);
}

// SetNotify of the IP kinds: stores the callback and raises pending flag 2.
CommTransport *CommNotifyInstall(CommTransport *transport, CommNotifyWords *words, CommNotifyCallback callback);
// When nothing is being notified and flags wait: raises the nesting counter,
// calls the callback (if any) with the flags, lowers it and clears the flags.
void CommNotifyDeliver(CommTransport *transport, CommNotifyWords *words);
// Calls the receive observer (if any) with the nesting counter raised.
void CommObserveReceived(CommTransport *transport, CommNotifyWords *words, const void *payload, int length,
                         uint32_t arrival);
// Copies the kind name, the common header's defaults and clears the observers.
void CommHeaderInit(CommTransport *transport, const CommTransportOps &ops, const char *kindName);
// An address text read by ParseAddressPort: bit 0 of Parsed an address, bit 1
// a port, 4 added for a second port.
struct CommAddressText
{
    int Parsed;
    uint32_t Address;
    uint16_t Port;
    uint16_t SecondPort;
};
CommAddressText CommParseAddress(const char *text);
// Resolve of the IP kinds: -1 always (addresses are given as numbers).
int CommResolveNone(CommTransport *transport, const char *name, char *out, int outSize, int separator);
// The reserved slot: does nothing.
int CommReservedNone(CommTransport *transport);
// The tick count of the network library.
uint32_t CommTime(CommTransport *transport);
// Records the peer and local addresses of an online IP transport from the
// given peer socket address and the socket's bound address; the local
// address comes from the socket when it is bound to one, else LocalAddress.
void CommRecordAddresses(CommIpTransport *transport, const PlatformSocketAddress &peer);
