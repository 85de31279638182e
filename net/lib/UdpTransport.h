#pragma once
// The windowed datagram transport ("UDP "): reliable and unreliable packets
// over IPv4 datagrams, a connection id that lets connections share a local
// port, a 2048-byte send window, bundles of up to eight new packets with
// repetition of older unacknowledged ones, cumulative and negative
// acknowledgements, and a dead-peer time-out. All transports of the kind
// share one receive area, one lock and one service routine.
#include "net/lib/CommTransport.h"

enum
{
    UDP_STATE_BIND_FAILED = 0,
    UDP_STATE_IDLE = 1,
    UDP_STATE_CONNECTING = 2,
    UDP_STATE_LISTENING = 3,
    UDP_STATE_CONNECTED = 4,
    UDP_STATE_CLOSED = 5,

    // Word 0 of the control records.
    UDP_CONNECT = 1,
    UDP_ACCEPT = 2,
    UDP_DISCONNECT = 3,
    UDP_NAK = 4,
    UDP_ANNOUNCE = 5,
    UDP_UNRELIABLE = 6,
    UDP_FIRST_SEQUENCE = 101,

    UDP_DATAGRAM_MAX = 544,   // header words included
    UDP_WINDOW = 2048,
    UDP_BUNDLE_PAYLOAD = 536,
    UDP_BUNDLE_NEW = 8,
    UDP_LONG_PACKET = 250,
    UDP_REPEAT_PAYLOAD = 64,
    UDP_DEAD_PEER_MS = 120000,
    UDP_TICK_MS = 250,
    // Length of a connection name: "#" and 16 hexadecimal digits.
    UDP_NAME_LENGTH = 17,
};

// A slot of either ring: payload length, time (queue time out, arrival in),
// word 0, word 1, payload. The out ring's write offset is the end, its read
// offset the oldest packet not yet acknowledged.
struct UdpTransport : CommIpTransport
{
    uint32_t ConnectionId;      // hash of the connection name; 0 when none was given
    CommRing In;
    uint32_t ExpectedSequence;  // next reliable sequence to deliver
    uint32_t AcknowledgedValue; // the expected sequence when the last acknowledgement left
    int32_t ReceivedSinceAck;   // reliable payload bytes delivered since the last non-unreliable send
    CommRing Out;
    int32_t NextToSend;         // first packet not yet sent, between the oldest and the end
    uint32_t NextSequence;
    int32_t LastSendError;
    uint32_t LastSendTime;
    uint32_t LastReceiveTime;
    uint32_t LastTickTime;
    bool PeerGiven;             // Listen was told the peer's address: only that host is accepted
    NetLock Lock;               // guards SetNotify only
    CommNotifyWords Notify;
};

// (size + 19) & 0x7ffc; the largest payload is slot - 16.
int UdpSlotSize(int packetSize);
// The connection id of an address text: the hash over "#" and what follows
// it; the given id when the text has no "#".
uint32_t UdpConnectionId(const char *text, uint32_t id);
// Whether an address text's connection name, when it has one, is "#" and
// 16 hexadecimal digits (UdpConnectionName.h makes them).
bool UdpConnectionNameValid(const char *text);
// Bytes the bundler may send now: the window less what is in flight, at
// least 256 when the last send is more than 250 ms old; 0 or less sends nothing.
int UdpSendBudget(const UdpTransport *transport, uint32_t now);
// The shared service (what the socket callbacks run): reads and serves every
// transport of the kind until no datagram waits, or counts a missed pass
// when another thread holds the shared lock.
void UdpServiceAll();
// Passes the shared service missed since it last ran.
int UdpMissedPasses();
// The shared redundancy allowance (for tests).
uint32_t UdpRedundancyAllowance();
