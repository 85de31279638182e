/*
 * Drives UdpTransport through real loopback datagrams, mostly against a hand-driven peer that
 * builds and reads the raw records, and in places against a second transport. Two link helpers
 * perform the connect handshake from either side; after it, tests send packets, look at the
 * datagrams that leave and feed answers back. Several timing rules are tested by setting
 * LastSendTime or LastReceiveTime into the past instead of waiting. A record is two 32-bit words,
 * the first a sequence or a control code and the second an acknowledgement or a connection id,
 * with the payload behind them.
 */
#include "DatagramPeer.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/UdpConnectionName.h"
#include "net/lib/UdpTransport.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A '#' and sixteen hex digits; the two differ so that their connection ids differ.
static const char kNameA[] = "#0123456789abcdef";
static const char kNameB[] = "#fedcba9876543210";

static std::vector<uint8_t> Record(uint32_t word0, uint32_t word1, const std::string &payload = "")
{
    std::vector<uint8_t> d;
    AppendU32(&d, word0);
    AppendU32(&d, word1);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

static std::string Payload(const std::vector<uint8_t> &d)
{
    return d.size() > 8 ? std::string(d.begin() + 8, d.end()) : std::string();
}

static std::string Filled(char c, int n)
{
    return std::string((size_t)n, c);
}

static UdpTransport *Udp(CommTransport *t)
{
    return static_cast<UdpTransport *>(t);
}

// A transport connected to a hand-driven peer (the peer answers the request).
struct CallerLink
{
    DatagramPeer Peer;
    CommTransport *Transport = nullptr;
    uint32_t Id = 0;
    uint16_t Local = 0;

    // Plays the peer's part of the handshake: the first datagram must be a connect request with
    // the id made from the name, and the answer is an accept with the same id. Packet sequences
    // then start at 101 on both sides. The text gives the host, the local port, the peer's port
    // and the name.
    bool Open(int packetSize, int count)
    {
        const uint16_t local = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
        Local = local;
        if (local == 0 || !DatagramPeerOpen(&Peer, 0x7F000001u, 0)) return false;
        Transport = UdpTransportCreate(packetSize, count, count);
        const std::string text = "127.0.0.1:" + std::to_string(local) + ":" + std::to_string(Peer.Port) + kNameA;
        if (Transport->Ops.Connect(Transport, text.c_str()) != 0) return false;
        Id = UdpConnectionId(kNameA, 0);
        std::vector<uint8_t> d;
        if (!DatagramPeerReceive(&Peer, &d, 2000, {Transport}) || d != Record(UDP_CONNECT, Id)) return false;
        Reply(Record(UDP_ACCEPT, Id));
        return WaitForStatus({Transport}, COMM_STATUS_ONLINE, 2000);
    }
    ~CallerLink()
    {
        if (Transport != nullptr) Transport->Ops.Destroy(Transport);
        DatagramPeerClose(&Peer);
    }
    void Reply(const std::vector<uint8_t> &d)
    {
        DatagramPeerSend(&Peer, Local, d);
    }
    std::vector<uint8_t> Next(int ms = 1000)
    {
        std::vector<uint8_t> d;
        // A timeout gives an empty datagram; ReadU32 then yields 0xFFFFFFFF, which a test can
        // compare with to see that nothing was sent.
        if (!DatagramPeerReceive(&Peer, &d, ms, {Transport})) d.clear();
        return d;
    }
};

// A listening transport that a hand-driven peer connects to.
struct ListenerLink
{
    DatagramPeer Peer;
    CommTransport *Transport = nullptr;
    uint16_t Port = 0;
    uint32_t Id = 0;

    // The mirror image: the peer sends the request and the transport must answer with an accept.
    // The listener learns the peer's address from that request, so its text gives just its own
    // port and the name.
    bool Open(int packetSize, int count)
    {
        Port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
        if (Port == 0 || !DatagramPeerOpen(&Peer, 0x7F000001u, 0)) return false;
        Transport = UdpTransportCreate(packetSize, count, count);
        if (Transport->Ops.Listen(Transport, (":" + std::to_string(Port) + kNameA).c_str()) != 0) return false;
        Id = UdpConnectionId(kNameA, 0);
        Send(Record(UDP_CONNECT, Id));
        std::vector<uint8_t> d;
        if (!DatagramPeerReceive(&Peer, &d, 2000, {Transport}) || d != Record(UDP_ACCEPT, Id)) return false;
        return Transport->Ops.Status(Transport) == COMM_STATUS_ONLINE;
    }
    ~ListenerLink()
    {
        if (Transport != nullptr) Transport->Ops.Destroy(Transport);
        DatagramPeerClose(&Peer);
    }
    void Send(const std::vector<uint8_t> &d)
    {
        DatagramPeerSend(&Peer, Port, d);
    }
};

TEST(UdpTransport, ThreeUnacknowledgedPacketsLeaveInDatagramsOfOneTwoAndThreeAndAreDeliveredOnce)
{
    CallerLink sender;
    ASSERT_TRUE(sender.Open(526, 32));
    EXPECT_STREQ(sender.Transport->KindName, "UDP ");
    const std::string p[3] = {Filled('a', 20), Filled('b', 20), Filled('c', 20)};
    std::vector<std::vector<uint8_t>> wire;
    for (int i = 0; i < 3; i++)
    {
        // The result counts the packets not yet acknowledged, this one included; nothing
        // acknowledges here, so it climbs 1, 2, 3.
        EXPECT_EQ(sender.Transport->Ops.Send(sender.Transport, p[i].data(), 20, 0), i + 1);
        wire.push_back(sender.Next());
    }
    const std::string twenty(1, (char)20);
    // The first reliable packet is number 101; the second word acknowledges 100, since nothing has
    // been received yet.
    EXPECT_EQ(ReadU32(wire[0], 0), 101u);
    EXPECT_EQ(ReadU32(wire[0], 4), 100u);
    EXPECT_EQ(Payload(wire[0]), p[0]);
    // The top four bits of the first word count the older packets sent along, and the low bits
    // hold the newest sequence: one extra behind 102, two behind 103.
    EXPECT_EQ(ReadU32(wire[1], 0), 0x10000000u + 102);
    // The newest packet is in front; each older one is followed by its length byte, so a receiver
    // can peel them off from the end.
    EXPECT_EQ(Payload(wire[1]), p[1] + p[0] + twenty);
    EXPECT_EQ(ReadU32(wire[2], 0), 0x20000000u + 103);
    EXPECT_EQ(Payload(wire[2]).size(), 62u);
    EXPECT_EQ(Payload(wire[2]), p[2] + p[1] + twenty + p[0] + twenty);
    // An empty send puts nothing on the queue and answers with the packets waiting plus one, so 4
    // means three.
    EXPECT_EQ(sender.Transport->Ops.Send(sender.Transport, "", 0, 0), 4);

    // The same datagrams reach a listener: each packet is delivered once, in order.
    ListenerLink receiver;
    ASSERT_TRUE(receiver.Open(526, 32));
    for (const std::vector<uint8_t> &d : wire) receiver.Send(d);
    EXPECT_EQ(ReceiveFor(receiver.Transport, 150), (std::vector<std::string>{p[0], p[1], p[2]}));
    // 101 came three times and 102 twice; repeats below the expected sequence are dropped, and it
    // ends just past 103.
    EXPECT_EQ(Udp(receiver.Transport)->ExpectedSequence, 104u);
}

TEST(UdpTransport, AGapDrawsANegativeAcknowledgementAndTheSenderGoesBackToTheOldest)
{
    ListenerLink receiver;
    ASSERT_TRUE(receiver.Open(526, 32));
    // Packets 105 and 106 while 101 is expected.
    receiver.Send(Record(0x10000000u + 106, 0, "bb" + std::string("aa") + std::string(1, (char)2)));
    std::vector<uint8_t> d;
    ASSERT_TRUE(DatagramPeerReceive(&receiver.Peer, &d, 1000, {receiver.Transport}));
    // The receiver names the first sequence it lacks, not the ones it got, and delivers neither
    // 105 nor 106 across the gap.
    EXPECT_EQ(d, Record(UDP_NAK, 101));
    EXPECT_TRUE(ReceiveFor(receiver.Transport, 30).empty());

    CallerLink sender;
    ASSERT_TRUE(sender.Open(526, 32));
    for (int i = 0; i < 3; i++)
    {
        const std::string s = Filled((char)('a' + i), 20);
        sender.Transport->Ops.Send(sender.Transport, s.data(), 20, 0);
        sender.Next();
    }
    struct Case
    {
        uint32_t Expected;   // what the peer says it expects
        uint32_t Word0;      // of the datagram sent again
        int Backlog;         // Send(0): packets waiting plus one
    };
    // 0 and 200 name sequences never given out: ignored, nothing is released or sent.
    const Case cases[] = {{101, 0x20000000u + 103, 4}, {102, 0x10000000u + 103, 3}, {0, 0, 3}, {200, 0, 3},
                          {104, 0, 1}};
    // The cases run in order on one link. Expecting 101 releases nothing, and 103 goes out with
    // 102 and 101 behind it; expecting 102 releases 101, leaving 103 with one behind. 0 and 200
    // change nothing, and 104 releases the last two, so there is nothing to resend and the backlog
    // answer falls to 1.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Expected);
        // Keeps the resend after a quiet spell from firing and being taken for the answer to the
        // NAK.
        Udp(sender.Transport)->LastSendTime = NetTickCount();
        sender.Reply(Record(UDP_NAK, c.Expected));
        const std::vector<uint8_t> again = sender.Next(c.Word0 != 0 ? 1000 : 50);
        EXPECT_EQ(ReadU32(again, 0), c.Word0 != 0 ? c.Word0 : 0xFFFFFFFFu);
        EXPECT_EQ(sender.Transport->Ops.Send(sender.Transport, "", 0, 0), c.Backlog);
    }
}

