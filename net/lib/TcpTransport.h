#pragma once
// The stream transport ("TCP"): each packet is a 16-bit little-endian length
// and that many payload bytes; a zero length is a keep-alive that is never
// delivered. One connection per transport.
#include "net/lib/CommTransport.h"

enum
{
    TCP_STATE_IDLE = 1,
    TCP_STATE_CONNECTING = 2,
    TCP_STATE_LISTENING = 3,
    TCP_STATE_ONLINE = 4,
    TCP_STATE_CLOSED = 5,
    // An idle online link sends a keep-alive after this long without a write.
    TCP_KEEPALIVE_MS = 50,
};

// A slot of either ring: time (queue time out, first byte's time in), the
// payload length (16-bit signed) and the payload.
struct TcpTransport : CommIpTransport
{
    int32_t ReceiveProgress;  // bytes of the incoming packet (length field included) read so far
    CommRing In;
    int32_t SendProgress;     // bytes of the outgoing packet written; -1 when none is under way
    CommRing Out;
    uint32_t LastWrite;       // time of the last write to the socket
    NetLock Lock;
    CommNotifyWords Notify;
};

// Slot size for a packet size: (size + 11) & 0x7ffc; the largest payload is slot - 8.
int TcpSlotSize(int packetSize);
// One service pass (what the socket callback, Send and an empty Peek run).
void TcpService(TcpTransport *transport);
