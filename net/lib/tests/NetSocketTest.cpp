/*
 * Runs the name lookup and the socket layer over real loopback sockets of this machine. Calls
 * answer at once instead of waiting, so the tests poll with short sleeps and a bounded number of
 * tries. A receiving socket binds to port 0 and the port the system picked is read back before
 * anyone connects or sends to it. A closed socket keeps its record until SocketIdleSweep passes
 * over the live list, and that same sweep runs the callbacks that are due.
 */
#include "net/lib/NameLookup.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetSocket.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

static PlatformSocketAddress Loopback(uint16_t port)
{
    return SocketAddressMake(0x7F000001u, port);
}

// The port a socket is bound to, in network order as it stands in the record.
static PlatformSocketAddress BoundAddress(NetSocket *socket)
{
    PlatformSocketAddress a;
    int n = sizeof(a);
    EXPECT_EQ(SocketInfo(socket, NET_TAG('b', 'i', 'n', 'd'), &a, &n), 0);
    return a;
}

// Polls "stat" until it answers or the state is decided, at most about 2 s.
static int WaitForState(NetSocket *socket)
{
    int stat = 0;
    for (int i = 0; i < 200; i++)
    {
        stat = SocketInfo(socket, NET_TAG('s', 't', 'a', 't'), nullptr, nullptr);
        // A refused connect leaves "stat" at 0 and shows only in State, so without the second
        // condition the loop would run through all 200 turns.
        if (stat == 1 || socket->State == -1) break;
        PlatformSleep(10);
    }
    return stat;
}

TEST(NameLookup, NumericNamesAnswerAtOnceWithoutAThread)
{
    struct Case
    {
        const char *Name;
        int Status;
        uint32_t Address;
    };
    const Case cases[] = {
        {"10.0.0.1", 1, 0x0A000001u},
        {"10.0.0.256", -2, 0},
        {"10.0.0", -2, 0},
        {"1..2.3", 1, 0x01000203u},
        {"1.2.3.4.", -2, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        NameLookup *lookup = NameLookupStart(c.Name, 30000);
        ASSERT_NE(lookup, nullptr);
        // The first status call must already be final; there is no polling here as there is for a
        // host name.
        EXPECT_EQ(lookup->StatusFunction(lookup), c.Status);
        EXPECT_EQ(lookup->Address, c.Address);
        lookup->ReleaseFunction(lookup);
    }
    // With -1 as the second argument no lookup is made, so there is nothing to release.
    EXPECT_EQ(NameLookupStart("10.0.0.1", -1), nullptr);

    // A host name resolves on its own thread; both owners release.
    NameLookup *lookup = NameLookupStart("localhost", 30000);
    ASSERT_NE(lookup, nullptr);
    int status = 0;
    // Status 0 means still pending; 500 tries of 10 ms allow about 5 s.
    for (int i = 0; i < 500 && status == 0; i++)
    {
        status = lookup->StatusFunction(lookup);
        if (status == 0) PlatformSleep(10);
    }
    EXPECT_NE(status, 0);
    if (status == 1)
    {
        EXPECT_EQ(lookup->Address >> 24, 127u);
    }
    lookup->ReleaseFunction(lookup);
}

TEST(NetSocket, StreamsConnectReceiveAndReportTheirState)
{
    NetSocket *listener = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    ASSERT_NE(listener, nullptr);
    // Port 0 lets the system pick a free port, so the test can't collide with a service already
    // running.
    const PlatformSocketAddress any = Loopback(0);
    ASSERT_EQ(SocketBind(listener, &any, sizeof(any)), 0);
    ASSERT_EQ(SocketListen(listener, 4), 0);
    const PlatformSocketAddress server = BoundAddress(listener);

    NetSocket *client = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    ASSERT_NE(client, nullptr);
    // 0 says only that the connect was started; whether it succeeded shows later in "stat".
    EXPECT_EQ(SocketConnect(client, &server, sizeof(server)), 0);
    EXPECT_EQ(WaitForState(client), 1);
    EXPECT_EQ(client->State, 1);

    NetSocket *accepted = nullptr;
    for (int i = 0; i < 200 && accepted == nullptr; i++)
    {
        PlatformSocketAddress from;
        int n = sizeof(from);
        accepted = SocketAccept(listener, &from, &n);
        if (accepted == nullptr) PlatformSleep(10);
    }
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->State, 1);

    char buffer[16];
    // 0 means that nothing has arrived yet. The end of the stream is -1, unlike the system's recv,
    // where 0 means closed.
    EXPECT_EQ(SocketReceive(client, buffer, sizeof(buffer), 0, nullptr, nullptr), 0);  // quiet
    EXPECT_EQ(SocketSend(accepted, "hello", 5, 0, nullptr, 0), 5);
    int got = 0;
    for (int i = 0; i < 200 && got == 0; i++)
    {
        got = SocketReceive(client, buffer, sizeof(buffer), 0, nullptr, nullptr);
        if (got == 0) PlatformSleep(5);
    }
    ASSERT_EQ(got, 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);

    SocketClose(accepted);
    got = 0;
    for (int i = 0; i < 200 && got == 0; i++)
    {
        got = SocketReceive(client, buffer, sizeof(buffer), 0, nullptr, nullptr);
        if (got == 0) PlatformSleep(5);
    }
    EXPECT_EQ(got, -1);  // the peer closed

    EXPECT_EQ(SocketInfo(client, NET_TAG('x', 'y', 'z', 'w'), nullptr, nullptr), -1);
    SocketClose(client);
    EXPECT_EQ(SocketInfo(client, NET_TAG('s', 't', 'a', 't'), nullptr, nullptr), -7);  // kept until the sweep
    SocketClose(listener);
    NetSocket *head = SocketLiveHead();
    SocketIdleSweep(&head);  // frees the closed records
}