TEST(UdpTransport, TheWindowHolds2048BytesAndAQuietSenderMaySend256More)
{
    CallerLink link;
    ASSERT_TRUE(link.Open(526, 32));
    UdpTransport *t = Udp(link.Transport);
    const std::string big = Filled('w', 250);
    for (int i = 0; i < 8; i++) link.Transport->Ops.Send(link.Transport, big.data(), 250, 0);
    DatagramPeerDrain(&link.Peer, 20, {});
    const uint32_t now = NetTickCount();
    struct Case
    {
        uint32_t Quiet;
        int Budget;
    };
    // Eight unacknowledged packets of 250 bytes leave 2048 - 2000 = 48. A quiet time of 250 ms is
    // not enough to raise that; 300 ms is, and the budget becomes 256.
    const Case cases[] = {{0, 48}, {250, 48}, {300, 256}};
    for (const Case &c : cases)
    {
        t->LastSendTime = now - c.Quiet;
        EXPECT_EQ(UdpSendBudget(t, now), c.Budget) << c.Quiet;
    }
    // Fill the window, then queue three 128-byte packets: nothing leaves until the sender has been quiet.
    t->LastSendTime = now - 300;
    link.Transport->Ops.Send(link.Transport, Filled('x', 48).data(), 48, 0);
    DatagramPeerDrain(&link.Peer, 20, {});
    // Without this the packets queued next could leave at once on the quiet allowance.
    t->LastSendTime = NetTickCount();
    for (int i = 0; i < 3; i++) link.Transport->Ops.Send(link.Transport, Filled((char)('0' + i), 128).data(), 128, 0);
    EXPECT_TRUE(DatagramPeerDrain(&link.Peer, 60, {link.Transport}).empty());
    EXPECT_LE(UdpSendBudget(t, NetTickCount()), 0);
    t->LastSendTime = NetTickCount() - 300;
    const std::vector<std::vector<uint8_t>> sent = DatagramPeerDrain(&link.Peer, 80, {link.Transport});
    // 256 bytes of allowance cover two packets of 128; the third has to wait. They are 110 and
    // 111, after eight large packets from 101 on and the 48-byte one at 109.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(ReadU32(sent[0], 0), 110u);
    EXPECT_EQ(Payload(sent[0]), Filled('0', 128));
    EXPECT_EQ(ReadU32(sent[1], 0), 111u);
    EXPECT_EQ(Payload(sent[1]), Filled('1', 128));
}

