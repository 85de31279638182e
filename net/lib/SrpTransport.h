#pragma once
// The stop-and-wait datagram transport ("SRP"): one datagram per packet, a
// control byte in front. Reliable packets carry a 6-bit sequence and wait
// for their acknowledgement one at a time; unreliable ones leave at once.
#include "net/lib/CommTransport.h"

enum
{
    SRP_STATE_IDLE = 0,
    SRP_STATE_CONNECTING = 1,
    SRP_STATE_LISTENING = 2,
    SRP_STATE_ONLINE = 3,
    SRP_STATE_CLOSED = 4,

    SRP_CONNECT = 16,
    SRP_ANNOUNCE = 17,
    SRP_ACCEPT = 18,
    SRP_KEEPALIVE = 19,
    SRP_DISCONNECT = 20,
    SRP_UNRELIABLE = 64,
    SRP_RELIABLE = 128,
    SRP_ACK = 192,

    SRP_REPEAT_MS = 250,
    SRP_HANDSHAKE_MS = 1000,
    SRP_KEEPALIVE_MS = 5000,
};

// In slot: arrival time, datagram length (control byte included), the
// datagram. Out slot: time last sent (0 never), payload length, control
// byte, payload.
struct SrpTransport : CommIpTransport
{
    int32_t InSlotSize;
    int32_t UnreliableReserve;  // in count / 8
    CommRing In;
    CommRing Out;
    uint32_t LastSend;
    int32_t NextUnreliable;     // 0..63
    int32_t NextReliable;       // 0..63
    int32_t LastReceived;       // last reliable sequence delivered; -1 after reset
    bool PeerGiven;             // Listen was told the peer's address
    NetLock Lock;
    CommNotifyWords Notify;
};

// (size + 14) & 0x7ffc; the largest payload is slot - 11.
int SrpSlotSize(int packetSize);
// One service pass (what the socket callback, Send and an empty Peek run).
void SrpService(SrpTransport *transport);
