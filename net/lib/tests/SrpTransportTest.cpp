/*
 * Tests the SRP transport over loopback datagram sockets, mostly against a peer whose datagrams
 * are written by hand. The first byte of a datagram holds its kind, with a sequence number added
 * for data and acknowledgements, and the payload follows. The helpers that wait take a list of
 * transports to serve meanwhile, and a transport left out of that list does not get its turn.
 * SrpLink brings a transport online for the tests that start from there, while the others run the
 * connect or listen exchange themselves.
 */
#include "DatagramPeer.h"

#include "net/lib/NetAddress.h"
#include "net/lib/SrpTransport.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Builds "host:port" or "host:port:second". An empty host gives ":port", the form a listener uses
// when it names no peer.
static std::string Port(const char *host, int port, int second = -1)
{
    std::string s = std::string(host) + ":" + std::to_string(port);
    if (second >= 0) s += ":" + std::to_string(second);
    return s;
}

// Asks the socket itself for its local port, so the test sees what was really bound. The cast
// holds only for transports made by SrpTransportCreate.
static uint16_t BoundPort(CommTransport *t)
{
    PlatformSocketAddress a{};
    int n = sizeof(a);
    SocketInfo(static_cast<SrpTransport *>(t)->Socket, NET_TAG('b', 'i', 'n', 'd'), &a, &n);
    return SocketAddressPort(a);
}

// Looks for an exact match of the whole datagram, and ignores the order and whatever else was
// sent.
static bool Sent(const std::vector<std::vector<uint8_t>> &all, std::vector<uint8_t> datagram)
{
    for (const std::vector<uint8_t> &d : all)
        if (d == datagram) return true;
    return false;
}

// A transport connected to a hand-driven peer: the peer answers its connect request.
struct SrpLink
{
    DatagramPeer Peer;
    CommTransport *Transport = nullptr;

    bool Open(int inCount)
    {
        // Two neighbouring ports are needed: the peer takes base and the transport binds base + 1.
        const uint16_t base = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
        if (base == 0 || !DatagramPeerOpen(&Peer, 0x7F000001u, base)) return false;
        Transport = SrpTransportCreate(100, inCount, 8);
        if (Transport->Ops.Connect(Transport, Port("127.0.0.1", base).c_str()) != 0) return false;
        std::vector<uint8_t> d;
        // The peer must see the connect request before it answers. A failure at any step returns
        // false and leaves the cleanup to the destructor.
        if (!DatagramPeerReceive(&Peer, &d, 2000, {Transport}) || d != std::vector<uint8_t>{SRP_CONNECT}) return false;
        DatagramPeerSend(&Peer, (uint16_t)(base + 1), {SRP_ACCEPT});
        return WaitForStatus({Transport}, COMM_STATUS_ONLINE, 2000);
    }
    ~SrpLink()
    {
        // The transport is destroyed while the peer's socket is still open, as it sends a
        // disconnect when it is online.
        if (Transport != nullptr) Transport->Ops.Destroy(Transport);
        DatagramPeerClose(&Peer);
    }
    void FromPeer(std::vector<uint8_t> datagram)
    {
        // One above the peer's port is where the transport is bound, as set up in Open.
        DatagramPeerSend(&Peer, (uint16_t)(Peer.Port + 1), datagram);
    }
};