TEST(UdpTransport, APacketOver250BytesLeadsItsDatagramAlone)
{
    CallerLink link;
    ASSERT_TRUE(link.Open(526, 32));
    UdpTransport *t = Udp(link.Transport);
    const std::string full = Filled('w', 256);
    // 8 * 256 = 2048 bytes fill the window with 101 to 108, so the two packets sent next stay
    // queued until the acknowledgement.
    for (int i = 0; i < 8; i++) link.Transport->Ops.Send(link.Transport, full.data(), 256, 0);
    DatagramPeerDrain(&link.Peer, 20, {});
    t->LastSendTime = NetTickCount();
    link.Transport->Ops.Send(link.Transport, Filled('L', 300).data(), 300, 0);
    link.Transport->Ops.Send(link.Transport, Filled('s', 20).data(), 20, 0);
    // The peer acknowledges all eight (an acknowledgement-only record): both queued packets may go.
    link.Reply(Record(101, 108));
    const std::vector<std::vector<uint8_t>> sent = DatagramPeerDrain(&link.Peer, 60, {link.Transport});
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(ReadU32(sent[0], 0), 109u);
    EXPECT_EQ(Payload(sent[0]), Filled('L', 300));
    // 109 is still unacknowledged, but it is not sent along behind 110: an older packet's length
    // is one byte, and 300 does not fit in it.
    EXPECT_EQ(ReadU32(sent[1], 0), 110u);
    EXPECT_EQ(Payload(sent[1]), Filled('s', 20));
    EXPECT_EQ(link.Transport->Ops.Send(link.Transport, "", 0, 0), 3);
}

