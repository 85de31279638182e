// The peer session's state machines over fake game connections: the host
// waiting for its clients, the start time from the latencies, silent clients,
// host quit, and the client's clock correction.
#include "PeerTestSupport.h"

#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "audio/cars/MasterVolume.h"
#include "net/peer/PeerAudioLinks.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerSession.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace peertest;

namespace
{

// Runs the real session code against connections that live in memory. A test opens slots or starts
// a client, marks a fake connection ready, posts packets to its inbox and calls Frame, which moves
// the clock, lets PeerUpdate read and act, then lets PeerSendTick send. Results are read from the
// outboxes, the recorder and the ThePeerHost and ThePeerClient globals. The session has to be shut
// down before the fakes are deleted, because it still holds pointers to them.
enum
{
    START = 40000,
};

// A fake connection: its text, whether its link is up, the packets waiting on it, what was sent.
struct FakeConnection
{
    std::string Text;
    bool Listening = false;
    // Set by a test to bring the link up; until then Poll returns null and the session keeps
    // waiting.
    bool Ready = false;
    // A mark instead of a delete, so a test can still look at a connection the session has let go.
    bool Destroyed = false;
    // Stays 0 in these tests, so a client is dropped for what the host last heard, not for a link
    // reporting silence.
    int32_t Silent = 0;
    std::deque<std::vector<uint8_t>> Inbox;
    std::vector<std::vector<uint8_t>> Outbox;
};

// In the order they were opened, so index 0 is the first slot's connection. Owns the fakes, and
// TearDown deletes them.
std::vector<FakeConnection *> gConnections;

FakeConnection *Make(const char *address, unsigned port, bool listening)
{
    FakeConnection *c = new FakeConnection;
    c->Text = std::string(address) + ":" + std::to_string(port);
    c->Listening = listening;
    gConnections.push_back(c);
    return c;
}

// The links carry plain void pointers. Connection and link are the same FakeConnection here, so
// the casts below work for either.
void InstallFakeConnections()
{
    PeerConnectionLinks &l = gPeerConnectionLinks;
    // Links not filled in below, such as Linger and PumpWindow, are left null.
    std::memset((void *)&l, 0, sizeof(l));
    l.Connect = [](const char *address, unsigned port) -> void * { return Make(address, port, false); };
    l.Listen = [](const char *address, unsigned port) -> void * { return Make(address, port, true); };
    l.Poll = [](void *connection) -> void * {
        FakeConnection *c = (FakeConnection *)connection;
        return c->Ready ? c : nullptr;  // the link is the connection itself
    };
    l.LinkUp = [](void *link) { return !((FakeConnection *)link)->Destroyed; };
    l.Take = [](void *link, uint8_t *data, int capacity, bool *reliable) {
        FakeConnection *c = (FakeConnection *)link;
        // 0 means that nothing is waiting.
        if (c->Inbox.empty()) return 0;
        // Copied before the pop, which destroys the front element. One call takes one packet, and
        // bytes beyond the capacity are lost with it.
        const std::vector<uint8_t> p = c->Inbox.front();
        c->Inbox.pop_front();
        const int n = (int)p.size() < capacity ? (int)p.size() : capacity;
        std::memcpy(data, p.data(), (size_t)n);
        *reliable = true;
        return n;
    };
    l.SilentMs = [](void *link) { return ((FakeConnection *)link)->Silent; };
    l.Send = [](void *link, const uint8_t *data, int bytes, bool) {
        ((FakeConnection *)link)->Outbox.push_back(std::vector<uint8_t>(data, data + bytes));
        return true;
    };
    l.Destroy = [](void *connection, void *link) {
        // Both pointers are tested because a slot still pending has a connection but no link yet.
        if (connection != nullptr) ((FakeConnection *)connection)->Destroyed = true;
        if (link != nullptr) ((FakeConnection *)link)->Destroyed = true;
    };
}

class PeerSessionTest : public ::testing::Test
{
  protected:
    PeerRecorder Rec;
    // The world times the session asked for, in ticks. They are noted and not applied.
    std::vector<int32_t> ClockRequests;

