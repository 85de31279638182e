// The server's time limits, served from a thread of the test with limits
// short enough to watch: a silent connection, a stalled handshake and a
// client that never answers the keep-alives are closed; the others are not.
#include "server/LobbyServer.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetClock.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyProbeClient.h"
#include "server/LobbySocketAddress.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{

const uint32_t kLoopback = 0x7F000001;

struct ServerFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(LobbyCertificatesMake(Folder.Path.c_str(), nullptr));
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
        LobbyServerOptions options = {};
        options.DataFolder = Folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = 4;
        options.HandshakeTimeoutMs = 1000;
        options.KeepAliveIntervalMs = 300;
        options.IdleTimeoutMs = 1500;
        Server = LobbyServerCreate(options);
        ASSERT_NE(Server, nullptr);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
    }
    void TearDown() override
    {
        Stop.store(true);
        if (Thread.joinable()) Thread.join();
        LobbyServerDestroy(Server);
    }

    ScratchFolder Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// Milliseconds until the server closes a plain TCP connection that sends the
// given bytes and then nothing, or -1 when it is still open after 5 s.
int MillisecondsUntilClosed(uint16_t port, const void *bytes, int count)
{
    const PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    if (s == PLATFORM_SOCKET_NONE) return -2;
    const PlatformSocketAddress a = LobbySocketAddressMake(kLoopback, port);
    PlatformSocketConnect(s, &a, sizeof(a));
    const uint32_t start = NetTickCount();
    bool sent = count == 0;
    int result = -1;
    while (NetTickCount() - start < 5000)
    {
        pollfd fd = {s, short(sent ? POLLIN : POLLOUT), 0};
        if (poll(&fd, 1, 50) <= 0) continue;
        if (!sent)
        {
            sent = PlatformSocketSend(s, bytes, count, nullptr, 0) == count;
            continue;
        }
        char buffer[4096];
        const int got = PlatformSocketReceive(s, buffer, sizeof(buffer), nullptr, nullptr);
        if (got <= 0)
        {
            result = int(NetTickCount() - start);
            break;
        }
    }
    PlatformSocketClose(s);
    return result;
}

TEST_F(ServerFixture, ConnectionsThatNeverFinishTheHandshakeAreClosed)
{
    // Nothing at all, and the first bytes of a TLS record that never completes.
    const uint8_t partialHello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01};
    const int silent = MillisecondsUntilClosed(LobbyServerLobbyPort(Server), nullptr, 0);
    const int stalled = MillisecondsUntilClosed(LobbyServerRedirectorPort(Server), partialHello, sizeof(partialHello));
    EXPECT_GE(silent, 900);
    EXPECT_LT(silent, 4000);
    EXPECT_GE(stalled, 900);
    EXPECT_LT(stalled, 4000);
    // Plain text where TLS is expected fails the handshake at once.
    const char plain[] = "auth\0\0\0\0\0\0\0\x0c";
    const int refused = MillisecondsUntilClosed(LobbyServerLobbyPort(Server), plain, 12);
    EXPECT_GE(refused, 0);
    EXPECT_LT(refused, 600);
}

TEST_F(ServerFixture, AClientThatNeverSpeaksIsKeptAliveAndThenClosedWhileOneThatSpeaksStays)
{
    LobbyProbeClient *quiet = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
    ASSERT_NE(quiet, nullptr);
    LobbyProbeClient *talking = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
    ASSERT_NE(talking, nullptr);
    // The talking client asks every 200 ms for 2.5 s, beyond the quiet one's end.
    int answered = 0;
    std::thread talker([&] {
        for (int i = 0; i < 12; ++i)
        {
            uint32_t tag = 0, code = 0;
            char body[1024];
            if (LobbyProbeSend(talking, LobbyTag("news"), 0, "NAME=7\n") &&
                LobbyProbeReceive(talking, &tag, &code, body, sizeof(body)) && code == LobbyTag("new7"))
                ++answered;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const uint32_t start = NetTickCount();
    int keepAlives = 0;
    EXPECT_TRUE(LobbyProbeSeesClose(quiet, &keepAlives));
    const uint32_t closedAfter = NetTickCount() - start;
    talker.join();
    EXPECT_GE(closedAfter, 1400u);
    EXPECT_GE(keepAlives, 3);
    EXPECT_EQ(answered, 12);
    LobbyProbeClose(quiet);
    LobbyProbeClose(talking);
}

} // namespace
