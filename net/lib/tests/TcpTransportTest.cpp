/*
 * Drives TcpTransport over real loopback sockets, against a plain peer that reads and writes raw
 * stream bytes and against a second transport. The raw peer shows the framing on the wire, a
 * two-byte length with the low byte first and then the payload, and lets a test split or corrupt
 * it at will. Waiting is done in loops that pump or call the transport, sleep briefly and give up
 * after a bounded time, so a broken link fails a test instead of hanging it. Results are read
 * through the Ops table, as a caller of any transport would.
 */
#include "DatagramPeer.h"
#include "LoopbackPeer.h"

#include "net/lib/NetAddress.h"
#include "net/lib/TcpTransport.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static std::string Text(uint32_t host, uint16_t port)
{
    return std::string(DottedAddressText(host)) + ":" + std::to_string(port);
}

// The packets in stream bytes, keep-alives counted apart; a cut packet at the end is left out.
static std::vector<std::string> Packets(const std::vector<uint8_t> &wire, int *keepAlives)
{
    std::vector<std::string> packets;
    *keepAlives = 0;
    size_t at = 0;
    // Two bytes must be there before a length can be read, and the whole payload before it is
    // taken; an unfinished tail just ends the walk.
    while (at + 2 <= wire.size())
    {
        const size_t length = (size_t)(wire[at] | wire[at + 1] << 8);
        if (at + 2 + length > wire.size()) break;
        if (length == 0)
            ++*keepAlives;
        else
            packets.push_back(std::string(wire.begin() + (long)at + 2, wire.begin() + (long)(at + 2 + length)));
        at += 2 + length;
    }
    return packets;
}

// A TcpTransport connected to a plain loopback peer whose bytes the test reads and writes.
struct RawLink
{
    LoopbackPeer Peer;
    CommTransport *Transport = nullptr;

    bool Open(int packetSize)
    {
        if (!PeerListen(&Peer, nullptr)) return false;
        Transport = TcpTransportCreate(packetSize, 8, 8);
        if (Transport == nullptr) return false;
        if (Transport->Ops.Connect(Transport, Text(0x7F000001u, Peer.Port).c_str()) != 0) return false;
        // Both ends are stepped in turn, because the peer has to accept while the transport
        // finishes its connect; after 2000 rounds the open counts as failed.
        for (int i = 0; i < 2000 && !(Peer.Ready && Transport->Ops.Status(Transport) == COMM_STATUS_ONLINE); i++)
        {
            PeerStep(&Peer);
            PumpTransports({Transport});
            PlatformSleep(1);
        }
        return Peer.Ready && Transport->Ops.Status(Transport) == COMM_STATUS_ONLINE;
    }
    ~RawLink()
    {
        // Open may have failed before a transport existed.
        if (Transport != nullptr) Transport->Ops.Destroy(Transport);
        PeerClose(&Peer);
    }
    // Reads what the peer has got within the time, pumping the transport.
    std::vector<uint8_t> ReadFor(int ms)
    {
        std::vector<uint8_t> bytes;
        const uint32_t start = PlatformMilliseconds();
        // The unsigned difference stays right when the millisecond clock wraps.
        while ((int)(PlatformMilliseconds() - start) < ms)
        {
            PumpTransports({Transport});
            uint8_t buffer[4096];
            const int got = PeerRead(&Peer, buffer, sizeof(buffer));
            if (got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
            PlatformSleep(2);
        }
        return bytes;
    }
};

TEST(TcpTransport, APacketIsALengthAndItsPayloadAndAnIdleLinkSendsKeepAlivesThatAreNeverDelivered)
{
    RawLink link;
    ASSERT_TRUE(link.Open(100));
    EXPECT_STREQ(link.Transport->KindName, "TCP");
    const TcpTransport *t = static_cast<TcpTransport *>(link.Transport);
    EXPECT_EQ(t->PeerPort, link.Peer.Port);
    EXPECT_EQ(t->PeerAddress, 0x7F000001u);
    EXPECT_NE(t->LocalPort, 0);

    EXPECT_GE(link.Transport->Ops.Send(link.Transport, "abc", 3, 0), 1);
    // The packet as a length and its bytes, then zero-length keep-alives, about one per 50 ms of quiet.
    const std::vector<uint8_t> wire = link.ReadFor(330);
    int keepAlives = 0;
    EXPECT_EQ(Packets(wire, &keepAlives), std::vector<std::string>{"abc"});
    const std::vector<uint8_t> packet = {3, 0, 'a', 'b', 'c'};
    // Packets() has already taken the prefix off, so the raw bytes are searched for it: 3, 0, then
    // abc.
    EXPECT_NE(std::search(wire.begin(), wire.end(), packet.begin(), packet.end()), wire.end());
    // 330 ms at one per 50 ms makes about six; the bounds leave room for a slow or uneven machine.
    EXPECT_GE(keepAlives, 3);
    EXPECT_LE(keepAlives, 8);

    // Keep-alives from the peer are read and dropped; the packet behind them is delivered alone.
    const uint8_t in[] = {0, 0, 0, 0, 2, 0, 'h', 'i', 0, 0};
    ASSERT_TRUE(PeerWrite(&link.Peer, in, sizeof(in)));
    char buffer[16] = {};
    int got = COMM_ERROR_NOTHING;
    for (int i = 0; i < 1000 && got == COMM_ERROR_NOTHING; i++)
    {
        got = link.Transport->Ops.Receive(link.Transport, buffer, sizeof(buffer), nullptr);
        if (got == COMM_ERROR_NOTHING) PlatformSleep(1);
    }
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(buffer, 2), "hi");
    // Pumping on lets the keep-alive behind the packet arrive before the queue is checked for
    // being empty.
    link.ReadFor(60);
    EXPECT_EQ(link.Transport->Ops.Receive(link.Transport, buffer, sizeof(buffer), nullptr), COMM_ERROR_NOTHING);
}