    void SetUp() override
    {
        InstallRecorder(&Rec, START);
        InstallFakeConnections();
        gWorldTime.Reset();
        // The same seed for each test, so whatever the session draws at random repeats from run to
        // run.
        bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
        // The hooks are lambdas without captures, so they reach the fixture through this static.
        // It is set again in each SetUp because each test has a new fixture object.
        static PeerSessionTest *self;
        self = this;
        // These replace hooks of the recorder, so they must come after InstallRecorder.
        gPeerRaceCalls.RequestWorldClock = [](int32_t ticks) { self->ClockRequests.push_back(ticks); };
        gPeerRaceCalls.SetStartTime = [](float) {};
        gPeerRaceCalls.IsGetawayRace = []() { return false; };
    }
    void TearDown() override
    {
        // First, because shutting down may still call Destroy on the fakes, through links that are
        // cleared further down.
        PeerShutdown();
        RemoveRecorder();
        std::memset((void *)&gPeerConnectionLinks, 0, sizeof(gPeerConnectionLinks));
        for (FakeConnection *c : gConnections)
            delete c;
        gConnections.clear();
    }
    // One round of the game loop; 200 ticks are 50 ms. Packets posted before the call are read in
    // it, and the clock moves first so that timeouts see the new time.
    void Frame(int ticks = 200)
    {
        TheFrameClock.RealTime4000 += ticks;
        PeerUpdate();
        PeerSendTick();
    }
    // A host expecting `clients` with a pending slot per player (and `extra` more).
    void StartHost(int clients, int extra = 0)
    {
        StartAs(true, nullptr);
        PeerSetExpectedClients(clients);
        // The number is added as one digit to give eight hex digits, so clients and extra together
        // must stay below 10.
        for (int i = 0; i < clients + extra; i++)
            ASSERT_TRUE(PeerOpenHostSlot(("$0A00000" + std::to_string(i + 1)).c_str()));
    }
    static void Post(FakeConnection *c, std::vector<uint8_t> bytes) { c->Inbox.push_back(std::move(bytes)); }
};

TEST_F(PeerSessionTest, AHostExpectingTwoWaitsForBothWelcomedThenLoadsAndClosesPendingSlots)
{
    // One slot more than expected clients, so a pending one is left to be closed.
    StartHost(2, 1);
    ASSERT_EQ(gConnections.size(), 3u);
    EXPECT_EQ(gConnections[0]->Text, "$0A000001:3658");
    gConnections[0]->Ready = true;
    gConnections[1]->Ready = true;
    Frame();
    EXPECT_EQ(ThePeerHost.ConnectedCount, 2);
    EXPECT_EQ(ThePeerHost.ClientCount, 2);
    // Each was welcomed with a racer number of its own, not the host's.
    const int a = ThePeerHost.Clients[0].RacerNumber, b = ThePeerHost.Clients[1].RacerNumber;
    // A shared number would make two cars the same racer in each message that names one.
    EXPECT_NE(a, b);
    EXPECT_NE(a, ThePeerHost.RacerNumber);
    EXPECT_NE(b, ThePeerHost.RacerNumber);
    ASSERT_FALSE(gConnections[0]->Outbox.empty());
    EXPECT_EQ(gConnections[0]->Outbox[0][0], NET_R_SC_WELCOME);

    Post(gConnections[0], {NET_R_CS_CSTATECHANGE, 0, 0, 0, 3});
    Frame();
    // One client of two has reported state 3, so the host stays in 1 and the spare slot stays
    // open.
    EXPECT_EQ(ThePeerHost.State, 1);
    EXPECT_EQ(gConnections[2]->Destroyed, false);
    Post(gConnections[1], {NET_R_CS_CSTATECHANGE, 0, 0, 0, 3});
    Frame();
    EXPECT_EQ(ThePeerHost.State, 2);
    EXPECT_TRUE(gConnections[2]->Destroyed);
    EXPECT_EQ(ThePeerHost.Slots[2].State, 0);
    // The clients are told of the new state in the same frame in which the host takes it.
    EXPECT_EQ(gConnections[0]->Outbox.back(), (std::vector<uint8_t>{NET_R_SC_SSTATECHANGE, 0, 0, 0, 2}));
}

TEST_F(PeerSessionTest, TheSlotsAndPlayersTheLobbySetUpSurviveTheHostsStart)
{
    // The lobby's start of the race comes before the race starts the host.
    PeerResetHostSlots();
    // Slots and the expected count are set before StartAs, so the start must not clear them.
    PeerSetExpectedClients(1);
    ASSERT_TRUE(PeerOpenHostSlot("$0A000001"));
    StartAs(true, nullptr);
    EXPECT_EQ(ThePeerHost.State, 1);
    EXPECT_EQ(ThePeerHost.ExpectedClients, 1);
    ASSERT_EQ(ThePeerHost.Slots[0].State, 2);
    // One connection, so starting the host did not open the slot a second time.
    ASSERT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(gConnections[0]->Text, "$0A000001:3658");
    gConnections[0]->Ready = true;
    Frame();
    EXPECT_EQ(ThePeerHost.ClientCount, 1);
    ASSERT_NE(PeerFindClientEntry(ThePeerHost.Clients[0].RacerNumber), nullptr);
    EXPECT_EQ(PeerFindClientEntry(ThePeerHost.Clients[0].RacerNumber)->Key, ThePeerHost.Clients[0].Key);
    // A reset frees every slot and destroys what a slot still held.
    PeerResetHostSlots();
    EXPECT_TRUE(gConnections[0]->Destroyed);
    for (const HostSlot &slot : ThePeerHost.Slots)
    {
        EXPECT_EQ(slot.State, 0);
        EXPECT_EQ(slot.Key, -1);
        EXPECT_EQ(slot.Connection, nullptr);
    }
}

TEST_F(PeerSessionTest, TheStartTimeWaitsForTheLargestLatency)
{
    StartHost(2);
    gConnections[0]->Ready = gConnections[1]->Ready = true;
    Frame();
    // Set by hand, since the fake clients send no clock answers.
    ThePeerHost.Clients[0].Latency = 40;
    ThePeerHost.Clients[1].Latency = 120;
    // Both clients at 6 with the host at 4 is what lets the next frame move the host to 5, where
    // its waiting time begins.
    ThePeerHost.Clients[0].ClientState = ThePeerHost.Clients[1].ClientState = 6;
    ThePeerHost.State = 4;
    Frame();
    ASSERT_EQ(ThePeerHost.State, 5);
    gWorldTime.Ticks4000 = 20000;  // 5 s
    // Stops one frame short of the measuring time; the next 200 ticks reach it exactly, and that
    // is enough. Frame moves real time alone, so world time is still 5 s when the start is worked
    // out.
    Frame(PEER_MEASURE_TICKS - 200);
    EXPECT_EQ(ThePeerHost.State, 5);
    Frame(200);
    ASSERT_EQ(ThePeerHost.State, 6);
    const std::vector<uint8_t> &sent = gConnections[0]->Outbox.back();
    ASSERT_EQ(sent.size(), 9u);
    // The float follows the id and the 32-bit state, high byte first. The first byte is cast
    // before the shift because a set top bit would not fit in an int.
    uint32_t bits = (uint32_t)sent[5] << 24 | sent[6] << 16 | sent[7] << 8 | sent[8];
    float start;
    std::memcpy(&start, &bits, 4);
    EXPECT_FLOAT_EQ(start, 5.0f + 1.1f);
}

TEST_F(PeerSessionTest, AClientSilentFor20SecondsIsDroppedClosed)
{
    StartHost(2);
    gConnections[0]->Ready = gConnections[1]->Ready = true;
    Frame();
    // Kept now, as the client's entry is gone once it has been dropped.
    const int racer = ThePeerHost.Clients[0].RacerNumber;
    // Key 1 keeps sending keep-alives, key 0 says nothing though its link stays up.
    for (int t = 0; t < 100; t++)
    {
        Post(gConnections[1], {NET_R_BI_KEEPALIVE});
        // 800 ticks are 200 ms, so 100 rounds make 80000 ticks, the full 20 s. The keep-alive
        // posted before each round keeps key 1 well inside the limit.
        Frame(800);
    }
    EXPECT_EQ(ThePeerHost.ClientCount, 1);
    EXPECT_TRUE(gConnections[0]->Destroyed);
    EXPECT_FALSE(gConnections[1]->Destroyed);
    const std::vector<RaceCall> left = Rec.CallsOf("RacerLeftClosed");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Racer, racer);
    bool told = false;
    // Looks through the whole outbox, as other packets may follow the notice. 0x80 is the closed
    // bit.
    for (const std::vector<uint8_t> &p : gConnections[1]->Outbox)
        told = told || p == std::vector<uint8_t>{NET_R_SC_CLIENTLEFT, 0, 0, 0, (uint8_t)racer, 0x80};
    EXPECT_TRUE(told);
}

