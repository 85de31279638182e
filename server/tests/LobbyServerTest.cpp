// The server's time limits, served from a thread of the test with limits
// short enough to watch: a silent connection, a stalled handshake and a
// client that never answers the keep-alives are closed; the others are not.
#include "server/LobbyServer.h"

#include "base/Base64.h"
#include "base/BitWriter.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetClock.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "race/online/OnlineResultsLayout.h"
#include "server/LobbyCertificates.h"
#include "server/LobbyDataFolder.h"
#include "server/LobbyDatabase.h"
#include "server/LobbyProbeClient.h"
#include "server/PasswordHash.h"
#include "server/tests/LobbyTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

const uint32_t kLoopback = 0x7F000001;

struct ServerFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(LobbyDataFolderMake(Folder.Path.c_str(), 0, nullptr));
        CaFile = Folder.Path + "/" + kLobbyCaCertificateFile;
        LobbyServerOptions options = {};
        options.DataFolder = Folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = CostLog2;
        options.HashJobs = HashJobs;
        options.HandshakeTimeoutMs = 1000;
        options.KeepAliveIntervalMs = 300;
        options.IdleTimeoutMs = IdleTimeoutMs;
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

    int CostLog2 = 4;
    int HashJobs = 0;
    uint32_t IdleTimeoutMs = 1500;
    ScratchFolder Folder;
    std::string CaFile;
    LobbyServer *Server = nullptr;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A database SQLite's quick check finds damaged, and a server certificate that no longer verifies
// against the folder's authority (a changed character, another authority's), refuse the start,
// naming the file and why; the folder --init made starts.
TEST(LobbyServerStart, ADamagedDatabaseOrAnUnverifiableCertificateRefusesTheStartByName)
{
    ScratchFolder other;
    ASSERT_TRUE(LobbyDataFolderMake(other.Path.c_str(), 0, nullptr));
    struct Case
    {
        const char *What;
        const char *Said; // null: it starts
    };
    const Case cases[] = {
        {"as made", nullptr},
        {"a database that is not one", "is not a database"},
        {"a database with a damaged page", "is damaged (quick check: "},
        {"a certificate with a changed character", "does not verify against"},
        {"another authority's certificate", "does not verify against"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.What);
        ScratchFolder folder;
        ASSERT_TRUE(LobbyDataFolderMake(folder.Path.c_str(), 0, nullptr));
        LobbyServerOptions options = {};
        options.DataFolder = folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = 4;
        LobbyServerDestroy(LobbyServerCreate(options)); // makes the database
        const std::string database = folder.Path + "/" + kLobbyDatabaseFile;
        const std::string certificate = folder.Path + "/" + kLobbyServerCertificateFile;
        const std::string what = c.What;
        if (what == "a database that is not one")
            WriteText(database, std::string(8192, 'x'));
        else if (what == "a database with a damaged page")
        {
            std::string bytes = ReadText(database);
            ASSERT_GT(bytes.size(), 8192u);
            for (size_t i = 4096; i < bytes.size(); i++)
                bytes[i] = (char)0xA5;
            WriteText(database, bytes);
        }
        else if (what == "a certificate with a changed character")
        {
            std::string pem = ReadText(certificate);
            const size_t end = pem.find("-----END");
            ASSERT_NE(end, std::string::npos);
            const size_t at = end - 20; // inside the signature
            pem[at] = pem[at] == 'A' ? 'B' : 'A';
            WriteText(certificate, pem);
        }
        else if (what == "another authority's certificate")
        {
            WriteText(certificate, ReadText(other.Path + "/" + kLobbyServerCertificateFile));
            WriteText(folder.Path + "/" + kLobbyServerKeyFile, ReadText(other.Path + "/" + kLobbyServerKeyFile));
        }
        testing::internal::CaptureStderr();
        LobbyServer *server = LobbyServerCreate(options);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(server != nullptr, c.Said == nullptr) << said;
        LobbyServerDestroy(server);
        if (c.Said != nullptr)
        {
            EXPECT_NE(said.find(c.Said), std::string::npos) << said;
            // A certificate is refused naming the authority it does not verify against.
            const std::string authority = folder.Path + "/" + kLobbyCaCertificateFile;
            const std::string &named = what.find("database") != std::string::npos ? database : authority;
            EXPECT_NE(said.find(named), std::string::npos) << said;
        }
    }
}

