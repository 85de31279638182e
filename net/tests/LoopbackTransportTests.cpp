// The loopback transport carries the online race's messages: what the race
// sends lands in the outbox, and posted messages arrive in the receive pass,
// hostile slots and counts included.
#include "base/BitReader.h"
#include "base/BitWriter.h"
#include "base/WorldTime.h"
#include "net/LoopbackTransport.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"
#include "race/style/StyleMoment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class LoopbackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheLoopbackTransport.Reset();
        InstallLoopbackTransport();
        TheLoopbackTransport.ClientConnections = 1;
        TheLoopbackTransport.LobbyRace = 1;
        OnlineRaceManager &m = TheOnlineRaceManager;
        m.Init(0, nullptr);
        m.AddOrUpdateRacer(0, true, "LOCAL");
        m.AddOrUpdateRacer(1, false, "PEER");
        gWorldTime.Reset();
    }
    void TearDown() override
    {
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        std::memset((void *)&gOnlineNetLinks, 0, sizeof(gOnlineNetLinks));
        TheLoopbackTransport.Reset();
    }

    // Posts a message and runs the receive pass.
    static void Deliver(int id, const BitWriter &w)
    {
        ASSERT_TRUE(TheLoopbackTransport.Post(id, 1, w.Buffer, w.GetBitCount(), gWorldTime.Seconds));
        TheOnlineRaceManager.PumpReceive();
        EXPECT_EQ(TheLoopbackTransport.InboxCount, 0);
    }
};

TEST_F(LoopbackTest, DigestsOfAKnownSlotAreCheckedAndSlotsOfSixOrMoreDropped)
{
    OnlineRacer *peer = TheOnlineRaceManager.GetRacer(1);
    peer->Digest = 0x1234;
    for (uint32_t slot : {1u, 6u, 200u})
    {
        uint8_t buffer[8];
        BitWriter w(buffer, sizeof(buffer));
        w.WriteBits(slot, 8);
        w.WriteBits(0x9999, 32);
        Deliver(ONLINE_MSG_TUNING_DIGEST, w);
    }
    EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_DIGEST], 1);
}

TEST_F(LoopbackTest, StyleReportsAreTestedAndOldOrCutOnesIgnored)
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
    Deliver(ONLINE_MSG_STYLE_REPORT, w);
    EXPECT_EQ(peer->Problems[ONLINE_PROBLEM_STYLE], 1);
    EXPECT_EQ(peer->Score, 100);
    EXPECT_EQ(peer->StyleSequence, 5u);

    BitWriter old(buffer, sizeof(buffer));
    old.WriteBits(1, 8);
    old.WriteBits(4, 32);
    old.WriteBits(999, 32);
    old.WriteBits(0, 8);
    Deliver(ONLINE_MSG_STYLE_REPORT, old);
    EXPECT_EQ(peer->Score, 100);

    // A count that claims more moments than the message holds changes nothing.
    BitWriter cut(buffer, sizeof(buffer));
    cut.WriteBits(1, 8);
    cut.WriteBits(6, 32);
    cut.WriteBits(5000, 32);
    cut.WriteBits(200, 8);
    Deliver(ONLINE_MSG_STYLE_REPORT, cut);
    EXPECT_EQ(peer->Score, 100);
    EXPECT_EQ(peer->StyleSequence, 5u);
}

TEST_F(LoopbackTest, TheClockSentByTheHostLandsInTheOutbox)
{
    TheLoopbackTransport.Host = 1;
    TheOnlineRaceManager.ClockSenderId = 3;
    gWorldTime.Seconds = 12.5f;
    TheOnlineRaceManager.SendClock();
    ASSERT_EQ(TheLoopbackTransport.OutboxCount, 1);
    const LoopbackMessage &m = TheLoopbackTransport.Outbox[0];
    EXPECT_EQ(m.MessageId, ONLINE_MSG_CLOCK);
    EXPECT_EQ(m.Bits, 8 + 24);
    EXPECT_FALSE(m.Reliable);

    // A client reading it sets its network clock and asks to resync.
    TheLoopbackTransport.Host = 0;
    BitReader r(m.Data, 4);
    TheOnlineRaceManager.OnClock(r);
    EXPECT_NEAR((float)TheOnlineRaceManager.NetworkClock, 12.5f * 4000.0f, 4.0f);
    EXPECT_EQ(TheOnlineRaceManager.ResyncRequest, 1);
}

} // namespace