TEST(SrpTransport, ConnectBindsAndSendsToThePortsItsTextGives)
{
    const uint16_t base = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 3);
    ASSERT_NE(base, 0);
    struct Case
    {
        int Second;       // -1: none
        uint16_t Bound;   // the transport's own port
        uint16_t PeerPort;
    };
    // With one port in the text, the peer is at that port and the transport binds the next one.
    // With two, the transport binds the first and sends to the second.
    const Case cases[] = {
        {-1, (uint16_t)(base + 1), base},
        {base + 2, base, (uint16_t)(base + 2)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Second);
        DatagramPeer peer;
        ASSERT_TRUE(DatagramPeerOpen(&peer, 0x7F000001u, c.PeerPort));
        CommTransport *t = SrpTransportCreate(100, 8, 8);
        EXPECT_STREQ(t->KindName, "SRP");
        ASSERT_EQ(t->Ops.Connect(t, Port("127.0.0.1", base, c.Second).c_str()), 0);
        EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_PENDING);
        EXPECT_EQ(BoundPort(t), c.Bound);
        std::vector<uint8_t> d;
        ASSERT_TRUE(DatagramPeerReceive(&peer, &d, 2000, {t}));
        EXPECT_EQ(d, std::vector<uint8_t>{SRP_CONNECT});
        EXPECT_EQ(SocketAddressPort(peer.LastFrom), c.Bound);
        // The request repeats once a second, not sooner.
        EXPECT_FALSE(DatagramPeerReceive(&peer, &d, 300, {t}));
        // A transport that is already connecting refuses another connect.
        EXPECT_EQ(t->Ops.Connect(t, Port("127.0.0.1", base).c_str()), COMM_ERROR_STATE);
        t->Ops.Destroy(t);
        DatagramPeerClose(&peer);
    }
    CommTransport *t = SrpTransportCreate(100, 8, 8);
    EXPECT_EQ(t->Ops.Connect(t, ":4000"), COMM_ERROR_ADDRESS);
    EXPECT_EQ(t->Ops.Listen(t, "10.0.0.5"), COMM_ERROR_ADDRESS);
    t->Ops.Destroy(t);
}

TEST(SrpTransport, ARepeatedReliablePacketIsAcknowledgedAgainAndAGapIsDroppedUnacknowledged)
{
    SrpLink link;
    ASSERT_TRUE(link.Open(8));
    link.FromPeer({SRP_RELIABLE + 0, 'a'});
    EXPECT_TRUE(Sent(DatagramPeerDrain(&link.Peer, 60, {link.Transport}), {SRP_ACK + 0}));
    // The peer repeats a packet when the acknowledgement was lost, so it has to be acknowledged
    // again or the peer would never move on.
    link.FromPeer({SRP_RELIABLE + 0, 'a'});
    EXPECT_TRUE(Sent(DatagramPeerDrain(&link.Peer, 60, {link.Transport}), {SRP_ACK + 0}));
    // Sequence 2 arrives while 1 is expected. Neither 2 nor the earlier 0 may be acknowledged in
    // answer.
    link.FromPeer({SRP_RELIABLE + 2, 'c'});
    const std::vector<std::vector<uint8_t>> afterGap = DatagramPeerDrain(&link.Peer, 60, {link.Transport});
    EXPECT_FALSE(Sent(afterGap, {SRP_ACK + 2}));
    EXPECT_FALSE(Sent(afterGap, {SRP_ACK + 0}));
    link.FromPeer({SRP_RELIABLE + 1, 'b'});
    EXPECT_TRUE(Sent(DatagramPeerDrain(&link.Peer, 60, {link.Transport}), {SRP_ACK + 1}));
    // "a" appears once despite the repeat. "c" is missing because it was dropped, not held until
    // "b" filled the gap.
    EXPECT_EQ(ReceiveFor(link.Transport, 30), (std::vector<std::string>{"a", "b"}));
}

TEST(SrpTransport, OnlyThePeerIsHeardOnceOnline)
{
    SrpLink link;
    ASSERT_TRUE(link.Open(8));
    DatagramPeer stranger;
    // The stranger has the peer's address and differs only in its port, so comparing hosts alone
    // would not keep it out.
    ASSERT_TRUE(DatagramPeerOpen(&stranger, 0x7F000001u, 0));
    const uint16_t to = (uint16_t)(link.Peer.Port + 1);
    // Each of the three would leave a trace if it were heard: an acknowledgement, a delivered
    // packet or a lost connection.
    DatagramPeerSend(&stranger, to, {SRP_RELIABLE + 0, 'x'});
    DatagramPeerSend(&stranger, to, {SRP_UNRELIABLE + 0, 'y'});
    DatagramPeerSend(&stranger, to, {SRP_DISCONNECT});
    std::vector<uint8_t> d;
    EXPECT_FALSE(DatagramPeerReceive(&stranger, &d, 100, {link.Transport}));
    EXPECT_EQ(link.Transport->Ops.Status(link.Transport), COMM_STATUS_ONLINE);
    EXPECT_TRUE(ReceiveFor(link.Transport, 20).empty());
    // Uses sequence 0 again. It is delivered only if the stranger's packet with that number did
    // not advance the expected one.
    link.FromPeer({SRP_RELIABLE + 0, 'p'});
    EXPECT_EQ(ReceiveFor(link.Transport, 60), std::vector<std::string>{"p"});
    link.FromPeer({SRP_DISCONNECT});
    EXPECT_TRUE(WaitForStatus({link.Transport}, COMM_STATUS_IDLE, 1000));
    DatagramPeerClose(&stranger);
}

