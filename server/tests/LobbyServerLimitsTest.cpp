// The server's limits against one client crowding out the others, served
// from a thread of the test with limits small enough to watch: connections
// per address, messages that never complete, output left unread, chat sent
// too often, logins flooded or guessed from one address, and a process out
// of descriptors.
#include "server/LobbyServer.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyProbeClient.h"
#include "server/PasswordHash.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

const uint32_t kLoopback = 0x7F000001;

uint32_t Loopback(int last)
{
    return 0x7F000000u | uint32_t(last);
}

struct LimitsFixture : ::testing::Test
{
    LimitsFixture()
    {
        Options.ListenAddress = kLoopback;
        Options.PasswordCostLog2 = 4;
        Options.HandshakeTimeoutMs = 2000;
        Options.IdleTimeoutMs = 30000;
    }
    void Start()
    {
        if (CaFile.empty())
        {
            ASSERT_TRUE(LobbyDataFolderMake(Folder.Path.c_str(), 0, nullptr));
        }
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
        Options.DataFolder = Folder.Path.c_str();
        Server = LobbyServerCreate(Options);
        ASSERT_NE(Server, nullptr);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
    }
    void TearDown() override
    {
        Stop.store(true);
        if (Thread.joinable()) Thread.join();
        LobbyServerDestroy(Server);
    }
    LobbyProbeClient *Connect(int from, int timeoutMs = 3000)
    {
        return LobbyProbeConnectFrom(CaFile.c_str(), Loopback(from), kLoopback, LobbyServerLobbyPort(Server), timeoutMs);
    }
    // Sends a command and reads its reply's code; -1 when no reply came.
    static int64_t Ask(LobbyProbeClient *client, const char (&tag)[5], const std::string &body)
    {
        uint32_t got = 0, code = 0;
        char text[2048];
        if (!LobbyProbeSend(client, LobbyTag(tag), 0, body.c_str())) return -1;
        while (LobbyProbeReceive(client, &got, &code, text, sizeof(text)))
            if (got == LobbyTag(tag)) return code;
        return -1;
    }
    // An account with a persona of that name, logged in from the address and chosen.
    LobbyProbeClient *Player(const char *name, int from)
    {
        LobbyProbeClient *c = Connect(from);
        const std::string account = std::string("acc") + name;
        const std::string persona = std::string("PERS=") + name + "\n";
        const bool ready =
            c != nullptr &&
            Ask(c, "acct", "NAME=" + account + "\nPASS=Good-Pass1\nMAIL=a@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n") ==
                0 &&
            Ask(c, "auth", "NAME=" + account + "\nPASS=Good-Pass1\n") == 0 && Ask(c, "cper", persona) == 0 &&
            Ask(c, "pers", persona) == 0;
        if (ready) return c;
        LobbyProbeClose(c);
        return nullptr;
    }