TEST_F(PeerSessionTest, AfterHostQuitEverySlotIsFreeAndTheHostHasNoRacer)
{
    // Leaves one welcomed client and two pending slots, so the quit has to clean up both kinds.
    StartHost(2, 1);
    gConnections[0]->Ready = true;
    Frame();
    PeerHostQuit();
    // The notice goes out before the connection is destroyed, or the client would not learn of the
    // quit.
    EXPECT_EQ(gConnections[0]->Outbox.back(), (std::vector<uint8_t>{NET_R_SC_SERVERQUIT, 0}));
    for (const HostSlot &slot : ThePeerHost.Slots)
    {
        EXPECT_EQ(slot.State, 0);
        EXPECT_EQ(slot.Key, -1);
        EXPECT_EQ(slot.Connection, nullptr);
    }
    for (const FakeConnection *c : gConnections)
        EXPECT_TRUE(c->Destroyed);
    for (const HostClientEntry &e : ThePeerHost.Clients)
        EXPECT_FALSE(e.InUse());
    EXPECT_EQ(ThePeerHost.RacerNumber, -1);
    EXPECT_EQ(ThePeerHost.State, 0);
    EXPECT_FALSE(PeerIsActive());
}

// A drift of 2 ms is put right at the sixth reading, index 5, while 0.3 s is put right at the
// first. Seven readings of 0.5 ms, one more than that run, still bring no correction.
TEST_F(PeerSessionTest, SmallDriftsAreCorrectedOnlyAfterARunAndLargeOnesAtOnce)
{
    const struct
    {
        const char *What;
        std::vector<float> Drifts;  // seconds
        std::vector<int> CorrectedAt;
    } cases[] = {
        {"six +2 ms", {0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f}, {5}},
        {"a sign change", {0.002f, 0.002f, -0.002f, 0.002f}, {}},
        {"0.3 s", {0.3f}, {0}},
        {"below 1 ms", {0.0005f, 0.0005f, 0.0005f, 0.0005f, 0.0005f, 0.0005f, 0.0005f}, {}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.What);
        ThePeerClient.Reset();
        ClockRequests.clear();
        std::vector<int> at;
        for (size_t i = 0; i < c.Drifts.size(); i++)
        {
            // The echoed stamp is now: no round trip; the host's world time leads by the drift.
            TheFrameClock.RealTime4000 = START;
            // Put back to 10 s for each reading, because a requested correction is not carried out
            // here and the drift should be exactly the one listed.
            gWorldTime.Ticks4000 = 40000;
            const size_t before = ClockRequests.size();
            PeerClockSync((float)START * 0.00025f, 10.0f + c.Drifts[i]);
            if (ClockRequests.size() != before) at.push_back((int)i);
        }
        EXPECT_EQ(at, c.CorrectedAt);
        if (!ClockRequests.empty())
        {
            // The request is the host's world time in ticks, rounded to the nearest: 10.3 s gives
            // 41200 and 10.002 s gives 40008.
            EXPECT_EQ(ClockRequests.back(), (int32_t)std::floor((10.0f + c.Drifts.back()) * 4000.0f + 0.5f));
        }
    }
}