TEST(SrpTransport, AListenerGivenItsPeerAnnouncesItselfAndAcceptsOnlyThatHost)
{
    const uint16_t base = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
    ASSERT_NE(base, 0);
    DatagramPeer peer;
    // The listener binds base, the port in its text, and announces itself to the port after it.
    ASSERT_TRUE(DatagramPeerOpen(&peer, 0x7F000001u, (uint16_t)(base + 1)));
    CommTransport *t = SrpTransportCreate(100, 8, 8);
    ASSERT_EQ(t->Ops.Listen(t, Port("127.0.0.1", base).c_str()), 0);
    std::vector<uint8_t> d;
    ASSERT_TRUE(DatagramPeerReceive(&peer, &d, 2000, {t}));
    EXPECT_EQ(d, std::vector<uint8_t>{SRP_ANNOUNCE});
    EXPECT_EQ(SocketAddressPort(peer.LastFrom), base);

    // Another host's request is not answered; the listed host's is.
    DatagramPeer other;
    ASSERT_TRUE(DatagramPeerOpen(&other, 0x7F000002u, 0));
    DatagramPeerSend(&other, base, {SRP_CONNECT});
    EXPECT_FALSE(DatagramPeerReceive(&other, &d, 100, {t}));
    EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_PENDING);
    DatagramPeerSend(&peer, base, {SRP_CONNECT});
    ASSERT_TRUE(DatagramPeerReceive(&peer, &d, 1000, {t}));
    EXPECT_EQ(d, std::vector<uint8_t>{SRP_ACCEPT});
    EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_ONLINE);
    // The disconnect has to be sent within Destroy, as there is no transport left to serve
    // afterwards.
    t->Ops.Destroy(t);
    // Destroying an online transport tells the peer.
    ASSERT_TRUE(DatagramPeerReceive(&peer, &d, 1000, {}));
    EXPECT_EQ(d, std::vector<uint8_t>{SRP_DISCONNECT});
    DatagramPeerClose(&other);
    DatagramPeerClose(&peer);
}

TEST(SrpTransport, UnreliablePacketsLeaveTheReserveToReliableOnes)
{
    // 16 in slots: reserve 2, at most 15 packets.
    SrpLink link;
    ASSERT_TRUE(link.Open(16));
    // Fills the queue to 14 of its 15 packets without taking any out. The one free place is less
    // than the reserve of 2.
    for (int s = 0; s < 14; s++) link.FromPeer({(uint8_t)(SRP_RELIABLE + s), (uint8_t)('a' + s)});
    DatagramPeerDrain(&link.Peer, 80, {link.Transport});
    SrpTransport *t = static_cast<SrpTransport *>(link.Transport);
    ASSERT_EQ(CommRingCount(&t->In), 14);
    // The unreliable packet comes first and finds only reserved room, so it is dropped. The
    // reliable one behind it takes the last place.
    link.FromPeer({SRP_UNRELIABLE + 0, 'u'});
    link.FromPeer({SRP_RELIABLE + 14, 'o'});
    DatagramPeerDrain(&link.Peer, 80, {link.Transport});
    EXPECT_EQ(CommRingCount(&t->In), 15);
    const std::vector<std::string> got = ReceiveFor(link.Transport, 30);
    ASSERT_EQ(got.size(), 15u);
    EXPECT_EQ(got.back(), "o");
    for (const std::string &s : got) EXPECT_NE(s, "u");
}

