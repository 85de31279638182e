/*
 * Exercises the socket functions over the loopback address, so no outside network is needed. The
 * first test sends a datagram between two sockets and then watches a stream fail against the port
 * just closed; the second runs a list of steps and compares the count of uses before and after
 * each. Receives, accepts and connects do not wait, so the tests ask again after short sleeps, for
 * a limited number of times.
 */
#include "platform/Socket.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

// Loopback only: a datagram round trip, a refused stream and the error kinds.
TEST(PlatformSocket, LoopbackDatagramsAndRefusedStreams)
{
    const PlatformSocket a = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    const PlatformSocket b = PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM);
    ASSERT_NE(a, PLATFORM_SOCKET_NONE);
    ASSERT_NE(b, PLATFORM_SOCKET_NONE);
    PlatformSocketAddress address = {};
    address.Family = 2;
    address.Address[0] = 127;
    address.Address[3] = 1;
    // The port is still zero, so the system picks a free one. PlatformSocketName then reads it
    // back into address, which serves as the destination of the send and later of the refused
    // stream.
    ASSERT_EQ(PlatformSocketBind(b, &address, sizeof(address)), 0);
    int n = sizeof(address);
    ASSERT_EQ(PlatformSocketName(b, &address, &n), 0);
    EXPECT_NE(address.Port, 0);

    char buffer[8];
    EXPECT_EQ(PlatformSocketReceive(b, buffer, sizeof(buffer), nullptr, nullptr), -1);  // nothing yet, no wait
    EXPECT_EQ(PlatformSocketLastError(), PLATFORM_SOCKET_WOULD_BLOCK);
    EXPECT_EQ(PlatformSocketSend(a, "ping", 4, &address, sizeof(address)), 4);
    int got = -1;
    // Up to 200 tries with 5 ms between them give the datagram about a second to arrive.
    for (int i = 0; i < 200 && got < 0; i++)
    {
        got = PlatformSocketReceive(b, buffer, sizeof(buffer), nullptr, nullptr);
        if (got < 0) PlatformSleep(5);
    }
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);

    // The port b held, once closed, refuses a stream.
    PlatformSocketClose(b);
    const PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    ASSERT_NE(s, PLATFORM_SOCKET_NONE);
    // The connect may report the refusal at once or still be under way; in either case the poll
    // below has to find the failure.
    if (PlatformSocketConnect(s, &address, sizeof(address)) < 0)
        EXPECT_TRUE(PlatformSocketLastError() == PLATFORM_SOCKET_WOULD_BLOCK ||
                    PlatformSocketLastError() == PLATFORM_SOCKET_REFUSED);
    bool writable = true;
    bool failed = false;
    for (int i = 0; i < 200 && !failed; i++)
    {
        PlatformSocketPoll(s, &writable, &failed);
        if (!failed) PlatformSleep(5);
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(writable);
    PlatformSocketClose(s);
    PlatformSocketClose(a);
    EXPECT_EQ(PlatformSocketOpen(99), PLATFORM_SOCKET_NONE);
}

// Every way the process reaches the network through the system moves the count of uses by one; a
// refused open or an accept with nothing waiting leaves it.
TEST(PlatformSocket, UsesCountOpenedAndAcceptedSocketsAndLookups)
{
    PlatformSocket listener = PLATFORM_SOCKET_NONE, caller = PLATFORM_SOCKET_NONE;
    PlatformSocketAddress address = {};
    address.Family = 2;
    address.Address[0] = 127;
    address.Address[3] = 1;
    std::vector<PlatformSocket> opened;
    struct Step
    {
        const char *What;
        std::function<void()> Do;
        int Uses;
    };
    // The order matters: the listening step fills listener and address, which the accept and the
    // calling steps then use.
    const Step steps[] = {
        {"a datagram socket", [&] { opened.push_back(PlatformSocketOpen(PLATFORM_SOCKET_DATAGRAM)); }, 1},
        {"a kind there is not", [&] { opened.push_back(PlatformSocketOpen(99)); }, 0},
        {"a listening stream", [&] {
             listener = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
             int n = sizeof(address);
             ASSERT_EQ(PlatformSocketBind(listener, &address, sizeof(address)), 0);
             ASSERT_EQ(PlatformSocketListen(listener, 1), 0);
             ASSERT_EQ(PlatformSocketName(listener, &address, &n), 0);
         }, 1},
        {"an accept with nobody calling", [&] { opened.push_back(PlatformSocketAccept(listener, nullptr, nullptr)); }, 0},
        {"a calling stream", [&] {
             caller = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
             // The connect's result is not looked at, since it may still be under way; the accept
             // in the next step shows whether the call arrived. The one use counted here comes
             // with the open.
             PlatformSocketConnect(caller, &address, sizeof(address));
         }, 1},
        {"the call accepted", [&] {
             PlatformSocket accepted = PLATFORM_SOCKET_NONE;
             for (int i = 0; i < 200 && accepted == PLATFORM_SOCKET_NONE; i++)
             {
                 accepted = PlatformSocketAccept(listener, nullptr, nullptr);
                 if (accepted == PLATFORM_SOCKET_NONE) PlatformSleep(5);
             }
             ASSERT_NE(accepted, PLATFORM_SOCKET_NONE);
             opened.push_back(accepted);
         }, 1},
        {"a host name looked up", [&] {
             uint32_t host = 0;
             PlatformResolveHost("localhost", &host);
         }, 1},
    };
    for (const Step &step : steps)
    {
        // Comparing the difference keeps sockets opened by earlier steps or tests out of the
        // figure.
        const int before = PlatformSocketUses();
        step.Do();
        EXPECT_EQ(PlatformSocketUses() - before, step.Uses) << step.What;
    }
    // The list also holds PLATFORM_SOCKET_NONE from the two steps expected to count nothing.
    for (PlatformSocket s : opened) PlatformSocketClose(s);
    PlatformSocketClose(caller);
    PlatformSocketClose(listener);
}