TEST(UdpTransport, BundleLengthsAreCheckedAgainstWhatIsLeftAndABadBundleIsDroppedWhole)
{
    ListenerLink link;
    ASSERT_TRUE(link.Open(100, 32));
    const std::string two(1, (char)2);
    struct Case
    {
        const char *What;
        std::vector<uint8_t> Datagram;
    };
    // In the first case the last byte claims 200 bytes with far fewer in front of it. In the
    // second the count says three older packets but only two have length bytes; after those, the
    // final 'c' of ccc is read as a length of 99 with two bytes left. The third counts three older
    // packets behind sequence 2, so the oldest would be -1.
    const Case bad[] = {
        {"oldest length past the front", Record(0x20000000u + 103, 0, "ccc" + std::string("bb") + two + "aa" + std::string(1, (char)200))},
        {"more packets than length bytes", Record(0x30000000u + 104, 0, "ccc" + std::string("bb") + two + "aa" + two)},
        {"k above the sequence", Record(0x30000002u, 0, "c" + std::string("b") + std::string(1, (char)1))},
        {"shorter than the header", {1, 2, 3}},
        {"unreliable larger than a slot", Record(UDP_UNRELIABLE, 0, Filled('u', 200))},
        {"reliable larger than a slot", Record(101, 0, Filled('r', 200))},
    };
    for (const Case &c : bad) link.Send(c.Datagram);
    const std::vector<std::vector<uint8_t>> answers = DatagramPeerDrain(&link.Peer, 60, {link.Transport});
    for (const std::vector<uint8_t> &d : answers) EXPECT_NE(ReadU32(d, 0), (uint32_t)UDP_NAK);
    EXPECT_TRUE(ReceiveFor(link.Transport, 20).empty());
    EXPECT_EQ(Udp(link.Transport)->ExpectedSequence, 101u);
    EXPECT_EQ(link.Transport->Ops.Status(link.Transport), COMM_STATUS_ONLINE);

    // The same bundle with right length bytes gets through in full, oldest first, which shows that
    // nothing of the bad ones was kept.
    link.Send(Record(0x20000000u + 103, 0, "ccc" + std::string("bb") + two + "aa" + two));
    EXPECT_EQ(ReceiveFor(link.Transport, 100), (std::vector<std::string>{"aa", "bb", "ccc"}));
}

TEST(UdpTransport, UnreliablePacketsLeaveFourSlotsToReliableOnes)
{
    // 8 in slots hold 7 packets; an unreliable one needs more than 4 free.
    ListenerLink link;
    ASSERT_TRUE(link.Open(100, 8));
    for (uint32_t s = 101; s < 104; s++) link.Send(Record(s, 0, std::string(1, (char)('a' + s - 101))));
    link.Send(Record(UDP_UNRELIABLE, 0, "u"));
    link.Send(Record(104, 0, "d"));
    link.Send(Record(UDP_UNRELIABLE, 0, "v"));
    for (uint32_t s = 105; s < 109; s++) link.Send(Record(s, 0, std::string(1, (char)('a' + s - 101))));
    // The drain pumps the transport without receiving, so the ring keeps filling: a, b, c, u and d
    // take five slots, v is dropped, and e and f take the last two that may be used.
    DatagramPeerDrain(&link.Peer, 60, {link.Transport});
    // u came with 5 slots free and was taken, v with 3 and was dropped; 107 and 108 found the ring full.
    EXPECT_EQ(ReceiveFor(link.Transport, 30), (std::vector<std::string>{"a", "b", "c", "u", "d", "e", "f"}));
}