TEST(TcpTransport, ThePayloadLimitIsTheSlotLessEightBytes)
{
    // Slot sizes are (packet size + 11) & 0x7ffc.
    struct Case
    {
        int PacketSize;
        int Slot;
    };
    // The mask rounds down to a multiple of four: 101 + 11 = 112 stays, 526 + 11 = 537 becomes
    // 536. Less eight bytes, the largest payloads are 100, 104, 528 and 4.
    const Case cases[] = {{100, 108}, {101, 112}, {526, 536}, {1, 12}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.PacketSize);
        EXPECT_EQ(TcpSlotSize(c.PacketSize), c.Slot);
        RawLink link;
        ASSERT_TRUE(link.Open(c.PacketSize));
        // One byte more than the limit; the same buffer less its last byte must then pass.
        std::vector<uint8_t> payload((size_t)c.Slot - 7);
        for (size_t i = 0; i < payload.size(); i++) payload[i] = (uint8_t)(i * 7 + 1);
        EXPECT_EQ(link.Transport->Ops.Send(link.Transport, payload.data(), c.Slot - 7, 0), COMM_ERROR_TOO_LONG);
        EXPECT_GE(link.Transport->Ops.Send(link.Transport, payload.data(), c.Slot - 8, 0), 1);
        int keepAlives = 0;
        const std::vector<std::string> packets = Packets(link.ReadFor(40), &keepAlives);
        // A single packet on the wire also shows that the refused send left nothing behind.
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0], std::string(payload.begin(), payload.begin() + c.Slot - 8));
    }
}

TEST(TcpTransport, APrefixSplitOverReadsDeliversOnePacketStampedWithItsFirstByte)
{
    RawLink link;
    ASSERT_TRUE(link.Open(100));
    CommTransport *t = link.Transport;
    const uint32_t before = t->Ops.Time(t);
    // The first write ends in the middle of the length: 5 here and 0 in the next write make 5
    // payload bytes, of which only 'h' has come by then.
    const uint8_t first[] = {5};
    ASSERT_TRUE(PeerWrite(&link.Peer, first, 1));
    link.ReadFor(30);
    // Taken between the first two writes, so an arrival stamp at or before it can only stem from
    // the first byte.
    const uint32_t secondAt = t->Ops.Time(t);
    const uint8_t second[] = {0, 'h'};
    ASSERT_TRUE(PeerWrite(&link.Peer, second, 2));
    link.ReadFor(30);
    EXPECT_EQ(t->Ops.Peek(t, nullptr, 0, nullptr), COMM_ERROR_NOTHING);
    const uint8_t third[] = {'e', 'l', 'l', 'o'};
    ASSERT_TRUE(PeerWrite(&link.Peer, third, 4));
    char buffer[8] = {};
    uint32_t arrival = 0;
    int got = COMM_ERROR_NOTHING;
    for (int i = 0; i < 1000 && got == COMM_ERROR_NOTHING; i++)
    {
        got = t->Ops.Receive(t, buffer, sizeof(buffer), &arrival);
        if (got == COMM_ERROR_NOTHING) PlatformSleep(1);
    }
    ASSERT_EQ(got, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Stamped when the first byte came, before the second write.
    EXPECT_LE(arrival - before, secondAt - before);
    EXPECT_EQ(t->Ops.Receive(t, buffer, sizeof(buffer), nullptr), COMM_ERROR_NOTHING);
}

TEST(TcpTransport, ALengthTheSlotCannotHoldClosesTheLinkWithoutDeliveringAnything)
{
    RawLink link;
    ASSERT_TRUE(link.Open(100));
    CommTransport *t = link.Transport;
    // 0x7fff bytes announced, far beyond the 100-byte slot; then a good packet that must not be taken as framing.
    const uint8_t in[] = {0xFF, 0x7F, 1, 2, 3, 4, 2, 0, 'h', 'i'};
    ASSERT_TRUE(PeerWrite(&link.Peer, in, sizeof(in)));
    for (int i = 0; i < 500 && t->Ops.Status(t) == COMM_STATUS_ONLINE; i++)
    {
        PumpTransports({t});
        PlatformSleep(1);
    }
    // Once a length is wrong, the start of the next packet cannot be found in the stream, so the
    // link ends. The closed state is reported as idle, yet Send and Connect still answer with a
    // state error.
    EXPECT_EQ(static_cast<TcpTransport *>(t)->State, TCP_STATE_CLOSED);
    EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_IDLE);
    EXPECT_EQ(t->Ops.Peek(t, nullptr, 0, nullptr), COMM_ERROR_NOTHING);
    EXPECT_EQ(t->Ops.Send(t, "x", 1, 0), COMM_ERROR_STATE);
    // A closed transport is disconnected before it is used again.
    EXPECT_EQ(t->Ops.Connect(t, Text(0x7F000001u, link.Peer.Port).c_str()), COMM_ERROR_STATE);
    EXPECT_EQ(t->Ops.Disconnect(t), 0);
    EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_IDLE);
}

