#include "platform/Socket.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>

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
    ASSERT_EQ(PlatformSocketBind(b, &address, sizeof(address)), 0);
    int n = sizeof(address);
    ASSERT_EQ(PlatformSocketName(b, &address, &n), 0);
    EXPECT_NE(address.Port, 0);

    char buffer[8];
    EXPECT_EQ(PlatformSocketReceive(b, buffer, sizeof(buffer), nullptr, nullptr), -1);  // nothing yet, no wait
    EXPECT_EQ(PlatformSocketLastError(), PLATFORM_SOCKET_WOULD_BLOCK);
    EXPECT_EQ(PlatformSocketSend(a, "ping", 4, &address, sizeof(address)), 4);
    int got = -1;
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