TEST(UdpTransport, ConnectionNamesKeepGamesApart)
{
    struct IdCase
    {
        const char *Text;
        uint32_t Given;
        uint32_t Id;
    };
    // Text without a '#' returns the given id; otherwise hashing begins at the '#' and the given
    // id is ignored. 35 is '#' itself, and 35 << 5 = 0x460 with 'A' (0x41) xored in is 0x421 =
    // 1057. The byte ff counts as -1: 0x460 ^ 0xFFFFFFFF = 0xFFFFFB9F. From that negative id the
    // next step also flips the bits: 0xFFFF73E0 ^ 0x61 ^ 0xFFFFFFFF = 0x8C7E.
    const IdCase ids[] = {
        {"10.0.0.1:3658", 7, 7},
        {"#", 7, 35},
        {"10.0.0.1:3658#A", 0, 1057},
        {"#\xff", 0, 0xFFFFFB9Fu},
        {"#\xff" "a", 0, 0x8C7Eu},
    };
    for (const IdCase &c : ids) EXPECT_EQ(UdpConnectionId(c.Text, c.Given), c.Id) << c.Text;
    char name[18];
    UdpConnectionName(name, "abc", 3);
    // The digits are the first eight bytes of the SHA-256 digest of abc; with '#' and the
    // terminator they fill all 18 characters.
    EXPECT_STREQ(name, "#ba7816bf8f01cfea");
    EXPECT_TRUE(UdpConnectionNameValid(name));

    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
    ASSERT_NE(port, 0);
    struct TextCase
    {
        const char *Name;
        int Result;
    };
    // A name may be absent; if present it must be '#' and exactly sixteen hex digits, in upper or
    // lower case. Three digits, seventeen digits and a 'g' are refused.
    const TextCase texts[] = {{"", 0}, {kNameA, 0}, {"#0123456789ABCDEF", 0}, {"#abc", COMM_ERROR_ADDRESS},
                              {"#0123456789abcdefa", COMM_ERROR_ADDRESS}, {"#0123456789abcdeg", COMM_ERROR_ADDRESS}};
    CommTransport *t = UdpTransportCreate(100, 8, 8);
    for (const TextCase &c : texts)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(t->Ops.Listen(t, (":" + std::to_string(port) + c.Name).c_str()), c.Result);
        // Run after refusals too, so that each case and the listen below start from an idle
        // transport.
        t->Ops.Unlisten(t);
    }

    // A caller and a listener with different names never pair.
    CommTransport *caller = UdpTransportCreate(100, 8, 8);
    ASSERT_EQ(t->Ops.Listen(t, (":" + std::to_string(port) + kNameA).c_str()), 0);
    ASSERT_EQ(caller->Ops.Connect(caller, ("127.0.0.1:" + std::to_string(port + 1) + ":" + std::to_string(port) + kNameB).c_str()), 0);
    EXPECT_FALSE(WaitForStatus({t, caller}, COMM_STATUS_ONLINE, 200));
    // Zero received means that the listener did not answer at all, rather than answering with
    // something the caller ignored.
    EXPECT_EQ(Udp(caller)->PacketsReceived, 0u);
    EXPECT_EQ(t->Ops.Status(t), COMM_STATUS_PENDING);
    caller->Ops.Destroy(caller);
    t->Ops.Destroy(t);
}

TEST(UdpTransport, ARequestUnderAnotherNameLeavesAnEstablishedLinkUpAndEndsOnlyACallStillWaiting)
{
    // On an established link a connect request with another id, as anyone who knows the peer's
    // address and port can send, leaves the link up and its packets flowing; a disconnect with
    // another id does nothing either; the link's own disconnect closes it.
    CallerLink link;
    ASSERT_TRUE(link.Open(100, 8));
    const uint32_t foreign = UdpConnectionId(kNameB, 0);
    link.Reply(Record(UDP_CONNECT, foreign));
    link.Reply(Record(UDP_DISCONNECT, foreign));
    EXPECT_FALSE(WaitForStatus({link.Transport}, COMM_STATUS_IDLE, 300));
    EXPECT_EQ(Udp(link.Transport)->State, UDP_STATE_CONNECTED);
    // The link's first packet is still 101, so the foreign records used up no sequence.
    link.Reply(Record(101, 100, "after"));
    EXPECT_EQ(ReceiveFor(link.Transport, 100), (std::vector<std::string>{"after"}));
    link.Reply(Record(UDP_DISCONNECT, link.Id));
    EXPECT_TRUE(WaitForStatus({link.Transport}, COMM_STATUS_IDLE, 1000));
    EXPECT_EQ(Udp(link.Transport)->State, UDP_STATE_CLOSED);

    // A caller still waiting for its accept takes such a request as the peer's other connection.
    CallerLink calling;
    const uint16_t local = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
    ASSERT_TRUE(local != 0 && DatagramPeerOpen(&calling.Peer, 0x7F000001u, 0));
    calling.Local = local;
    calling.Transport = UdpTransportCreate(100, 8, 8);
    // Set up by hand because Open would answer the request with an accept, and this call has to
    // stay waiting.
    ASSERT_EQ(calling.Transport->Ops.Connect(
                  calling.Transport, ("127.0.0.1:" + std::to_string(local) + ":" + std::to_string(calling.Peer.Port) + kNameA).c_str()),
              0);
    calling.Reply(Record(UDP_CONNECT, foreign));
    EXPECT_TRUE(WaitForStatus({calling.Transport}, COMM_STATUS_IDLE, 1000));
    EXPECT_EQ(Udp(calling.Transport)->State, UDP_STATE_CLOSED);
}

