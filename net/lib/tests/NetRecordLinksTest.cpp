#include "MemoryTape.h"

#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/NetRecordLinks.h"
#include "net/lib/NetSocket.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

struct NetRun
{
    std::vector<uint32_t> Ticks;
    std::vector<int> Results;
    std::vector<std::vector<uint8_t>> Data;
    bool OpenedSystemSocket;
};

// Ticks and the receives of a datagram socket, as the game's thread reads them.
static NetRun Exercise()
{
    NetRun run = {};
    NetSocket *socket = SocketOpen(NET_FAMILY_IPV4, NET_SOCKET_DATAGRAM, 0);
    EXPECT_NE(socket, nullptr);
    run.OpenedSystemSocket = socket->Handle != PLATFORM_SOCKET_NONE;
    const PlatformSocketAddress self = SocketAddressMake(0x7F000001u, 0);
    SocketBind(socket, &self, sizeof(self));
    PlatformSocketAddress bound;
    int n = sizeof(bound);
    SocketInfo(socket, NET_TAG('b', 'i', 'n', 'd'), &bound, &n);
    SocketSend(socket, "datagram one", 13, 0, &bound, sizeof(bound));
    for (int i = 0; i < 40; i++)
    {
        run.Ticks.push_back(NetTickCount());
        char buffer[32] = {};
        const int got = SocketReceive(socket, buffer, sizeof(buffer), 0, nullptr, nullptr);
        run.Results.push_back(got);
        if (got > 0)
        {
            run.Data.emplace_back(buffer, buffer + got);
            if (run.Data.size() == 1) SocketSend(socket, "datagram two", 13, 0, &bound, sizeof(bound));
        }
        if (run.Data.size() == 2) break;
        PlatformSleep(2);
    }
    SocketClose(socket);
    return run;
}

TEST(NetRecordLinks, TicksAndReceivesPlayBackWithNoSocketOpened)
{
    MemoryTapeRecord();
    const NetRun recorded = Exercise();
    ASSERT_TRUE(recorded.OpenedSystemSocket);
    ASSERT_EQ(recorded.Data.size(), 2u);

    MemoryTapePlay();
    PlatformSleep(5);  // the live clock moves on; the played-back one does not
    const NetRun played = Exercise();
    NetResetRecordLinks();
    EXPECT_FALSE(played.OpenedSystemSocket);
    EXPECT_EQ(played.Ticks, recorded.Ticks);
    EXPECT_EQ(played.Results, recorded.Results);
    EXPECT_EQ(played.Data, recorded.Data);
    EXPECT_EQ(gMemoryTape.Read, gMemoryTape.Values.size());  // every recorded read was taken, in order
}

// The links are the installing thread's: a read on another thread (the idle thread servicing a
// transport, a lookup's thread) answers live and leaves the recording as it was, both while it is
// recorded and while it plays back, since a played-back run has no such thread to repeat it.
TEST(NetRecordLinks, ReadsOnAnotherThreadStayOffTheRecording)
{
    struct Read
    {
        const char *What;
        uint32_t (*Take)();
    };
    const Read reads[] = {{"the tick", NetTickCount}, {"the calendar clock", NetClockSeconds}};
    // A recorded value neither clock gives live.
    const uint32_t kRecorded = 7;
    for (const bool playing : {false, true})
    {
        MemoryTapeRecord();
        gMemoryTape.Values.assign(4, kRecorded);
        if (playing) MemoryTapePlay();
        bool otherPlays = true;
        std::thread([&] { otherPlays = NetRecordPlayback(); }).join();
        EXPECT_FALSE(otherPlays) << "another thread never plays back";
        EXPECT_EQ(NetRecordPlayback(), playing);
        for (const Read &read : reads)
        {
            SCOPED_TRACE(std::string(read.What) + (playing ? ", played back" : ", recorded"));
            const size_t values = gMemoryTape.Values.size(), taken = gMemoryTape.Read;
            uint32_t other = kRecorded;
            std::thread([&] { other = read.Take(); }).join();
            EXPECT_NE(other, kRecorded) << "another thread's read is the live one";
            EXPECT_EQ(gMemoryTape.Values.size(), values);
            EXPECT_EQ(gMemoryTape.Read, taken);
            // The installing thread's read is on the recording, or taken from it.
            const uint32_t own = read.Take();
            if (playing)
            {
                EXPECT_EQ(own, kRecorded);
                EXPECT_EQ(gMemoryTape.Read, taken + 1);
            }
            else
                EXPECT_EQ(gMemoryTape.Values.size(), values + 1);
        }
    }
    NetResetRecordLinks();
}