TEST(SrpTransport, TwoTransportsWaitForEachAcknowledgementAndReportTheirBacklog)
{
    const uint16_t base = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
    ASSERT_NE(base, 0);
    CommTransport *listener = SrpTransportCreate(100, 8, 8);
    CommTransport *caller = SrpTransportCreate(100, 8, 8);
    // The text has no host, so the listener waits for any caller.
    ASSERT_EQ(listener->Ops.Listen(listener, Port("", base).c_str()), 0);
    ASSERT_EQ(caller->Ops.Connect(caller, Port("127.0.0.1", base).c_str()), 0);
    ASSERT_TRUE(WaitForStatus({listener, caller}, COMM_STATUS_ONLINE, 3000));
    EXPECT_EQ(static_cast<SrpTransport *>(listener)->PeerPort, base + 1);
    // Stop and wait: with nobody serving the listener, the second and third stay queued.
    EXPECT_EQ(caller->Ops.Send(caller, "one", 3, 0), 1);
    EXPECT_EQ(caller->Ops.Send(caller, "two", 3, 0), 2);
    EXPECT_EQ(caller->Ops.Send(caller, "six", 3, 0), 3);
    EXPECT_EQ(caller->Ops.Send(caller, "", 0, 0), 4);
    EXPECT_EQ(caller->Ops.Send(caller, "u", 1, COMM_SEND_UNRELIABLE), 1);
    std::vector<std::string> got;
    const uint32_t start = PlatformMilliseconds();
    while (got.size() < 4 && PlatformMilliseconds() - start < 5000)
    {
        // Both sides need their turn: the caller sends its next packet only after the listener has
        // acknowledged the one before.
        PumpTransports({caller, listener});
        char buffer[16];
        const int n = listener->Ops.Receive(listener, buffer, sizeof(buffer), nullptr);
        if (n >= 0) got.push_back(std::string(buffer, (size_t)n));
        PlatformSleep(1);
    }
    ASSERT_EQ(got.size(), 4u);
    // The unreliable packet may arrive anywhere among the others, so it is taken out before the
    // order is compared.
    std::vector<std::string> reliable;
    for (const std::string &s : got)
        if (s != "u") reliable.push_back(s);
    EXPECT_EQ(reliable, (std::vector<std::string>{"one", "two", "six"}));
    // The last packet may be delivered before its acknowledgement is back, so the backlog is
    // polled until it reports 1, which is empty.
    for (int i = 0; i < 500 && caller->Ops.Send(caller, "", 0, 0) != 1; i++)
    {
        PumpTransports({caller, listener});
        PlatformSleep(1);
    }
    EXPECT_EQ(caller->Ops.Send(caller, "", 0, 0), 1);
    caller->Ops.Destroy(caller);
    listener->Ops.Destroy(listener);
}

TEST(SrpTransport, ADatagramLongerThanTheLargestPacketIsDroppedUnacknowledged)
{
    // Packet size 100: slots of 112 bytes, payloads of at most 101.
    SrpLink link;
    ASSERT_TRUE(link.Open(8));
    ASSERT_EQ(SrpSlotSize(100), 112);
    struct Case
    {
        int Payload;
        bool Taken;
    };
    // The order matters, as all three use sequence 0. The dropped ones must leave 0 expected, so
    // the 101-byte packet can still be taken. Placed first, it would turn the others into repeats.
    const Case cases[] = {{102, false}, {200, false}, {101, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Payload);
        std::vector<uint8_t> datagram = {SRP_RELIABLE + 0};
        // Counting bytes make a cut or shifted payload show up in the comparison.
        for (int i = 0; i < c.Payload; i++) datagram.push_back((uint8_t)i);
        link.FromPeer(datagram);
        EXPECT_EQ(Sent(DatagramPeerDrain(&link.Peer, 60, {link.Transport}), {SRP_ACK + 0}), c.Taken);
        const std::vector<std::string> got = ReceiveFor(link.Transport, 20);
        ASSERT_EQ(got.size(), c.Taken ? 1u : 0u);
        if (c.Taken)
        {
            // The first byte, with kind and sequence, is not part of what is delivered.
            EXPECT_EQ(got[0], std::string(datagram.begin() + 1, datagram.end()));
        }
    }
}