// Milliseconds until the server closes a plain TCP connection that sends the
// given bytes and then nothing, or -1 when it is still open after 5 s.
int MillisecondsUntilClosed(uint16_t port, const void *bytes, int count)
{
    const PlatformSocket s = PlatformSocketOpen(PLATFORM_SOCKET_STREAM);
    if (s == PLATFORM_SOCKET_NONE) return -2;
    const PlatformSocketAddress a = SocketAddressMake(kLoopback, port);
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

// The server's own password cost: each login takes a hash long enough to
// see another client served meanwhile.
struct SlowHashFixture : ServerFixture
{
    SlowHashFixture()
    {
        CostLog2 = kPasswordCostLog2;
        // The other client is silent while the first login hashes, which on a
        // busy machine may take longer than the short limit of the tests above.
        IdleTimeoutMs = 60000;
    }
};

struct Received
{
    uint32_t Tag = 0;
    uint32_t Code = 0;
    int Ticket = -1; // the order of arrival over both clients
};

TEST_F(SlowHashFixture, AnotherClientIsAnsweredWhileALoginHashesAndEachClientsRepliesKeepTheirOrder)
{
    LobbyProbeClient *login = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
    ASSERT_NE(login, nullptr);
    LobbyProbeClient *other = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
    ASSERT_NE(other, nullptr);
    // Unknown names cost the same hash as known ones.
    const uint32_t sent[] = {LobbyTag("auth"), LobbyTag("addr"), LobbyTag("auth"), LobbyTag("auth")};
    for (uint32_t tag : sent)
        ASSERT_TRUE(LobbyProbeSend(login, tag, 0, tag == LobbyTag("auth") ? "NAME=Nobody\nPASS=Wrong-1\n" : nullptr));
    std::atomic<int> tickets{0};
    std::atomic<bool> firstAnswered{false};
    Received logins[4];
    Received answer;
    std::thread otherClient([&] {
        // Sent once the first login is answered: the second login's hash is running then.
        while (!firstAnswered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        char body[256];
        if (LobbyProbeSend(other, LobbyTag("sele"), 0, nullptr) &&
            LobbyProbeReceive(other, &answer.Tag, &answer.Code, body, sizeof(body)))
            answer.Ticket = tickets++;
    });
    const uint32_t start = NetTickCount();
    for (Received &r : logins)
    {
        char body[256];
        if (LobbyProbeReceive(login, &r.Tag, &r.Code, body, sizeof(body))) r.Ticket = tickets++;
        firstAnswered.store(true);
    }
    otherClient.join();
    EXPECT_LT(NetTickCount() - start, 20000u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(logins[i].Tag, sent[i]) << i;
        EXPECT_EQ(logins[i].Code, sent[i] == LobbyTag("auth") ? LobbyTag("pass") : 0u) << i;
        ASSERT_GE(logins[i].Ticket, 0) << i;
    }
    EXPECT_EQ(answer.Tag, LobbyTag("sele"));
    ASSERT_GE(answer.Ticket, 0);
    EXPECT_LT(answer.Ticket, logins[2].Ticket);
    LobbyProbeClose(login);
    LobbyProbeClose(other);
}

// One hash at a time: the logins that find the hashing thread full wait on
// their connections and are still answered, each on its own connection.
struct OneHashFixture : ServerFixture
{
    OneHashFixture() { HashJobs = 1; }
};

TEST_F(OneHashFixture, LoginsBeyondTheHashingThreadsRoomWaitAndAreAnswered)
{
    LobbyProbeClient *maker = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
    ASSERT_NE(maker, nullptr);
    uint32_t tag = 0, code = 1;
    char body[256];
    ASSERT_TRUE(LobbyProbeSend(maker, LobbyTag("acct"), 0,
                               "NAME=Waiter\nPASS=Good-Pass1\nMAIL=wait@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n"));
    ASSERT_TRUE(LobbyProbeReceive(maker, &tag, &code, body, sizeof(body)));
    ASSERT_EQ(code, 0u);
    LobbyProbeClose(maker);
    const char *passwords[] = {"Good-Pass1", "Bad-Pass1", "Good-Pass1", "Bad-Pass2"};
    LobbyProbeClient *clients[4];
    for (int i = 0; i < 4; ++i)
    {
        clients[i] = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
        ASSERT_NE(clients[i], nullptr);
    }
    for (int i = 0; i < 4; ++i)
    {
        const std::string login = std::string("NAME=Waiter\nPASS=") + passwords[i] + "\n";
        ASSERT_TRUE(LobbyProbeSend(clients[i], LobbyTag("auth"), 0, login.c_str()));
        ASSERT_TRUE(LobbyProbeSend(clients[i], LobbyTag("pers"), 0, "PERS=Nobody1\n"));
    }
    for (int i = 0; i < 4; ++i)
    {
        const bool good = std::strcmp(passwords[i], "Good-Pass1") == 0;
        ASSERT_TRUE(LobbyProbeReceive(clients[i], &tag, &code, body, sizeof(body))) << i;
        EXPECT_EQ(tag, LobbyTag("auth")) << i;
        EXPECT_EQ(code, good ? 0u : LobbyTag("pass")) << i;
        // The persona command after it is answered as the login left the session.
        ASSERT_TRUE(LobbyProbeReceive(clients[i], &tag, &code, body, sizeof(body))) << i;
        EXPECT_EQ(tag, LobbyTag("pers")) << i;
        EXPECT_EQ(code, good ? LobbyTag("iper") : LobbyTag("auth")) << i;
        LobbyProbeClose(clients[i]);
    }
}

// A new account whose hash is done in the same round in which its client is
// seen gone: the result is dropped with the connection, and the account is
// not made for a client that never hears of it. The server is stepped by the
// test so that both land in one round; the same steps with the client still
// there make the account, which shows the request was with the hashing
// thread and its result in by then.
TEST_F(ServerFixture, AHashResultForAConnectionClosedMeanwhileIsDropped)
{
    struct Case
    {
        const char *Name;
        bool Abort;
    };
    const Case cases[] = {{"Stayer", false}, {"Leaver", true}};
    // The fixture's serving thread runs only while a client connects or reads.
    Stop.store(true);
    Thread.join();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Name);
        Stop.store(false);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
        LobbyProbeClient *client = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
        Stop.store(true);
        Thread.join();
        ASSERT_NE(client, nullptr);
        const std::string form =
            std::string("NAME=") + c.Name + "\nPASS=Good-Pass1\nMAIL=" + c.Name + "@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n";
        ASSERT_TRUE(LobbyProbeSend(client, LobbyTag("acct"), 0, form.c_str()));
        // The command is in before the round that reads it and hands it to the
        // hashing thread; the next round waits until its hash is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        LobbyServerStep(Server, 0);
        pollfd done = {LobbyServerHashWakeHandle(Server), POLLIN, 0};
        ASSERT_EQ(poll(&done, 1, 20000), 1) << "the hash finishes";
        if (c.Abort) LobbyProbeAbort(client);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        LobbyServerStep(Server, 0);

        LobbyDatabase *database = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
        ASSERT_NE(database, nullptr);
        LobbyAccountRecord account;
        EXPECT_EQ(LobbyDatabaseFindAccount(database, c.Name, &account), c.Abort ? LOBBY_DB_NOT_FOUND : LOBBY_DB_OK);
        LobbyDatabaseClose(database);
        if (c.Abort) continue;
        uint32_t tag = 0, code = 1;
        char body[256];
        Stop.store(false);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
        EXPECT_TRUE(LobbyProbeReceive(client, &tag, &code, body, sizeof(body)));
        EXPECT_EQ(tag, LobbyTag("acct"));
        EXPECT_EQ(code, 0u);
        Stop.store(true);
        Thread.join();
        LobbyProbeClose(client);
    }
}