TEST(NetSocket, ARefusedConnectEndsInStateMinusOne)
{
    // A port nobody listens on: bind one, read its number, close it.
    NetSocket *probe = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    ASSERT_NE(probe, nullptr);
    const PlatformSocketAddress any = Loopback(0);
    ASSERT_EQ(SocketBind(probe, &any, sizeof(any)), 0);
    const PlatformSocketAddress closed = BoundAddress(probe);
    SocketClose(probe);

    NetSocket *client = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_STREAM, 0);
    ASSERT_NE(client, nullptr);
    const int connect = SocketConnect(client, &closed, sizeof(closed));
    // A refusal on loopback may come back from the connect call itself or only later while
    // polling, so both are accepted.
    EXPECT_TRUE(connect == 0 || connect == NET_SOCKET_REFUSED) << connect;
    if (connect == 0)
    {
        EXPECT_EQ(WaitForState(client), 0);
        EXPECT_EQ(client->State, -1);
    }
    SocketClose(client);
}

// Calls of CountCallback so far; the test sets it to 0 before it installs the callback.
static int gCallbacks;
static int CountCallback(NetSocket *, int, void *)
{
    gCallbacks++;
    return 0;
}

TEST(NetSocket, DatagramsCarryTheReceiveTickAndCallbacksKeepTheirPeriod)
{
    NetSocket *a = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    NetSocket *b = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const PlatformSocketAddress any = Loopback(0);
    ASSERT_EQ(SocketBind(b, &any, sizeof(any)), 0);
    const PlatformSocketAddress to = BoundAddress(b);
    char payload[100];
    // All 100 bytes differ, so a shifted or cut datagram can't compare equal.
    for (int i = 0; i < 100; i++) payload[i] = (char)i;
    EXPECT_EQ(SocketSend(a, payload, 100, 0, &to, sizeof(to)), 100);
    char buffer[128];
    PlatformSocketAddress from;
    int n = sizeof(from);
    int got = 0;
    for (int i = 0; i < 200 && got == 0; i++)
    {
        // n is both the room offered and the length returned, so it is set again before each try.
        n = sizeof(from);
        got = SocketReceive(b, buffer, sizeof(buffer), 0, &from, &n);
        if (got == 0) PlatformSleep(5);
    }
    ASSERT_EQ(got, 100);
    EXPECT_EQ(std::memcmp(buffer, payload, 100), 0);
    // The receive leaves its tick in the first four padding bytes of the sender's address, high
    // byte first: 00 01 E2 40 reads as 123456.
    const uint32_t tick = (uint32_t)from.Zero[0] << 24 | (uint32_t)from.Zero[1] << 16 | (uint32_t)from.Zero[2] << 8 |
                          from.Zero[3];
    // The unsigned difference stays right when the clock wraps, as 5 - 0xFFFFFFFB is 10. A tick
    // later than now would give a huge number and fail.
    EXPECT_LE(PlatformMilliseconds() - tick, 1000u);

    gCallbacks = 0;
    // The period of 5000 is far longer than the time between the two sweeps below, so the second
    // must not call back.
    SocketSetCallback(a, 2, 5000, nullptr, CountCallback);
    NetSocket *head = SocketLiveHead();
    SocketIdleSweep(&head);
    EXPECT_EQ(gCallbacks, 1);  // the first pass after setting it
    SocketIdleSweep(&head);
    EXPECT_EQ(gCallbacks, 1);  // within the period
    SocketClose(a);
    SocketClose(b);
}

TEST(NetSocket, TheLocalAddressTowardsThisMachineIsItsOwn)
{
    const PlatformSocketAddress loopback = Loopback(79);
    PlatformSocketAddress own;
    EXPECT_EQ(LocalAddressFor(&own, sizeof(own), &loopback, sizeof(loopback)), 0);
    EXPECT_EQ(std::memcmp(own.Address, loopback.Address, 4), 0);
    EXPECT_EQ(own.Port, loopback.Port);
    // Room for 8 bytes can't hold a whole address record.
    EXPECT_EQ(LocalAddressFor(&own, 8, &loopback, sizeof(loopback)), -1);
    PlatformSocketAddress other = loopback;
    // A family other than IPv4 has its own error, -3, apart from the -1 for too little room.
    other.Family = 23;
    EXPECT_EQ(LocalAddressFor(&own, sizeof(own), &other, sizeof(other)), -3);
    EXPECT_NE(LocalAddress(), 0u);
}

TEST(NetSocket, LoopbackOnlyBindsAndAnswersWithTheLoopbackAddress)
{
    setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
    EXPECT_EQ(LocalAddress(), 0x7F000001u);
    NetSocket *socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    ASSERT_NE(socket, nullptr);
    // The all-zero address would normally bind every interface; in loopback-only mode the bind has
    // to turn it into 127.0.0.1.
    PlatformSocketAddress any = {};
    any.Family = NET_FAMILY_IPV4;
    EXPECT_EQ(SocketBind(socket, &any, sizeof(any)), 0);
    const PlatformSocketAddress bound = BoundAddress(socket);
    EXPECT_EQ(bound.Address[0], 127);
    EXPECT_EQ(bound.Address[3], 1);
    SocketClose(socket);
    unsetenv("VX_NET_LOOPBACK_ONLY");
}