TEST(UdpTransport, AListenerTakesOnlyTheListedHostAndAnnouncementsOnlyFromTheHostCalled)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
    ASSERT_NE(port, 0);
    const uint32_t id = UdpConnectionId(kNameA, 0);
    CommTransport *listener = UdpTransportCreate(100, 8, 8);
    ASSERT_EQ(listener->Ops.Listen(listener, ("127.0.0.1:" + std::to_string(port) + kNameA).c_str()), 0);
    DatagramPeer stranger;
    DatagramPeer listed;
    ASSERT_TRUE(DatagramPeerOpen(&stranger, 0x7F000002u, 0));
    ASSERT_TRUE(DatagramPeerOpen(&listed, 0x7F000001u, 0));
    std::vector<uint8_t> d;
    DatagramPeerSend(&stranger, port, Record(UDP_CONNECT, id));
    EXPECT_FALSE(DatagramPeerReceive(&stranger, &d, 100, {listener}));
    // The stranger's request must not use up the listener, or the listed host would be shut out.
    EXPECT_EQ(listener->Ops.Status(listener), COMM_STATUS_PENDING);
    DatagramPeerSend(&listed, port, Record(UDP_CONNECT, id));
    ASSERT_TRUE(DatagramPeerReceive(&listed, &d, 1000, {listener}));
    EXPECT_EQ(d, Record(UDP_ACCEPT, id));
    EXPECT_EQ(listener->Ops.Status(listener), COMM_STATUS_ONLINE);
    listener->Ops.Destroy(listener);

    // Listening on the any-address (the host's slot for any player) takes a request from any host.
    for (uint32_t from : {0x7F000002u, 0x7F000001u})
    {
        CommTransport *any = UdpTransportCreate(100, 8, 8);
        ASSERT_EQ(any->Ops.Listen(any, ("0.0.0.0:" + std::to_string(port) + ":" + std::to_string(port) + kNameA).c_str()), 0);
        DatagramPeer caller;
        ASSERT_TRUE(DatagramPeerOpen(&caller, from, 0));
        DatagramPeerSend(&caller, port, Record(UDP_CONNECT, id));
        ASSERT_TRUE(DatagramPeerReceive(&caller, &d, 1000, {any})) << std::hex << from;
        EXPECT_EQ(d, Record(UDP_ACCEPT, id));
        EXPECT_EQ(any->Ops.Status(any), COMM_STATUS_ONLINE);
        // Destroyed before the next round, since this listener is now taken and the next one uses
        // the same port and id.
        any->Ops.Destroy(any);
        DatagramPeerClose(&caller);
    }

    // A caller follows the announcement of the host it calls, not another's.
    CommTransport *caller = UdpTransportCreate(100, 8, 8);
    ASSERT_EQ(caller->Ops.Connect(caller, ("127.0.0.1:" + std::to_string(port) + ":" + std::to_string(port + 1) + kNameA).c_str()), 0);
    PumpTransports({caller});
    DatagramPeerSend(&stranger, port, Record(UDP_ANNOUNCE, id));
    DatagramPeerDrain(&stranger, 30, {caller});
    // The stranger's announcement carried the right id, so its host address alone rules it out.
    EXPECT_EQ(SocketAddressPort(Udp(caller)->PeerSocketAddress), port + 1);
    DatagramPeerSend(&listed, port, Record(UDP_ANNOUNCE, id));
    DatagramPeerDrain(&listed, 30, {caller});
    // An accepted announcement moves the call to the port it came from.
    EXPECT_EQ(SocketAddressPort(Udp(caller)->PeerSocketAddress), listed.Port);
    caller->Ops.Destroy(caller);
    DatagramPeerClose(&stranger);
    DatagramPeerClose(&listed);
}