// Two players logged in with a persona each: what one sends reaches the
// other through the server, and the race reports they both file are
// recorded once, to be read after the server restarts.
struct LobbyPlayersTest : ServerFixture
{
    LobbyPlayersTest() { IdleTimeoutMs = 30000; }

    // An account and a persona of that name (made unless again is set), logged in and chosen.
    LobbyProbeClient *Player(const char *name, bool again = false)
    {
        LobbyProbeClient *c = LobbyProbeConnect(CaFile.c_str(), kLoopback, LobbyServerLobbyPort(Server), 5000);
        if (c == nullptr) return nullptr;
        const std::string account = std::string("acc") + name;
        const std::string form = "NAME=" + account + "\nPASS=Good-Pass1\nMAIL=race@example.org\nBORN=19900101\nGEND=F\nSPAM=NN\n";
        const std::string login = "NAME=" + account + "\nPASS=Good-Pass1\n";
        const std::string persona = std::string("PERS=") + name + "\n";
        const struct
        {
            const char *Tag;
            const std::string &Body;
        } steps[] = {{"acct", form}, {"auth", login}, {"cper", persona}, {"pers", persona}};
        for (const auto &step : steps)
        {
            const uint32_t tag = (uint32_t(uint8_t(step.Tag[0])) << 24) | (uint32_t(uint8_t(step.Tag[1])) << 16) |
                                 (uint32_t(uint8_t(step.Tag[2])) << 8) | uint32_t(uint8_t(step.Tag[3]));
            if (again && (tag == LobbyTag("acct") || tag == LobbyTag("cper"))) continue;
            uint32_t got = 0, code = 1;
            char body[1024];
            if (!LobbyProbeSend(c, tag, 0, step.Body.c_str()) || !LobbyProbeReceive(c, &got, &code, body, sizeof(body)) ||
                got != tag || (code != 0 && tag != LobbyTag("acct")))
            {
                LobbyProbeClose(c);
                return nullptr;
            }
        }
        return c;
    }
    // The next message of the client that is not one of the skipped tags.
    static bool Next(LobbyProbeClient *c, uint32_t *tag, uint32_t *code, std::string *body)
    {
        char text[4096];
        if (!LobbyProbeReceive(c, tag, code, text, sizeof(text))) return false;
        *body = text;
        return true;
    }
    void Restart()
    {
        Stop.store(true);
        Thread.join();
        LobbyServerDestroy(Server);
        LobbyServerOptions options = {};
        options.DataFolder = Folder.Path.c_str();
        options.ListenAddress = kLoopback;
        options.PasswordCostLog2 = CostLog2;
        options.IdleTimeoutMs = IdleTimeoutMs;
        Server = LobbyServerCreate(options);
        ASSERT_NE(Server, nullptr);
        Stop.store(false);
        Thread = std::thread([this] { LobbyServerRun(Server, &Stop); });
    }
};

