// The packet transports' fuzz harness: the network recording links in
// playback, serving a fuzz input as what one transport's socket receives and
// as what its owner does. The input is a run of steps, each an operation
// byte, a length byte and that many bytes:
//   op & 3 == 0: the bytes arrive from the peer (one datagram, or stream bytes)
//   op & 3 == 1: the bytes arrive from a stranger
//   op & 3 == 2: the owner sends them (unreliable when op & 4)
//   op & 3 == 3: the clock advances by length x 4 ms
// Bit 3 of the operation adds 256 to the length.
// After every step the transport is serviced and its packets are received.
// No socket is opened and no thread started. Included by one source of each
// transport fuzz target.
#pragma once
#include "FuzzSteps.h"
#include "net/lib/CommTransport.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetRecordLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct FuzzTransportFeed
{
    const uint8_t *Chunk;      // bytes waiting to be received
    int ChunkLeft;
    bool Datagram;             // a read takes the whole chunk, then the sender is asked for
    bool AddressNext;
    bool FromStranger;
    uint32_t Clock;
    uint16_t PeerPort;
};

static FuzzTransportFeed gFeed;

static bool FeedPlayback()
{
    return true;
}

// Every recorded value is the clock (non-zero: sockets are made, and a
// connecting stream is reported connected while the clock reads 1).
static uint32_t FeedValue(uint32_t)
{
    return gFeed.Clock;
}

// A receive takes the waiting bytes (up to its room; a datagram's excess is
// lost as the system would cut it); after a datagram the sender's address is
// the peer's or a stranger's. Other reads get nothing.
static int FeedBytes(int, void *data, int capacity)
{
    if (gFeed.AddressNext)
    {
        gFeed.AddressNext = false;
        if (data == nullptr || capacity < (int)sizeof(PlatformSocketAddress)) return 0;
        const PlatformSocketAddress from =
            SocketAddressMake(gFeed.FromStranger ? 0x7F000002u : 0x7F000001u, gFeed.PeerPort);
        std::memcpy(data, &from, sizeof(from));
        return (int)sizeof(from);
    }
    if (gFeed.ChunkLeft <= 0 || data == nullptr || capacity <= 0) return 0;
    const int n = gFeed.ChunkLeft < capacity ? gFeed.ChunkLeft : capacity;
    std::memcpy(data, gFeed.Chunk, (size_t)n);
    gFeed.Chunk += n;
    gFeed.ChunkLeft -= n;
    if (gFeed.Datagram)
    {
        gFeed.ChunkLeft = 0;
        gFeed.AddressNext = true;
    }
    return n;
}

static void FeedStart(uint16_t peerPort, bool datagram)
{
    gFeed = {nullptr, 0, datagram, false, false, 1, peerPort};
    gNetRecordLinks = {FeedPlayback, FeedValue, FeedBytes};
}

// Offers bytes to the next receives, from the peer or a stranger.
static void FeedChunk(const uint8_t *bytes, int length, bool stranger)
{
    gFeed.Chunk = bytes;
    gFeed.ChunkLeft = length;
    gFeed.FromStranger = stranger;
    gFeed.AddressNext = false;
}

// Takes every waiting packet, checking the lengths against the kind's limit.
static void FeedDrain(CommTransport *t, int maxPayload)
{
    static uint8_t buffer[65536];
    for (int i = 0; i < 64; i++)
    {
        const int peeked = t->Ops.Peek(t, buffer, sizeof(buffer), nullptr);
        const int got = t->Ops.Receive(t, buffer, sizeof(buffer), nullptr);
        if (got != peeked) std::abort();
        if (got == COMM_ERROR_NOTHING) return;
        if (got < 0 || got > maxPayload) std::abort();
    }
}

// Runs the steps of the input against the transport; service is the kind's pass.
static void FeedRun(CommTransport *t, const uint8_t *data, size_t size, int maxPayload,
                    void (*service)(CommTransport *))
{
    static uint8_t chunk[1024];
    size_t at = 0;
    FuzzStep step;
    // Bit 3 of the operation adds 256 to the length (datagrams up to 511 bytes).
    while (FuzzNextStep(data, size, &at, true, &step))
    {
        const int op = step.Op;
        const int n = step.Count;
        std::memcpy(chunk, step.Bytes, (size_t)n);
        switch (op & 3)
        {
        case 0:
        case 1:
            FeedChunk(chunk, n, (op & 3) == 1);
            service(t);
            // A datagram not read (a full ring) is gone, as the system would drop it.
            gFeed.ChunkLeft = 0;
            break;
        case 2:
        {
            const int r = t->Ops.Send(t, chunk, n, (op & 4) != 0 ? COMM_SEND_UNRELIABLE : 0);
            if (r < COMM_ERROR_TOO_LONG) std::abort();
            break;
        }
        default: gFeed.Clock += (uint32_t)n * 4 + 1; break;
        }
        FeedDrain(t, maxPayload);
    }
}

// Frees the socket records the transport closed (the idle sweep's work).
static void FeedSweep()
{
    NetSocket *head = SocketLiveHead();
    SocketIdleSweep(&head);
}
