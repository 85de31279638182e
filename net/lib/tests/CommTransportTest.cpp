/*
 * Runs one scenario over three IP transport kinds: a listener and a caller meet on the loopback
 * address, come online, and one packet crosses from caller to listener. The observers and the
 * notify callback write what they are given into the shared gSeen array, and the test compares
 * those records with the packet. A transport's Owner holds its index in gSeen rather than a
 * pointer, so it has to be set before the callbacks go in. The second test checks that the modem
 * constructor gives back null.
 */
#include "DatagramPeer.h"

#include "net/lib/CommTransport.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the owner's observers and notify callback saw.
struct Seen
{
    std::vector<std::string> Sent;
    std::vector<std::string> Received;
    std::vector<int> Flags;
    bool TimeZero = true;
};

static Seen gSeen[2];

static Seen &Of(CommTransport *t)
{
    // Owner is 0 for the listener and 1 for the caller; any other value would index past the two
    // records.
    return gSeen[(intptr_t)t->Owner];
}

static void OnSend(CommTransport *t, const void *payload, int length, uint32_t time)
{
    Of(t).Sent.push_back(std::string((const char *)payload, (size_t)length));
    // One nonzero time clears the flag until the record is reset.
    if (time != 0) Of(t).TimeZero = false;
}

static void OnReceive(CommTransport *t, const void *payload, int length, uint32_t)
{
    Of(t).Received.push_back(std::string((const char *)payload, (size_t)length));
}

static void OnNotify(CommTransport *t, int flags)
{
    Of(t).Flags.push_back(flags);
}

TEST(CommTransport, EveryIpKindCallsItsObserversAndNotifiesItsOwner)
{
    struct Case
    {
        CommTransport *(*Create)(int, int, int);
        const char *Kind;
        const char *ListenText;   // %d: the port
        const char *ConnectText;
    };
    const Case cases[] = {
        {TcpTransportCreate, "TCP", ":%d", "127.0.0.1:%d"},
        {SrpTransportCreate, "SRP", ":%d", "127.0.0.1:%d"},
        {UdpTransportCreate, "UDP ", ":%d#0123456789abcdef", "127.0.0.1:%d#0123456789abcdef"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Kind);
        // Fresh records per kind: the packet of the previous kind would otherwise still be in
        // Received and break the exact comparison.
        gSeen[0] = Seen();
        gSeen[1] = Seen();
        // Stream and datagram sockets have separate port spaces, so the probe uses the socket type
        // the kind runs on; SRP is probed as a datagram kind.
        const uint16_t port = FreeLoopbackPort(
            std::string(c.Kind) == "TCP" ? PLATFORM_SOCKET_STREAM : PLATFORM_SOCKET_DATAGRAM, 2);
        ASSERT_NE(port, 0);
        CommTransport *listener = c.Create(100, 8, 8);
        CommTransport *caller = c.Create(100, 8, 8);
        EXPECT_STREQ(listener->KindName, c.Kind);
        EXPECT_EQ(listener->Ops.Reserved(listener), 0);
        listener->Owner = (void *)0;
        caller->Owner = (void *)1;
        for (CommTransport *t : {listener, caller})
        {
            t->SendObserver = OnSend;
            t->ReceiveObserver = OnReceive;
            EXPECT_EQ(t->Ops.SetNotify(t, OnNotify), t);
        }
        char text[64];
        std::snprintf(text, sizeof(text), c.ListenText, port);
        ASSERT_EQ(listener->Ops.Listen(listener, text), 0);
        std::snprintf(text, sizeof(text), c.ConnectText, port);
        ASSERT_EQ(caller->Ops.Connect(caller, text), 0);
        ASSERT_TRUE(WaitForStatus({listener, caller}, COMM_STATUS_ONLINE, 3000));
        // The install was told first.
        ASSERT_FALSE(gSeen[1].Flags.empty());
        EXPECT_EQ(gSeen[1].Flags[0] & COMM_NOTIFY_INSTALLED, COMM_NOTIFY_INSTALLED);

        ASSERT_GE(caller->Ops.Send(caller, "packet", 6, 0), 1);
        const std::vector<std::string> got = ReceiveFor(listener, 150);
        EXPECT_EQ(got, std::vector<std::string>{"packet"});
        EXPECT_EQ(gSeen[0].Received, std::vector<std::string>{"packet"});
        bool told = false;
        for (int f : gSeen[0].Flags) told |= (f & COMM_NOTIFY_RECEIVED) != 0;
        EXPECT_TRUE(told);
        // The sender's observer saw the packet leave (keep-alives aside), with time 0.
        std::vector<std::string> sent;
        // Empty payloads are the keep-alives, and one may leave before the packet, so they are
        // dropped before sent[0] is read.
        for (const std::string &s : gSeen[1].Sent)
            if (!s.empty()) sent.push_back(s);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], "packet");
        EXPECT_TRUE(gSeen[1].TimeZero);
        caller->Ops.Destroy(caller);
        listener->Ops.Destroy(listener);
    }
}

TEST(CommTransport, TheModemKindIsNeverOffered)
{
    EXPECT_EQ(TapiTransportCreate(526, 16, 16), nullptr);
}