// Host and client on one machine, the client first on the game port: its
// connect requests come back to it from the address it calls. It must not
// accept them itself, and it still reaches a host that answers.
TEST(UdpTransport, ACallerOnItsOwnPortIgnoresItsOwnConnectRequests)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
    ASSERT_NE(port, 0);
    const uint32_t id = UdpConnectionId(kNameA, 0);
    CommTransport *caller = UdpTransportCreate(100, 8, 8);
    // The local port and the port called are the same, so each request loops back to the caller.
    const std::string self = "127.0.0.1:" + std::to_string(port) + ":" + std::to_string(port) + kNameA;
    ASSERT_EQ(caller->Ops.Connect(caller, self.c_str()), 0);
    // Requests leave every second: two and more of its own come back meanwhile.
    EXPECT_FALSE(WaitForStatus({caller}, COMM_STATUS_ONLINE, 2500));
    // Without this count the test could pass simply because no request ever came back.
    EXPECT_GE(Udp(caller)->PacketsReceived, 2u) << "the caller heard its own requests";
    EXPECT_EQ(Udp(caller)->State, UDP_STATE_CONNECTING);
    EXPECT_EQ(caller->Ops.Status(caller), COMM_STATUS_PENDING);

    // A host on this machine announces itself from its port: the caller calls it and is accepted.
    DatagramPeer host;
    ASSERT_TRUE(DatagramPeerOpen(&host, 0x7F000001u, 0));
    DatagramPeerSend(&host, port, Record(UDP_ANNOUNCE, id));
    std::vector<uint8_t> d;
    ASSERT_TRUE(DatagramPeerReceive(&host, &d, 2000, {caller}));
    EXPECT_EQ(d, Record(UDP_CONNECT, id));
    DatagramPeerSend(&host, port, Record(UDP_ACCEPT, id));
    EXPECT_TRUE(WaitForStatus({caller}, COMM_STATUS_ONLINE, 1000));
    caller->Ops.Destroy(caller);
    DatagramPeerClose(&host);
}

TEST(UdpTransport, TwoListenersShareTheirPortAndAreToldApartById)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 1);
    ASSERT_NE(port, 0);
    CommTransport *a = UdpTransportCreate(100, 8, 8);
    CommTransport *b = UdpTransportCreate(100, 8, 8);
    ASSERT_EQ(a->Ops.Listen(a, (":" + std::to_string(port) + kNameA).c_str()), 0);
    ASSERT_EQ(b->Ops.Listen(b, (":" + std::to_string(port) + kNameB).c_str()), 0);
    EXPECT_EQ(Udp(a)->Socket, Udp(b)->Socket);
    DatagramPeer peer;
    ASSERT_TRUE(DatagramPeerOpen(&peer, 0x7F000001u, 0));
    DatagramPeerSend(&peer, port, Record(UDP_CONNECT, UdpConnectionId(kNameB, 0)));
    std::vector<uint8_t> d;
    // Only a is pumped, yet b gets connected: a record read from the shared socket is handed to
    // the transport with its id.
    ASSERT_TRUE(DatagramPeerReceive(&peer, &d, 1000, {a}));
    EXPECT_EQ(d, Record(UDP_ACCEPT, UdpConnectionId(kNameB, 0)));
    EXPECT_EQ(b->Ops.Status(b), COMM_STATUS_ONLINE);
    EXPECT_EQ(a->Ops.Status(a), COMM_STATUS_PENDING);
    // The shared socket outlives the listener that goes first.
    b->Ops.Destroy(b);
    DatagramPeer second;
    ASSERT_TRUE(DatagramPeerOpen(&second, 0x7F000001u, 0));
    // a must still be able to receive after b's Destroy, so the socket may only be closed with its
    // last user.
    DatagramPeerSend(&second, port, Record(UDP_CONNECT, UdpConnectionId(kNameA, 0)));
    ASSERT_TRUE(DatagramPeerReceive(&second, &d, 1000, {a}));
    EXPECT_EQ(a->Ops.Status(a), COMM_STATUS_ONLINE);
    a->Ops.Destroy(a);
    DatagramPeerClose(&peer);
    DatagramPeerClose(&second);
}

