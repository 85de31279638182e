// The online race's records arrive through the peer session's receive, as a
// client's messages reach the host: digests and style reports are checked,
// hostile racer numbers and counts refused. The clock follows the host's
// through the session's clock sync.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "net/OnlinePeerLinks.h"
#include "net/peer/NetMessages.h"
#include "net/peer/PeerMessages.h"
#include "net/peer/PeerRaceCalls.h"
#include "net/peer/PeerSession.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/style/StyleMoment.h"
#include "runstate/FrameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

enum
{
    CLIENT_KEY = 0,
    CLIENT_RACER = 1,
};

class OnlineRecordsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallOnlinePeerLinks();
        PeerInstallRaceCalls();
        NetPeerMessagesInit(0);
        // This machine hosts a lobby race; the client of key 0 races as racer 1.
        TheOnlinePeerSetup = OnlinePeerSetup{};
        TheOnlinePeerSetup.LobbyRace = true;
        ThePeerHost.State = 4;
        ThePeerHost.RacerNumber = 0;
        ThePeerHost.ClientCount = 1;
        ThePeerHost.Clients[0].Key = CLIENT_KEY;
        ThePeerHost.Clients[0].RacerNumber = CLIENT_RACER;
        ThePeerHost.Clients[0].ClientState = 6;
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Init(0, nullptr);
        m.AddOrUpdateRacer(0, true, "LOCAL");
        m.AddOrUpdateRacer(CLIENT_RACER, false, "PEER");
        gWorldTime.Reset();
    }
    void TearDown() override
    {
        ThePeerHost.Reset(0);
        ThePeerClient.Reset();
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
    }

    // The client's message of the id with the record, as the host's session receives it.
    static void Deliver(int id, const BitWriter &w)
    {
        std::vector<uint8_t> packet(1, (uint8_t)id);
        packet.insert(packet.end(), w.Buffer, w.Buffer + w.GetByteCount());
        NetHostReceive(CLIENT_KEY, packet.data(), (int)packet.size(), true);
    }
};

// Only the sender's own racer number is read: another's, or one of six or more, is refused.
TEST_F(OnlineRecordsTest, DigestsOfTheSendersRacerAreCheckedAndOtherNumbersRefused)
{
    OnlineRacer *peer = TheOnlineRaceManager.GetRacer(1);
    peer->Digest = 0x1234;
    TheOnlineRaceManager.AddOrUpdateRacer(2, false, "OTHER")->Digest = 0x1234;
    for (uint32_t slot : {1u, 2u, 6u, 200u})
    {
        uint8_t buffer[8];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits(slot, 8);
        w.WriteBits(0x9999, 32);
        Deliver(NET_R_BI_DATACRC, w);
    }
    EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_DIGEST], 1);
    EXPECT_EQ(TheOnlineRaceManager.GetRacer(2)->Problems[ONLINE_PROBLEM_DIGEST], 0) << "not the sender's racer";
}

TEST_F(OnlineRecordsTest, StyleReportsAreTestedAndOldOrCutOnesIgnored)
{
    OnlineRacer *peer = TheOnlineRaceManager.GetRacer(1);
    // A report of an unknown moment is charged; an old sequence is ignored.
    uint8_t buffer[64];
    BitWriter w(buffer, sizeof(buffer));
    w.WriteBits(1, 8);
    w.WriteBits(5, 32);
    w.WriteBits(100, 32);
    w.WriteBits(1, 8);
    MomentReport report = {};
    report.Index = 40;
    report.Points = 100;
    w.WriteRaw(&report, sizeof(report));
    Deliver(NET_U_BI_SCORE, w);
    EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_STYLE], 1);
    EXPECT_EQ(peer->Score, 100);
    EXPECT_EQ(peer->StyleSequence, 5u);

    BitWriter old(buffer, sizeof(buffer));
    old.WriteBits(1, 8);
    old.WriteBits(4, 32);
    old.WriteBits(999, 32);
    old.WriteBits(0, 8);
    Deliver(NET_U_BI_SCORE, old);
    EXPECT_EQ(peer->Score, 100);

    // A count that claims more moments than the message holds changes nothing.
    BitWriter cut(buffer, sizeof(buffer));
    cut.WriteBits(1, 8);
    cut.WriteBits(6, 32);
    cut.WriteBits(5000, 32);
    cut.WriteBits(200, 8);
    Deliver(NET_U_BI_SCORE, cut);
    EXPECT_EQ(peer->Score, 100);
    EXPECT_EQ(peer->StyleSequence, 5u);
}

// A client's clock follows the host's: a drift over 0.25 s in the clock sync
// of an accepted host car state sets the network clock at once and asks for
// the world clock's resync; the host sends no clock message of its own.
TEST_F(OnlineRecordsTest, TheClientsNetworkClockFollowsTheHostsThroughTheClockSync)
{
    ThePeerHost.Reset(0);
    ThePeerClient.State = 7;
    TheFrameClock.RealTime4000 = 40000;  // 10 s of real time
    gWorldTime.Ticks4000 = 0;
    PeerClockSync(9.9f, 12.5f);  // a round trip of 0.1 s: the host is at 12.55 s now
    OnlineRaceManager &m = TheOnlineRaceManager;
    EXPECT_NEAR((float)m.NetworkClock, 12.55f * 4000.0f, 4.0f);
    EXPECT_EQ(m.ResyncRequest, 1);
    EXPECT_EQ(m.LastRealTime, 40000) << "the clock runs on with real time from the sync";

    // The host's clock message: ClockSenderId stays 0 and nothing leaves.
    static int sent;
    sent = 0;
    gOnlineNetLinks.IsHost = []() { return true; };
    gOnlineNetLinks.SendMessage = [](int, const uint8_t *, int, bool) {
        sent++;
        return true;
    };
    m.SendClock();
    EXPECT_EQ(sent, 0);
}

} // namespace
