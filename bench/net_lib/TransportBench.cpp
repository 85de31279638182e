// The windowed datagram transport's throughput: reliable 200-byte packets
// from a caller to a listener over the loopback interface, both serviced on
// this thread through the shared service (one item: one packet queued,
// carried and received in order).
#include "net/lib/NetAddress.h"
#include "net/lib/UdpTransport.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Binds a datagram socket to loopback port zero, reads back the port the system chose and closes
// the socket, so that a transport can then bind that number itself.
uint16_t FreePort()
{
    PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    PlatformSocketAddress a = SocketAddressMake(0x7F000001u, 0);
    PlatformSocketBind(s, &a, sizeof(a));
    int n = sizeof(a);
    PlatformSocketName(s, &a, &n);
    PlatformSocketClose(s);
    return SocketAddressPort(a);
}

// Services both transports together until each reports online, and gives up after five seconds.
// The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to 0x100
// is 512.
bool WaitOnline(CommTransport *a, CommTransport *b)
{
    const uint32_t start = PlatformMilliseconds();
    while (a->Ops.Status(a) != COMM_STATUS_ONLINE || b->Ops.Status(b) != COMM_STATUS_ONLINE)
    {
        if (PlatformMilliseconds() - start > 5000) return false;
        UdpServiceAll();
        PlatformSleep(1);
    }
    return true;
}

void BM_UdpReliable200(benchmark::State &state)
{
    const std::string name = "#0123456789abcdef";
    const uint16_t listenPort = FreePort();
    const uint16_t callPort = FreePort();
    CommTransport *listener = UdpTransportCreate(526, 32, 32);
    CommTransport *caller = UdpTransportCreate(526, 32, 32);
    const std::string listenText = ":" + std::to_string(listenPort) + name;
    const std::string callText = "127.0.0.1:" + std::to_string(callPort) + ":" + std::to_string(listenPort) + name;
    // The wait runs only if both the listen and the connect were accepted.
    if (listener->Ops.Listen(listener, listenText.c_str()) != 0 || caller->Ops.Connect(caller, callText.c_str()) != 0 ||
        !WaitOnline(listener, caller))
    {
        state.SkipWithError("the loopback pair did not connect");
        caller->Ops.Destroy(caller);
        listener->Ops.Destroy(listener);
        return;
    }
    uint8_t packet[200];
    uint8_t buffer[600];
    uint32_t sequence = 0;
    uint32_t expected = 0;
    bool failed = false;
    for (auto _ : state)
    {
        // The first four bytes carry the packet's number, which the receiving side compares with
        // its own count.
        std::memcpy(packet, &sequence, 4);
        const uint32_t start = PlatformMilliseconds();
        // A result of zero or less means the packet was not taken, so the service is run and the
        // same packet offered again, for up to five seconds.
        while (caller->Ops.Send(caller, packet, sizeof(packet), 0) <= 0 && !failed)
        {
            UdpServiceAll();
            failed = PlatformMilliseconds() - start > 5000;
        }
        sequence++;
        // Take what has arrived; keep the window moving.
        for (;;)
        {
            const int got = listener->Ops.Receive(listener, buffer, sizeof(buffer), nullptr);
            // A negative result means nothing more is waiting.
            if (got < 0) break;
            uint32_t n;
            std::memcpy(&n, buffer, 4);
            // A gap or a swap shows at once: if packet 8 arrives while 7 is expected, the run
            // fails.
            if (got != 200 || n != expected) failed = true;
            expected++;
        }
        if (failed) break;
    }
    // Everything sent arrives.
    const uint32_t start = PlatformMilliseconds();
    // Packets still under way when the timed loop ends are collected here, outside the measured
    // time, until the count matches or five seconds pass.
    while (expected < sequence && !failed && PlatformMilliseconds() - start < 5000)
    {
        const int got = listener->Ops.Receive(listener, buffer, sizeof(buffer), nullptr);
        if (got < 0)
            continue;
        expected++;
    }
    if (failed || expected != sequence) state.SkipWithError("packets were lost or came out of order");
    // The sequence number doubles as the count of packets, each of 200 bytes.
    state.SetItemsProcessed((int64_t)sequence);
    state.SetBytesProcessed((int64_t)sequence * 200);
    caller->Ops.Destroy(caller);
    listener->Ops.Destroy(listener);
}
BENCHMARK(BM_UdpReliable200)->Unit(benchmark::kMicrosecond);

}  // namespace