TEST(UdpTransport, TwoTransportsCarryReliableAndUnreliablePacketsAndTheDisconnect)
{
    const uint16_t port = FreeLoopbackPort(PLATFORM_SOCKET_DATAGRAM, 2);
    ASSERT_NE(port, 0);
    CommTransport *listener = UdpTransportCreate(526, 32, 32);
    CommTransport *caller = listener->Ops.Create(526, 32, 32);
    EXPECT_EQ(caller->Ops.Resolve(caller, "localhost", nullptr, 0, ','), -1);
    EXPECT_EQ(caller->Ops.Send(caller, "x", 1, 0), COMM_ERROR_STATE);
    ASSERT_EQ(listener->Ops.Listen(listener, (":" + std::to_string(port) + kNameA).c_str()), 0);
    ASSERT_EQ(caller->Ops.Connect(caller, ("127.0.0.1:" + std::to_string(port) + kNameA).c_str()), 0);
    ASSERT_TRUE(WaitForStatus({listener, caller}, COMM_STATUS_ONLINE, 3000));
    // The call text named no local port; the caller took the one after the port it calls, which is
    // why two free ports are asked for.
    EXPECT_EQ(Udp(caller)->LocalPort, port + 1);
    EXPECT_EQ(Udp(listener)->PeerPort, port + 1);
    EXPECT_EQ(caller->Ops.Send(caller, Filled('z', 529).data(), 529, 0), COMM_ERROR_TOO_LONG);

    std::vector<std::string> expected;
    std::vector<std::string> got;
    int sent = 0;
    const uint32_t start = PlatformMilliseconds();
    while ((got.size() < 60 || sent < 60) && PlatformMilliseconds() - start < 10000)
    {
        if (sent < 60)
        {
            // The leading number makes every payload distinct, and the filler lengths wander below
            // 300, so that short packets are mixed with ones over 250 bytes.
            const std::string s = std::to_string(sent) + Filled('p', (sent * 37) % 300);
            // A result below 1 means the packet was not taken; sent stays put and the same packet
            // is tried in the next round.
            if (caller->Ops.Send(caller, s.data(), (int)s.size(), 0) >= 1)
            {
                expected.push_back(s);
                sent++;
            }
        }
        char buffer[600];
        const int n = listener->Ops.Receive(listener, buffer, sizeof(buffer), nullptr);
        if (n >= 0)
            got.push_back(std::string(buffer, (size_t)n));
        else
        {
            // The caller has to read the acknowledgements, or its window would stay full; after
            // the last send this is its only chance to do so.
            PumpTransports({caller});
            PlatformSleep(1);
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(listener->Ops.Send(listener, "u", 1, COMM_SEND_UNRELIABLE), 1);
    EXPECT_EQ(ReceiveFor(caller, 100), std::vector<std::string>{"u"});
    caller->Ops.Destroy(caller);
    // Two seconds is far below the 120 of the silence limit, so it must be the disconnect record
    // that ends the link.
    EXPECT_TRUE(WaitForStatus({listener}, COMM_STATUS_IDLE, 2000));
    listener->Ops.Destroy(listener);
}

TEST(UdpTransport, AfterQuietTheSenderRepeatsItsNewestPacketsAndTheReceiverAcknowledges)
{
    CallerLink sender;
    ASSERT_TRUE(sender.Open(526, 32));
    const std::string p1 = Filled('a', 20);
    const std::string p2 = Filled('b', 20);
    sender.Transport->Ops.Send(sender.Transport, p1.data(), 20, 0);
    sender.Transport->Ops.Send(sender.Transport, p2.data(), 20, 0);
    DatagramPeerDrain(&sender.Peer, 20, {});
    Udp(sender.Transport)->LastSendTime = NetTickCount() - 150;
    const std::vector<uint8_t> again = sender.Next();
    EXPECT_EQ(ReadU32(again, 0), 0x10000000u + 102);
    EXPECT_EQ(Payload(again), p2 + p1 + std::string(1, (char)20));

    ListenerLink receiver;
    ASSERT_TRUE(receiver.Open(526, 32));
    receiver.Send(Record(101, 100, "x"));
    EXPECT_EQ(ReceiveFor(receiver.Transport, 30), std::vector<std::string>{"x"});
    DatagramPeerDrain(&receiver.Peer, 10, {});
    Udp(receiver.Transport)->LastSendTime = NetTickCount() - 150;
    std::vector<uint8_t> ack;
    ASSERT_TRUE(DatagramPeerReceive(&receiver.Peer, &ack, 1000, {receiver.Transport}));
    // Acknowledgement only: the receiver's own next sequence (not yet used) and the highest delivered.
    EXPECT_EQ(ack, Record(101, 101));
}

TEST(UdpTransport, APeerSilentFor120SecondsWhileThisSideSendsIsDisconnected)
{
    struct Case
    {
        uint32_t Silent;
        bool Dropped;
    };
    // The two values lie on either side of the 120000 ms limit; 119000 leaves a second of margin
    // for the time the drain takes.
    const Case cases[] = {{120001, true}, {119000, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Silent);
        CallerLink link;
        ASSERT_TRUE(link.Open(100, 8));
        UdpTransport *t = Udp(link.Transport);
        const uint32_t now = NetTickCount();
        t->LastReceiveTime = now - c.Silent;
        t->LastSendTime = now;
        const std::vector<std::vector<uint8_t>> sent = DatagramPeerDrain(&link.Peer, 40, {link.Transport});
        bool told = false;
        // The peer must be told as well; the flag keeps a hit among other datagrams, such as
        // acknowledgements, that may leave in the same time.
        for (const std::vector<uint8_t> &d : sent) told |= d == Record(UDP_DISCONNECT, link.Id);
        EXPECT_EQ(told, c.Dropped);
        EXPECT_EQ(t->State, c.Dropped ? UDP_STATE_CLOSED : UDP_STATE_CONNECTED);
        EXPECT_EQ(t->ConnectionId, c.Dropped ? 0u : link.Id);
    }
}