TEST(TcpTransport, TwoTransportsCarryPacketsBothWaysAndListenAndConnectCheckTheirText)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_STREAM, 1);
    ASSERT_NE(port, 0);
    CommTransport *listener = TcpTransportCreate(200, 16, 16);
    // Create makes another transport of the same kind through the table, without naming the class.
    CommTransport *caller = listener->Ops.Create(200, 16, 16);
    ASSERT_NE(caller, nullptr);
    EXPECT_EQ(caller->Ops.Resolve(caller, "localhost", nullptr, 0, ','), -1);

    struct Case
    {
        bool Listen;
        const char *Text;
        int Result;
    };
    // Listening needs a port, and connecting needs both host and port. A refusal leaves the caller
    // idle, so the same transport can connect further down.
    const Case refused[] = {
        {true, "127.0.0.1", COMM_ERROR_ADDRESS},
        {false, ":5000", COMM_ERROR_ADDRESS},
        {false, "127.0.0.1", COMM_ERROR_ADDRESS},
    };
    for (const Case &c : refused)
    {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Listen ? caller->Ops.Listen(caller, c.Text) : caller->Ops.Connect(caller, c.Text), c.Result);
        EXPECT_EQ(caller->Ops.Status(caller), COMM_STATUS_IDLE);
    }

    ASSERT_EQ(listener->Ops.Listen(listener, (":" + std::to_string(port)).c_str()), 0);
    EXPECT_EQ(listener->Ops.Status(listener), COMM_STATUS_PENDING);
    // The same transport refuses to listen twice because of its state; a second transport on this
    // port fails at the bind.
    EXPECT_EQ(listener->Ops.Listen(listener, (":" + std::to_string(port)).c_str()), COMM_ERROR_STATE);
    CommTransport *third = TcpTransportCreate(200, 4, 4);
    EXPECT_EQ(third->Ops.Listen(third, (":" + std::to_string(port)).c_str()), COMM_ERROR_BIND);
    third->Ops.Destroy(third);

    ASSERT_EQ(caller->Ops.Connect(caller, Text(0x7F000001u, port).c_str()), 0);
    ASSERT_TRUE(WaitForStatus({listener, caller}, COMM_STATUS_ONLINE, 3000));
    // An empty send is accepted but puts no packet in the stream, where a length of zero means a
    // keep-alive: the first packet the listener reads below must be number 0.
    EXPECT_EQ(caller->Ops.Send(caller, "x", 0, 0), 1);
    for (int i = 0; i < 20; i++)
    {
        const std::string a = "to listener " + std::to_string(i);
        ASSERT_GE(caller->Ops.Send(caller, a.data(), (int)a.size(), 0), 1);
    }
    const std::string back = "to caller";
    ASSERT_GE(listener->Ops.Send(listener, back.data(), (int)back.size(), 0), 1);
    int next = 0;
    char buffer[64];
    for (int i = 0; i < 3000 && next < 20; i++)
    {
        // Counting by packets read, not by rounds, lets empty rounds pass and still checks the
        // order.
        const int got = listener->Ops.Receive(listener, buffer, sizeof(buffer), nullptr);
        if (got < 0)
        {
            PlatformSleep(1);
            continue;
        }
        EXPECT_EQ(std::string(buffer, (size_t)got), "to listener " + std::to_string(next));
        next++;
    }
    EXPECT_EQ(next, 20);
    int got = COMM_ERROR_NOTHING;
    for (int i = 0; i < 1000 && got < 0; i++)
    {
        got = caller->Ops.Peek(caller, buffer, 2, nullptr);
        if (got < 0) PlatformSleep(1);
    }
    // Peek gives the full length even when the copy is cut, and leaves the packet.
    EXPECT_EQ(got, (int)back.size());
    EXPECT_EQ(std::string(buffer, 2), "to");
    EXPECT_EQ(caller->Ops.Receive(caller, buffer, sizeof(buffer), nullptr), (int)back.size());

    // The listener's link closed by the caller ends as closed (reported idle).
    caller->Ops.Destroy(caller);
    EXPECT_TRUE(WaitForStatus({listener}, COMM_STATUS_IDLE, 3000));
    listener->Ops.Destroy(listener);
}