TEST_F(PeerSessionTest, AClientConnectsIsWelcomedFollowsTheHostAndLeavesOnItsQuit)
{
    StartAs(false, "$0A000009");
    ASSERT_EQ(gConnections.size(), 1u);
    FakeConnection *host = gConnections[0];
    EXPECT_EQ(host->Text, "$0A000009:3658");
    // The link is not up yet, so the client stays in 1; once it is ready, the next frame takes it
    // to 2, where it awaits the welcome.
    Frame();
    EXPECT_EQ(ThePeerClient.State, 1);
    host->Ready = true;
    Frame();
    EXPECT_EQ(ThePeerClient.State, 2);
    // Key 1, own racer 2, host racer 4, then one byte of race set-up.
    Post(host, {NET_R_SC_WELCOME, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0xA4});
    Frame();
    EXPECT_EQ(ThePeerClient.State, 3);
    EXPECT_EQ(host->Outbox.back(), (std::vector<uint8_t>{NET_R_CS_CSTATECHANGE, 0, 0, 0, 3}));
    Post(host, {NET_R_SC_SSTATECHANGE, 0, 0, 0, 2});
    Frame();
    // The host's state 2 is the signal to start loading, which is client state 4.
    EXPECT_EQ(ThePeerClient.State, 4);
    PeerNotifyLoaded();
    // Takes effect in the call itself, without a frame in between.
    EXPECT_EQ(ThePeerClient.State, 5);
    Post(host, {NET_R_SC_SERVERQUIT, 0});
    Frame();
    EXPECT_EQ(ThePeerClient.State, 0);
    EXPECT_TRUE(host->Destroyed);
    const std::vector<RaceCall> left = Rec.CallsOf("RacerLeftClosed");
    ASSERT_EQ(left.size(), 1u);
    // The racer reported as gone is the host's, 4, as learned from the welcome.
    EXPECT_EQ(left[0].Racer, 4);
}