std::string FieldOf(const std::string &body, const char *name)
{
    char text[1024] = "";
    TagFieldReadText(body.c_str(), name, text, sizeof(text));
    return text;
}

TEST_F(LobbyPlayersTest, RoomAndPrivateMessagesReachTheOtherPlayerOverTheServer)
{
    LobbyProbeClient *ann = Player("Ann");
    LobbyProbeClient *bob = Player("Bob");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    uint32_t tag = 0, code = 1;
    std::string body;
    ASSERT_TRUE(LobbyProbeSend(ann, LobbyTag("mesg"), 0, "TEXT=evening\nATTR=G\n"));
    ASSERT_TRUE(Next(bob, &tag, &code, &body));
    EXPECT_EQ(tag, LobbyTag("+msg"));
    EXPECT_EQ(FieldOf(body, "N"), "Ann");
    EXPECT_EQ(FieldOf(body, "T"), "evening");
    ASSERT_TRUE(LobbyProbeSend(ann, LobbyTag("mesg"), 0, "TEXT=just%20you\nPRIV=bob\n"));
    ASSERT_TRUE(Next(bob, &tag, &code, &body));
    EXPECT_EQ(tag, LobbyTag("+msg"));
    EXPECT_EQ(FieldOf(body, "T"), "just you");
    EXPECT_NE(TagFieldGetFlags(TagFieldFind(body.c_str(), "F"), 0) & 0x10000u, 0u);
    // Ann: the room message's reply and copy, then the private one's echo and reply.
    const uint32_t expected[] = {LobbyTag("mesg"), LobbyTag("+msg"), LobbyTag("+msg"), LobbyTag("mesg")};
    for (uint32_t want : expected)
    {
        ASSERT_TRUE(Next(ann, &tag, &code, &body));
        EXPECT_EQ(tag, want);
        EXPECT_EQ(code, 0u);
    }
    EXPECT_EQ(FieldOf(body, "N"), "");
    LobbyProbeClose(ann);
    LobbyProbeClose(bob);
}