    LobbyServerOptions Options = {};
    ScratchFolder Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// One address holds its share of the connections and no more; the other
// addresses are served meanwhile, and a slot given back is taken again.
TEST_F(LimitsFixture, EachAddressHoldsItsShareOfTheConnections)
{
    Options.ConnectionsPerAddress = 3;
    Start();
    std::vector<LobbyProbeClient *> held;
    struct Step
    {
        int From;
        bool Served;
    };
    const Step steps[] = {{2, true}, {2, true}, {2, true}, {2, false}, {3, true}, {3, true}, {2, false}};
    for (const Step &step : steps)
    {
        LobbyProbeClient *c = Connect(step.From);
        EXPECT_EQ(c != nullptr, step.Served) << "from 127.0.0." << step.From << " after " << held.size();
        if (c != nullptr) held.push_back(c);
    }
    EXPECT_GE(LobbyServerRefusals(Server), 2u);
    ASSERT_FALSE(held.empty());
    LobbyProbeClose(held.front());
    held.erase(held.begin());
    LobbyProbeClient *again = nullptr;
    for (int i = 0; i < 20 && again == nullptr; ++i)
    {
        again = Connect(2);
        if (again == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(Ask(again, "news", "NAME=7\n"), (int64_t)LobbyTag("new7"));
    LobbyProbeClose(again);
    for (LobbyProbeClient *c : held) LobbyProbeClose(c);
}

// A message trickled a byte at a time is closed at the message deadline, and
// bytes that make no whole message do not count as the client being there.
TEST_F(LimitsFixture, OnlyWholeMessagesKeepAConnectionAndAMessageMustCompleteInTime)
{
    struct Case
    {
        uint32_t MessageTimeoutMs;
        uint32_t IdleTimeoutMs;
    };
    const Case cases[] = {{800, 20000}, {20000, 800}};
    for (const Case &c : cases)
    {
        Options.MessageTimeoutMs = c.MessageTimeoutMs;
        Options.IdleTimeoutMs = c.IdleTimeoutMs;
        Options.KeepAliveIntervalMs = 60000;
        Start();
        LobbyProbeClient *client = Connect(2);
        ASSERT_NE(client, nullptr);
        // A header declaring 32,768 bytes, then one byte of body every 100 ms.
        const uint8_t header[12] = {'n', 'e', 'w', 's', 0, 0, 0, 0, 0, 0, 0x80, 0x00};
        ASSERT_TRUE(LobbyProbeSendRaw(client, header, sizeof(header)));
        const uint32_t start = NetTickCount();
        bool closed = false;
        while (!closed && NetTickCount() - start < 5000)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            closed = !LobbyProbeSendRaw(client, "x", 1);
            uint32_t tag, code;
            closed = closed || LobbyProbeTake(client, &tag, &code, nullptr, 0) < 0;
        }
        EXPECT_TRUE(closed) << c.MessageTimeoutMs << " " << c.IdleTimeoutMs;
        EXPECT_LT(NetTickCount() - start, 3000u);
        LobbyProbeClose(client);
        TearDown();
        Server = nullptr;
        Stop.store(false);
    }
}

// A player who never reads is dropped once the output waiting for it passes
// the limit; the server's memory for it stays bounded and the sender is served.
TEST_F(LimitsFixture, AClientThatLeavesItsOutputUnreadIsDropped)
{
    Options.OutputLimit = 64 * 1024;
    Options.ChatBurst = 100000;
    Options.ChatIntervalMs = 1;
    Start();
    LobbyProbeClient *reader = Player("Deaf", 2);
    LobbyProbeClient *talker = Player("Loud", 3);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(talker, nullptr);
    const std::string line = "TEXT=" + std::string(900, 'w') + "\nPRIV=Deaf\n";
    int sent = 0;
    int64_t code = 0;
    // Private lines to the player who never reads, until the server says he is gone.
    for (; sent < 20000 && code == 0; ++sent) code = Ask(talker, "mesg", line);
    EXPECT_EQ(code, (int64_t)LobbyTag("ofln")) << sent;
    EXPECT_EQ(Ask(talker, "news", "NAME=7\n"), (int64_t)LobbyTag("new7"));
    // What reached the reader's socket before the drop, then the close.
    EXPECT_TRUE(LobbyProbeSeesClose(reader, nullptr));
    LobbyProbeClose(reader);
    LobbyProbeClose(talker);
}

// Chat lines, private messages and invitations share one allowance per
// player: a burst, then one per interval; a line beyond it is refused and
// reaches no one, and another player's allowance is his own.
TEST_F(LimitsFixture, ChatIsLimitedPerPlayer)
{
    Options.ChatBurst = 4;
    Options.ChatIntervalMs = 60000;
    Start();
    LobbyProbeClient *ann = Player("Ann", 2);
    LobbyProbeClient *bob = Player("Bob", 3);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    struct Step
    {
        LobbyProbeClient *From;
        const char *Body;
        uint32_t Code;
    };
    const Step steps[] = {
        {ann, "TEXT=one\nATTR=G\n", 0},
        {ann, "TEXT=two\nPRIV=Bob\n", 0},
        {ann, "TEXT=three\nATTR=G\n", 0},
        {ann, "TEXT=four\nPRIV=Bob\n", 0},
        {ann, "TEXT=five\nATTR=G\n", LobbyTag("rate")},
        {ann, "TEXT=six\nPRIV=Bob\n", LobbyTag("rate")},
    };
    for (const Step &step : steps)
        EXPECT_EQ(Ask(step.From, "mesg", step.Body), (int64_t)step.Code) << step.Body;
    // Bob's own line passes; before its reply he heard Ann's four and nothing refused.
    ASSERT_TRUE(LobbyProbeSend(bob, LobbyTag("mesg"), 0, "TEXT=mine\nATTR=G\n"));
    int heard = 0;
    uint32_t tag = 0, code = 1;
    char body[2048];
    while (LobbyProbeReceive(bob, &tag, &code, body, sizeof(body)) && tag != LobbyTag("mesg"))
    {
        if (tag != LobbyTag("+msg")) continue;
        ++heard;
        EXPECT_EQ(std::string(body).find("five"), std::string::npos);
        EXPECT_EQ(std::string(body).find("six"), std::string::npos);
    }
    EXPECT_EQ(tag, LobbyTag("mesg"));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(heard, 4);
    LobbyProbeClose(ann);
    LobbyProbeClose(bob);
}

// An address that keeps failing its logins waits longer and longer for the
// next; a player logging in from another address meanwhile is answered at
// once, and a right password is never refused, only slowed.
TEST_F(LimitsFixture, RepeatedFailedLoginsSlowOnlyTheirOwnAddress)
{
    Options.FreeLoginFailures = 3;
    Options.LoginFailureDelayMs = 2500;
    Start();
    LobbyProbeClient *maker = Connect(4);
    ASSERT_NE(maker, nullptr);
    for (const char *name : {"Guessed", "Honest"})
        ASSERT_EQ(Ask(maker, "acct",
                      std::string("NAME=") + name + "\nPASS=Good-Pass1\nMAIL=g@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n"),
                  0);
    LobbyProbeClose(maker);
    LobbyProbeClient *guesser = Connect(2, 1500);
    ASSERT_NE(guesser, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(guesser, "auth", "NAME=Guessed\nPASS=Wrong-Pass" + std::to_string(i) + "\n"), (int64_t)LobbyTag("pass"));
    // The fourth try from that address waits, even with the right password.
    ASSERT_TRUE(LobbyProbeSend(guesser, LobbyTag("auth"), 0, "NAME=Guessed\nPASS=Good-Pass1\n"));
    uint32_t tag = 0, code = 1;
    char body[1024];
    EXPECT_FALSE(LobbyProbeReceive(guesser, &tag, &code, body, sizeof(body)));
    // Another address is not slowed by it.
    LobbyProbeClient *honest = Connect(3, 1500);
    ASSERT_NE(honest, nullptr);
    EXPECT_EQ(Ask(honest, "auth", "NAME=Guessed\nPASS=Good-Pass1\n"), 0);
    EXPECT_EQ(Ask(honest, "auth", "NAME=Honest\nPASS=Good-Pass1\n"), 0);
    // The slowed login is answered in the end, and passes.
    ASSERT_TRUE(LobbyProbeReceive(guesser, &tag, &code, body, sizeof(body)));
    EXPECT_EQ(tag, LobbyTag("auth"));
    EXPECT_EQ(code, 0u);
    LobbyProbeClose(guesser);
    LobbyProbeClose(honest);
}

// Many logins at once from one address take no more than its share of the
// hashing threads: a login from another address is answered before most of them.
TEST_F(LimitsFixture, LoginsFloodedFromOneAddressLeaveRoomForOthers)
{
    Options.PasswordCostLog2 = 14;
    Options.HashThreads = 1;
    Options.HashingPerAddress = 1;
    Start();
    LobbyProbeClient *maker = Connect(4, 10000);
    ASSERT_NE(maker, nullptr);
    ASSERT_EQ(Ask(maker, "acct", "NAME=Crowded\nPASS=Good-Pass1\nMAIL=c@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n"), 0);
    LobbyProbeClose(maker);
    const int flood = 6;
    std::vector<LobbyProbeClient *> flooders;
    for (int i = 0; i < flood; ++i)
    {
        flooders.push_back(Connect(2, 20000));
        ASSERT_NE(flooders.back(), nullptr);
    }
    LobbyProbeClient *other = Connect(3, 20000);
    ASSERT_NE(other, nullptr);
    for (LobbyProbeClient *c : flooders) ASSERT_TRUE(LobbyProbeSend(c, LobbyTag("auth"), 0, "NAME=Crowded\nPASS=Good-Pass1\n"));
    ASSERT_TRUE(LobbyProbeSend(other, LobbyTag("auth"), 0, "NAME=Crowded\nPASS=Good-Pass1\n"));
    uint32_t tag = 0, code = 1;
    char body[1024];
    ASSERT_TRUE(LobbyProbeReceive(other, &tag, &code, body, sizeof(body)));
    EXPECT_EQ(code, 0u);
    // The flooding address's answers come one hash at a time after it.
    int answeredBefore = 0;
    std::vector<bool> answered;
    for (LobbyProbeClient *c : flooders)
    {
        // Takes what is whole now, without waiting (a keep-alive would not be whole yet: 20 s).
        const bool now = LobbyProbeTake(c, &tag, &code, body, sizeof(body)) == 1;
        answered.push_back(now);
        answeredBefore += now ? 1 : 0;
        EXPECT_TRUE(!now || code == 0u);
    }
    EXPECT_LE(answeredBefore, 2);
    for (size_t i = 0; i < flooders.size(); ++i)
    {
        if (!answered[i])
        {
            EXPECT_TRUE(LobbyProbeReceive(flooders[i], &tag, &code, body, sizeof(body)));
            EXPECT_EQ(code, 0u);
        }
        LobbyProbeClose(flooders[i]);
    }
    LobbyProbeClose(other);
}

// With no descriptor left in the process, a connection waiting on the
// listener is taken and refused (the listener does not stay ready for a
// server that spins on it), and once descriptors are free again the
// listener serves as before.
TEST(LobbyServerDescriptors, AtTheDescriptorLimitConnectionsAreRefusedAndTheListenerStays)
{
    ScratchFolder folder;
    ASSERT_TRUE(LobbyDataFolderMake(folder.Path.c_str(), 0, nullptr));
    LobbyServerOptions options = {};
    options.DataFolder = folder.Path.c_str();
    options.ListenAddress = kLoopback;
    options.PasswordCostLog2 = 4;
    LobbyServer *server = LobbyServerCreate(options);
    ASSERT_NE(server, nullptr);
    const uint16_t port = LobbyServerLobbyPort(server);
    const PlatformSocket waiting = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    ASSERT_NE(waiting, PLATFORM_SOCKET_NONE);
    // Every descriptor taken, then the connection made (the system completes it without one).
    std::vector<int> filler;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
    const PlatformSocketAddress a = SocketAddressMake(kLoopback, port);
    PlatformSocketConnect(waiting, &a, sizeof(a));
    int rounds = 0;
    uint32_t start = NetTickCount();
    while (NetTickCount() - start < 500) LobbyServerStep(server, 100), ++rounds;
    for (int fd : filler) close(fd);
    // Refused, not left waiting: the client sees its connection end.
    char byte;
    pollfd seen = {waiting, POLLIN, 0};
    EXPECT_EQ(poll(&seen, 1, 1000), 1);
    EXPECT_LE(recv(waiting, &byte, 1, 0), 0);
    PlatformSocketClose(waiting);
    EXPECT_LT(rounds, 50);
    EXPECT_GE(LobbyServerRefusals(server), 1u);
    std::atomic<bool> stop{false};
    std::thread serving([&] { LobbyServerRun(server, &stop); });
    LobbyProbeClient *client = LobbyProbeConnect((folder.Path + "/" + kLobbyCaCertificateFile).c_str(), kLoopback, port, 5000);
    EXPECT_NE(client, nullptr);
    LobbyProbeClose(client);
    stop.store(true);
    serving.join();
    LobbyServerDestroy(server);
}

} // namespace