TEST_F(PeerSessionTest, AClientWhoseConnectionNeverComesUpGivesUpAfter10Seconds)
{
    StartAs(false, "$0A000009");
    Frame();
    EXPECT_EQ(ThePeerClient.State, 1);
    // Exactly the limit after the first frame is still within it; the frame after that goes past
    // it and ends the attempt.
    Frame(PEER_CONNECT_TICKS);
    EXPECT_EQ(ThePeerClient.State, 1);
    Frame(200);
    EXPECT_EQ(ThePeerClient.State, 0);
    EXPECT_TRUE(gConnections[0]->Destroyed);
}

// The master volume hears the session through the link the network installs:
// every status word 0 off line, a running host or client makes the network
// busy, and the words fall back to 0 when the session ends.
TEST_F(PeerSessionTest, TheMasterVolumeHearsTheSessionsStatusWords)
{
    PeerInstallAudioLinks();
    // Filled with -1 so that the zeros below prove the words were written.
    int32_t words[3] = {-1, -1, -1};
    PeerNetworkStatus(words);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0);
    EXPECT_TRUE(IsNetworkQuiet()) << "off line";

    StartHost(1);
    EXPECT_FALSE(IsNetworkQuiet()) << "host listening";
    gConnections[0]->Ready = true;
    Frame();
    PeerNetworkStatus(words);
    // Word 1 is the host's state and word 2 its connected slots; word 0 carries the client's
    // state, as checked further down.
    EXPECT_EQ(words[1], ThePeerHost.State);
    EXPECT_EQ(words[2], 1) << "one connected slot";
    // Ends the host before the client starts, so what makes the network busy next is the client
    // alone.
    PeerShutdown();
    EXPECT_TRUE(IsNetworkQuiet()) << "host gone";

    StartAs(false, "$0A000001");
    EXPECT_FALSE(IsNetworkQuiet()) << "client connecting";
    PeerNetworkStatus(words);
    EXPECT_EQ(words[0], ThePeerClient.State);
    PeerShutdown();
    EXPECT_TRUE(IsNetworkQuiet()) << "client gone";
    // This link is a global that the fixture does not clear, so it is taken out here before other
    // tests run.
    gMasterVolumeNetLinks.NetworkStatus = nullptr;
}

} // namespace