// A command's reply, the messages before it skipped (other players' news).
bool Answer(LobbyProbeClient *c, const char (&tag)[5], const std::string &body, uint32_t *code)
{
    if (!LobbyProbeSend(c, LobbyTag(tag), 0, body.c_str())) return false;
    uint32_t got = 0;
    char text[4096];
    while (LobbyProbeReceive(c, &got, code, text, sizeof(text)))
        if (got == LobbyTag(tag)) return true;
    return false;
}

// Whether the client hears a message of the tag before its stream goes quiet or closes.
bool Hears(LobbyProbeClient *c, const char (&tag)[5])
{
    uint32_t got = 0, code = 0;
    char text[4096];
    while (LobbyProbeReceive(c, &got, &code, text, sizeof(text)))
        if (got == LobbyTag(tag)) return true;
    return false;
}

TEST_F(LobbyPlayersTest, TheNewerLoginOfAPersonaReplacesTheOlderConnectionAndGetsTheRaceStart)
{
    LobbyProbeClient *bob = Player("Bob");
    LobbyProbeClient *stale = Player("Ann");
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(stale, nullptr);
    // Ann logs in again on a second connection (the first one's link is gone, unseen).
    LobbyProbeClient *ann = Player("Ann", true);
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(LobbyProbeSeesClose(stale, nullptr)) << "the older connection of the persona is closed";
    uint32_t code = 1;
    ASSERT_TRUE(Answer(bob, "gcre", "NAME=001.Two\nMAXSIZE=2\nMINSIZE=2\nCUSTFLAGS=67108880\n", &code));
    ASSERT_EQ(code, 0u);
    ASSERT_TRUE(Answer(ann, "gjoi", "NAME=001.Two\n", &code));
    ASSERT_EQ(code, 0u);
    ASSERT_TRUE(Answer(ann, "gset", "NAME=001.Two\nUSERFLAGS=134217728\n", &code));
    ASSERT_EQ(code, 0u);
    ASSERT_TRUE(Answer(bob, "gsta", "NAME=001.Two\n", &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Hears(ann, "+ses")) << "the race start reaches the connection that joined";
    LobbyProbeClose(stale);
    LobbyProbeClose(ann);
    LobbyProbeClose(bob);
}

TEST_F(LobbyPlayersTest, ReportsFromBothPlayersRecordOneResultThatSnapShowsAfterARestart)
{
    LobbyProbeClient *ann = Player("Ann");
    LobbyProbeClient *bob = Player("Bob");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    const char *auth = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    {
        LobbyDatabase *database = LobbyDatabaseOpen((Folder.Path + "/" + kLobbyDatabaseFile).c_str());
        ASSERT_NE(database, nullptr);
        LobbyStartedGame game = {};
        std::strcpy(game.Auth, auth);
        game.RaceType = 0;
        game.When = (int64_t)time(nullptr) - 3600;
        game.Ranked = 1;
        game.PlayerCount = 2;
        std::strcpy(game.Players[0], "Ann");
        std::strcpy(game.Players[1], "Bob");
        ASSERT_EQ(LobbyDatabaseAddStartedGame(database, game), LOBBY_DB_OK);
        LobbyDatabaseClose(database);
    }
    // Bob first, Ann second.
    OnlineResultsMessage m = {};
    m.Count = 2;
    m.Racers[0] = OnlineResultsRacer{};
    m.Racers[0].Skin = 0;
    m.Racers[0].Place = 2;
    m.Racers[0].FinishSeconds = 75.0f;
    m.Racers[1].Skin = 1;
    m.Racers[1].Place = 1;
    m.Racers[1].FinishSeconds = 74.0f;
    uint8_t bytes[ONLINE_RESULTS_MAX_BYTES];
    BitWriter w(bytes, sizeof(bytes));
    ASSERT_TRUE(WriteOnlineResults(&w, m));
    char results[1100];
    bBase64Encode(bytes, w.GetByteCount(), results, sizeof(results), 1);
    char report[2048] = "";
    TagFieldSetString(report, sizeof(report), "AUTH", auth);
    TagFieldSetString(report, sizeof(report), "RESU", results);
    uint32_t tag = 0, code = 1;
    std::string body;
    for (LobbyProbeClient *c : {ann, bob})
    {
        ASSERT_TRUE(LobbyProbeSend(c, LobbyTag("rank"), 0, report));
        ASSERT_TRUE(Next(c, &tag, &code, &body));
        EXPECT_EQ(tag, LobbyTag("rank"));
        EXPECT_EQ(code, 0u);
    }
    // Both are still connected and hear the result.
    for (LobbyProbeClient *c : {ann, bob})
    {
        ASSERT_TRUE(Next(c, &tag, &code, &body));
        EXPECT_EQ(tag, LobbyTag("$rup"));
        EXPECT_EQ(TagFieldReadInt(body.c_str(), "STAT1", -1), 10);
        ASSERT_TRUE(Next(c, &tag, &code, &body));
        EXPECT_EQ(tag, LobbyTag("$rfn"));
    }
    // A second report of the same player changes nothing.
    ASSERT_TRUE(LobbyProbeSend(ann, LobbyTag("rank"), 0, report));
    ASSERT_TRUE(Next(ann, &tag, &code, &body));
    EXPECT_EQ(code, LobbyTag("dupl"));
    LobbyProbeClose(ann);
    LobbyProbeClose(bob);

    Restart();
    LobbyProbeClient *cid = Player("Cid");
    ASSERT_NE(cid, nullptr);
    ASSERT_TRUE(LobbyProbeSend(cid, LobbyTag("snap"), 0, "INDEX=1 CHAN=6 START=0 RANGE=100"));
    ASSERT_TRUE(Next(cid, &tag, &code, &body));
    EXPECT_EQ(tag, LobbyTag("snap"));
    ASSERT_EQ(TagFieldReadInt(body.c_str(), "RANGE", -1), 2);
    ASSERT_TRUE(Next(cid, &tag, &code, &body));
    EXPECT_EQ(tag, LobbyTag("+snp"));
    EXPECT_EQ(FieldOf(body, "N"), "Bob");
    EXPECT_EQ(TagFieldReadInt(body.c_str(), "P", -1), 10);
    ASSERT_TRUE(Next(cid, &tag, &code, &body));
    EXPECT_EQ(FieldOf(body, "N"), "Ann");
    EXPECT_EQ(TagFieldReadInt(body.c_str(), "P", -1), 0);
    LobbyProbeClose(cid);
}

} // namespace
