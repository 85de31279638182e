/*
 * Drives a GameLink over a scripted transport whose clock, queue figure and send result are set by
 * hand, so timing rules can be checked to the millisecond. Datagrams go in through ScriptedQueue
 * or Arrive and are taken up by GameLinkService, called with the link's lock held; what the link
 * sends is read back from the transport's Sent list. On the wire a message is its data, an
 * optional 12-byte timing block and a final type byte; in the link's buffer it is a record with an
 * 8-byte header and data padded to four bytes. The last test replays a recorded link without a
 * transport.
 */
#include "MemoryTape.h"
#include "ScriptedTransport.h"

#include "base/core/BigEndian.h"
#include "net/lib/GameLink.h"
#include "net/lib/GmUtil.h"
#include "net/lib/NetLock.h"
#include "net/lib/NetRecordLinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A link over a scripted transport whose clock starts at 1000.
struct ScriptedLink
{
    ScriptedTransport *T = nullptr;
    GameLink *Link = nullptr;

    ScriptedLink()
    {
        // The link does not own the transport (second argument false), so the destructor ends the
        // link first, while its transport is still there to be released, and then resets the
        // scripted state.
        T = static_cast<ScriptedTransport *>(ScriptedCreate(114, 32, 32));
        Link = GameLinkCreate(T, false, 2048);
    }
    ~ScriptedLink()
    {
        GameLinkDestroy(Link);
        ScriptedReset();
    }
    // A datagram as the peer's link sends it: data, optional timing block, type.
    void Arrive(const std::vector<uint8_t> &data, int type, uint32_t arrival, bool block = false,
                uint32_t estimate = 0, uint32_t peerClock = 0, uint16_t peerRoundTrip = 0)
    {
        std::vector<uint8_t> d = data;
        if (block)
        {
            // The 12 bytes are the estimate, the peer's clock and its round trip, big-endian, then
            // two bytes left zero. The type byte goes last, with the timing bit telling the link
            // that a block stands before it.
            uint8_t b[12] = {};
            WriteBigEndianNumber(b, estimate, 4);
            WriteBigEndianNumber(b + 4, peerClock, 4);
            WriteBigEndianNumber(b + 8, peerRoundTrip, 2);
            d.insert(d.end(), b, b + 12);
            type |= LINK_TYPE_TIMING;
        }
        d.push_back((uint8_t)type);
        ScriptedQueue(T, d, arrival);
        // The clock moves to the arrival time before the service pass, because the link measures
        // its gaps against the transport's clock.
        T->Clock = arrival;
        NetLockAcquire(&Link->Lock);
        GameLinkService(Link);
        NetLockRelease(&Link->Lock);
    }
    // A timing-only datagram whose sample, read at the arrival time, is the given one.
    void Sample(int sample, uint32_t arrival)
    {
        // The sample is the arrival time minus the estimate, so the estimate is worked out
        // backwards: for a sample of 100 at 3000 it is 2900. A sample of -5 puts the estimate 5 ms
        // ahead of the arrival.
        Arrive({}, LINK_TYPE_NOTHING, arrival, true, (arrival & 0xffffu) - (uint32_t)sample);
    }
};

static std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(GameLink, OnlyTheFirstOfTwoSendsWithin250MsCarriesATimingBlock)
{
    ScriptedLink l;
    struct Step
    {
        uint32_t Clock;
        int Type;
        bool Block;
    };
    // Created at 1000; blocks go when more than 250 ms passed since the last one, or when asked.
    const Step steps[] = {{1100, LINK_TYPE_RELIABLE, false}, {1300, LINK_TYPE_RELIABLE, true},
                          {1400, LINK_TYPE_UNRELIABLE, false}, {1550, LINK_TYPE_RELIABLE, false},
                          {1551, LINK_TYPE_RELIABLE, true},    {1560, LINK_TYPE_RELIABLE | LINK_TYPE_TIMING, true}};
    // The gaps are 100, 300, 100, 250 and 251 ms: exactly 250 is not enough. At 1560 the gap is 9
    // ms and the block goes because the type asks for it.
    for (const Step &s : steps)
    {
        SCOPED_TRACE(s.Clock);
        l.T->Clock = s.Clock;
        l.T->Sent.clear();
        LinkMessageRecord r = {};
        r.Head.Type = (uint8_t)s.Type;
        r.Head.Length = 3;
        std::memcpy(r.Data, "abc", 3);
        // The return value is the record's room, (3 + 27) & ~3 = 28, and not the 4 or 16 bytes
        // that went on the wire.
        ASSERT_EQ(GameLinkSend(l.Link, &r, 1), 28);
        ASSERT_EQ(l.T->Sent.size(), 1u);
        const std::vector<uint8_t> &w = l.T->Sent[0].Bytes;
        const int type = s.Type & ~LINK_TYPE_TIMING;
        EXPECT_EQ(l.T->Sent[0].Flags, type == LINK_TYPE_UNRELIABLE ? COMM_SEND_UNRELIABLE : 0);
        ASSERT_EQ(w.size(), s.Block ? 16u : 4u);
        EXPECT_EQ(std::string(w.begin(), w.begin() + 3), "abc");
        EXPECT_EQ(w.back(), s.Block ? type | LINK_TYPE_TIMING : type);
        if (s.Block)
        {
            // No block received yet: the peer clock estimate is the time since creation.
            EXPECT_EQ(ReadBigEndianNumber(w.data() + 3, 4), s.Clock - 1000);
            EXPECT_EQ(ReadBigEndianNumber(w.data() + 7, 4), s.Clock);
        }
        // The record is handed back as it was given.
        EXPECT_EQ(r.Head.Length, 3);
        EXPECT_EQ(r.Head.Type, s.Type);
    }
}

TEST(GameLink, A512ByteMessageIs525BytesOnTheWireAnd513AreRefused)
{
    ScriptedLink l;
    l.T->Clock = 2000;
    std::vector<uint8_t> data(513, 0x5a);
    // The refusal has a different value by entry point: GameLinkSendPacket gives -1, the other two
    // report 0 bytes taken.
    EXPECT_EQ(NetLinkSend(l.Link, data.data(), 513, true), 0);
    LinkMessageRecord big = {};
    big.Head.Type = LINK_TYPE_RELIABLE;
    big.Head.Length = 513;
    EXPECT_EQ(GameLinkSendPacket(l.Link, &big.Head), -1);
    EXPECT_EQ(GameLinkSend(l.Link, &big, 1), 0);
    EXPECT_TRUE(l.T->Sent.empty());
    // At 2000 the link is 1000 ms old, so a block goes along: 512 + 12 + 1 = 525 bytes on the
    // wire, which is also what BytesSent counts.
    EXPECT_EQ(NetLinkSend(l.Link, data.data(), 512, true), (512 + 27) & ~3);
    ASSERT_EQ(l.T->Sent.size(), 1u);
    EXPECT_EQ(l.T->Sent[0].Bytes.size(), 525u);
    EXPECT_EQ(l.T->Sent[0].Bytes.back(), LINK_TYPE_RELIABLE | LINK_TYPE_TIMING);
    EXPECT_EQ(GameLinkStatus(l.Link)->BytesSent, 525u);
}

TEST(GameLink, RoundTripSamplesAreSmoothedReplacedOrDiscarded)
{
    ScriptedLink l;
    const GameLinkStatusBlock &s = l.Link->Status;
    // The first block comes 2000 ms after creation: its sample replaces the estimate.
    l.Sample(100, 3000);
    EXPECT_EQ(l.Link->RoundTrip, 100);
    EXPECT_EQ(l.Link->Deviation, 0);
    EXPECT_EQ(s.HistoryIndex, 1u);
    EXPECT_EQ(s.History[1].Average, 100);
    // 512 ms later a sample of 200 moves the estimate half way, the deviation by half the difference.
    l.Sample(200, 3512);
    // A gap below 1024 ms weighs the sample by gap / 1024: (100 * 512 + 200 * 512) / 1024 = 150.
    // The deviation takes the distance from the old estimate, 100 * 512 / 1024 = 50, and
    // RoundTripSum is the two added.
    EXPECT_EQ(l.Link->RoundTrip, 150);
    EXPECT_EQ(l.Link->Deviation, 50);
    EXPECT_EQ(l.Link->RoundTripSum, 200);
    EXPECT_EQ(s.HistoryIndex, 2u);
    // Within 250 ms of that record's start the next sample folds into it.
    l.Sample(300, 3600);
    EXPECT_EQ(s.HistoryIndex, 2u);
    EXPECT_EQ(s.History[2].Minimum, 200);
    EXPECT_EQ(s.History[2].Maximum, 300);
    EXPECT_EQ(s.History[2].Average, 250);
    EXPECT_EQ(s.History[2].Count, 2);
    const int32_t roundTrip = l.Link->RoundTrip;
    const int32_t deviation = l.Link->Deviation;
    const GameLinkHistoryRecord kept = s.History[2];
    // Samples outside 0 .. 2500 change neither the estimate nor the history.
    for (int sample : {3000, -5, 2501})
    {
        SCOPED_TRACE(sample);
        l.Sample(sample, 3700);
        EXPECT_EQ(l.Link->RoundTrip, roundTrip);
        EXPECT_EQ(l.Link->Deviation, deviation);
        EXPECT_EQ(s.HistoryIndex, 2u);
        EXPECT_EQ(std::memcmp(&s.History[2], &kept, sizeof(kept)), 0);
    }
    // 1024 ms or more without blocks: the next sample replaces the estimate outright.
    l.Sample(40, 3700 + 1024);
    EXPECT_EQ(l.Link->RoundTrip, 40);
    EXPECT_EQ(l.Link->Deviation, 0);
    // 1023 ms: it is folded in with a weight of 1023/1024.
    l.Sample(1064, 4724 + 1023);
    // The result is 1063, one short of the sample, since the old estimate keeps a weight of
    // 1/1024; the deviation becomes 1023.
    EXPECT_EQ(l.Link->RoundTrip, (40 * 1 + 1064 * 1023) / 1024);
    EXPECT_EQ(l.Link->Deviation, 1023 * (1064 - 40) / 1024);
}

TEST(GameLink, TheTimingBlockCarriesTheEstimateOfThePeersClockAndTheRoundTrip)
{
    ScriptedLink l;
    l.T->QueueFigure = 0;  // no keep-alive after the long silence
    // The peer's block: its clock 70000, its estimate 33, our sample 100 at 3000.
    l.Arrive({}, LINK_TYPE_NOTHING, 3000, true, (3000 & 0xffffu) - 100, 70000, 33);
    EXPECT_EQ(l.Link->PeerEstimate, 33);
    EXPECT_EQ(GameLinkStatus(l.Link)->PeerRoundTrip, 33u);
    l.T->Clock = 3400;
    LinkMessageRecord r = {};
    r.Head.Type = LINK_TYPE_RELIABLE;
    ASSERT_EQ(GameLinkSend(l.Link, &r, 1), 24);
    ASSERT_EQ(l.T->Sent.size(), 1u);
    const std::vector<uint8_t> &w = l.T->Sent[0].Bytes;
    ASSERT_EQ(w.size(), 13u);
    // The peer's clock is carried forward by our own elapsed time, 3400 - 3000 = 400, with no
    // share of the round trip added. The third field is estimate plus deviation plus one, halved
    // in integers: 101 / 2 = 50.
    EXPECT_EQ(ReadBigEndianNumber(w.data(), 4), 70000u + 400u);
    EXPECT_EQ(ReadBigEndianNumber(w.data() + 4, 4), 3400u);
    EXPECT_EQ(ReadBigEndianNumber(w.data() + 8, 2), (100u + 0u + 1u) / 2u);
}

TEST(GameLink, EchoesGoBackWithTheirCountLoweredUntilItIsZero)
{
    struct Case
    {
        uint16_t Word;
        bool Answered;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}})
    {
        SCOPED_TRACE(c.Word);
        ScriptedLink l;
        // The count is the first two data bytes, low byte first. Arriving at 1100 keeps the reply
        // within 250 ms of the link's creation, so it carries no block and stays at 4 bytes.
        l.Arrive({(uint8_t)c.Word, (uint8_t)(c.Word >> 8), 'x'}, LINK_TYPE_ECHO, 1100);
        ASSERT_EQ(l.T->Sent.size(), c.Answered ? 1u : 0u);
        if (c.Answered)
        {
            const std::vector<uint8_t> &w = l.T->Sent[0].Bytes;
            ASSERT_EQ(w.size(), 4u);
            EXPECT_EQ(w[0] | w[1] << 8, c.Word - 1);
            EXPECT_EQ(w[2], 'x');
            EXPECT_EQ(w[3], LINK_TYPE_ECHO);
        }
        LinkMessageRecord r;
        EXPECT_EQ(GameLinkReceive(l.Link, &r, sizeof(r)), 0);
    }
}

TEST(GameLink, ReceivingTakesOneRecordWholeRecordsOrEverything)
{
    ScriptedLink l;
    l.Arrive(Bytes("one"), LINK_TYPE_RELIABLE, 1100);
    l.Arrive(Bytes("second"), LINK_TYPE_UNRELIABLE, 1101);
    l.Arrive(Bytes("third!!!!"), LINK_TYPE_RELIABLE, 1102, true, 0);
    // Sizes: 8 + 4, 8 + 8, 8 + 12.
    ASSERT_EQ(l.Link->Fill, 12 + 16 + 20);
    uint8_t out[64] = {};
    // A size of 1 asks for one record and is no byte limit: 12 bytes are written, so the buffer
    // behind it must hold a full record.
    ASSERT_EQ(GameLinkReceive(l.Link, out, 1), 12);
    const LinkPacketRecord *head = (const LinkPacketRecord *)out;
    EXPECT_EQ(head->Size, 12u);
    EXPECT_EQ(head->Length, 3);
    EXPECT_EQ(head->Type, LINK_TYPE_RELIABLE);
    EXPECT_EQ(std::string((const char *)out + 8, 3), "one");
    EXPECT_EQ(l.Link->Fill, 36);
    // 30 bytes hold the second record whole but not the third.
    ASSERT_EQ(GameLinkReceive(l.Link, out, 30), 16);
    EXPECT_EQ(head->Type, LINK_TYPE_UNRELIABLE);
    EXPECT_EQ(std::string((const char *)out + 8, 6), "second");
    ASSERT_EQ(GameLinkReceive(l.Link, out, sizeof(out)), 20);
    EXPECT_EQ(head->Length, 9);
    EXPECT_EQ(head->Type, LINK_TYPE_RELIABLE);
    EXPECT_EQ(l.Link->Fill, 0);
    EXPECT_EQ(GameLinkReceive(l.Link, out, sizeof(out)), 0);
    // An empty buffer reads what the transport holds.
    ScriptedQueue(l.T, {'z', LINK_TYPE_UNRELIABLE}, 1200);
    LinkMessageRecord r;
    bool reliable = true;
    ASSERT_TRUE(NetLinkReceive(l.Link, &r, &reliable));
    EXPECT_FALSE(reliable);
    EXPECT_EQ(r.Data[0], 'z');
    EXPECT_FALSE(NetLinkReceive(l.Link, &r, &reliable));
}

TEST(GameLink, OverlongDatagramsAndAFullBufferLeaveTheTransportsPacketsWaiting)
{
    ScriptedLink l;
    // Filling a datagram with the type value gives a valid type byte at the end whatever its
    // length. 528 bytes is more than the 525 of the largest message with its block.
    ScriptedQueue(l.T, std::vector<uint8_t>(528, LINK_TYPE_RELIABLE), 1100);
    uint8_t out[4096];
    EXPECT_EQ(GameLinkReceive(l.Link, out, sizeof(out)), 0);
    // A block bit on a datagram too short to hold a block: dropped, nothing stored.
    l.T->Incoming.clear();
    l.Arrive({1, 2, 3}, LINK_TYPE_RELIABLE | LINK_TYPE_TIMING, 1100);
    EXPECT_EQ(l.Link->Fill, 0);
    // 4096 bytes hold seven 520-byte records; the eighth waits in the transport.
    for (int i = 0; i < 9; i++) ScriptedQueue(l.T, std::vector<uint8_t>(513, LINK_TYPE_RELIABLE), 1200);
    l.T->Clock = 1200;
    NetLockAcquire(&l.Link->Lock);
    GameLinkService(l.Link);
    NetLockRelease(&l.Link->Lock);
    // 512 data bytes plus the 8-byte header make 520; 7 * 520 = 3640 leaves 456 of the 4096 bytes,
    // too few for another record. The buffer has this size although the link was created with
    // 2048.
    EXPECT_EQ(l.Link->Fill, 7 * 520);
    EXPECT_EQ(l.T->Incoming.size(), 2u);
    EXPECT_EQ(GameLinkReceive(l.Link, out, sizeof(out)), 7 * 520);
    EXPECT_EQ(GameLinkReceive(l.Link, out, sizeof(out)), 2 * 520);
}

TEST(GameLink, DisconnectPacketsSentOrReceivedDisconnectTheTransport)
{
    {
        ScriptedLink l;
        l.Arrive({}, LINK_TYPE_DISCONNECT, 1100);
        EXPECT_EQ(l.T->Calls, std::vector<std::string>{"disconnect"});
        EXPECT_EQ(GameLinkStatus(l.Link)->Usable, 0);
    }
    {
        ScriptedLink l;
        EXPECT_EQ(GameLinkStatus(l.Link)->Usable, 1);
        LinkMessageRecord r = {};
        r.Head.Type = LINK_TYPE_DISCONNECT;
        // The message counts as taken, 24 bytes for empty data, but it becomes a disconnect call
        // on the transport and no datagram is sent.
        EXPECT_EQ(GameLinkSend(l.Link, &r, 1), 24);
        EXPECT_EQ(l.T->Calls, std::vector<std::string>{"disconnect"});
        EXPECT_TRUE(l.T->Sent.empty());
    }
}

TEST(GameLink, ASilentLineGetsATimingBlockWhileTheTransportIsNotBackedUp)
{
    struct Case
    {
        uint32_t Silence;
        int Queue;
        bool KeepAlive;
    };
    // Two bounds are tried from both sides: silence must exceed 500 ms, and the queue figure must
    // lie between 1 and 7. A figure of 0 also holds the keep-alive back, which other tests use to
    // keep their traffic predictable.
    const Case cases[] = {{500, 1, false}, {501, 1, true}, {501, 7, true}, {501, 8, false}, {501, 0, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.Silence * 100 + c.Queue);
        ScriptedLink l;
        l.T->QueueFigure = c.Queue;
        l.T->Clock = 1000 + c.Silence;
        NetLockAcquire(&l.Link->Lock);
        GameLinkService(l.Link);
        NetLockRelease(&l.Link->Lock);
        ASSERT_EQ(l.T->Sent.size(), c.KeepAlive ? 1u : 0u);
        if (!c.KeepAlive) continue;
        EXPECT_EQ(l.T->Sent[0].Bytes.size(), 13u);
        EXPECT_EQ(l.T->Sent[0].Bytes.back(), LINK_TYPE_TIMING);
        EXPECT_EQ(l.T->Sent[0].Flags, 0);
    }
}

TEST(GameLink, TrafficFiguresArePerSecondOnceASecondHasPassed)
{
    ScriptedLink l;
    l.T->QueueFigure = 0;  // no keep-alives in the figures
    std::vector<uint8_t> data(87, 1);
    l.T->Clock = 1300;
    NetLinkSend(l.Link, data.data(), 87, false);  // 87 + 12 + 1 bytes
    l.T->Clock = 1400;
    NetLinkSend(l.Link, data.data(), 87, false);  // 87 + 1 bytes
    l.T->Clock = 1999;
    NetLockAcquire(&l.Link->Lock);
    // The two sends make 100 + 88 = 188 bytes, the first with a block as 300 ms had passed. At
    // 1999 the period is 999 ms old and the figure stays 0; at 2000 it is published. The transport
    // figure adds 41 per packet: 188 + 82 = 270.
    GameLinkService(l.Link);
    EXPECT_EQ(l.Link->Status.BytesPerSecond, 0u);
    l.T->Clock = 2000;
    GameLinkService(l.Link);
    NetLockRelease(&l.Link->Lock);
    const GameLinkStatusBlock *s = GameLinkStatus(l.Link);
    EXPECT_EQ(s->BytesPerSecond, 188u);
    EXPECT_EQ(s->PacketsPerSecond, 2u);
    EXPECT_EQ(s->TransportPerSecond, 188u + 2u * 41u);
    EXPECT_EQ(s->StatisticsTime, 2000u);
    EXPECT_EQ(s->Now, 2000u);
}

TEST(GameLink, ATransportCarriesOneLinkAndIsFreeForAnotherOnceItGoes)
{
    ScriptedTransport *t = static_cast<ScriptedTransport *>(ScriptedCreate(114, 32, 32));
    GameLink *first = GameLinkCreate(t, false, 2048);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(t->Owner, first);
    // The set Owner makes the second create fail, and the failed attempt must leave the first
    // link's callback in place.
    EXPECT_EQ(GameLinkCreate(t, false, 2048), nullptr);
    EXPECT_EQ(t->Callback, GameLinkNotify);
    GameLinkDestroy(first);
    EXPECT_EQ(t->Owner, nullptr);
    EXPECT_EQ(t->Callback, nullptr);
    EXPECT_FALSE(ScriptedDestroyed(t));  // not owned
    GameLink *second = GameLinkCreate(t, true, 100);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Capacity, 4096);
    GameLinkDestroy(second);
    EXPECT_TRUE(ScriptedDestroyed(t));  // owned
    ScriptedReset();
}

TEST(GameLink, NewsWhileTheLinkIsBusyIsServicedByTheNextSend)
{
    ScriptedLink l;
    ASSERT_EQ(l.T->Callback, GameLinkNotify);
    ScriptedQueue(l.T, {'q', LINK_TYPE_RELIABLE}, 1100);
    // The stage runs 0, 1 (lock held), 2 (let go). It becomes 2 after the callback returns, so a
    // callback that waited for the lock would hang the test; it has to leave PendingService set
    // instead.
    std::atomic<int> stage{0};
    std::thread holder([&] {
        NetLockAcquire(&l.Link->Lock);
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        NetLockRelease(&l.Link->Lock);
    });
    while (stage.load() != 1) std::this_thread::yield();
    l.T->Callback(l.T, COMM_NOTIFY_RECEIVED);
    EXPECT_EQ(l.Link->PendingService, 1);
    EXPECT_EQ(l.T->Incoming.size(), 1u);
    stage = 2;
    holder.join();
    LinkMessageRecord r = {};
    r.Head.Type = LINK_TYPE_UNRELIABLE;
    GameLinkSend(l.Link, &r, 1);
    EXPECT_EQ(l.Link->PendingService, 0);
    EXPECT_TRUE(l.T->Incoming.empty());
    EXPECT_EQ(l.Link->Fill, 12);
}

TEST(GameLink, SendingSeveralRecordsStopsAtTheFirstTheTransportRefuses)
{
    ScriptedLink l;
    l.T->Clock = 1100;
    // Records lie 32 bytes apart because the walk steps by (length + 27) & ~3, here (5 + 27) & ~3
    // = 32, although header and data take 13.
    uint8_t records[3 * 32] = {};
    for (int i = 0; i < 3; i++)
    {
        LinkPacketRecord *r = (LinkPacketRecord *)(records + 32 * i);
        r->Type = LINK_TYPE_RELIABLE;
        r->Length = 5;
        records[32 * i + 8] = (uint8_t)('a' + i);
    }
    EXPECT_EQ(GameLinkSend(l.Link, records, sizeof(records)), 96);
    ASSERT_EQ(l.T->Sent.size(), 3u);
    EXPECT_EQ(l.T->Sent[2].Bytes[0], 'c');
    // A transport that takes nothing ends the walk at the first record.
    l.T->SendResult = 0;
    EXPECT_EQ(GameLinkSend(l.Link, records, sizeof(records)), 0);
    // A record whose room would run past the bytes given is not sent.
    l.T->SendResult = 1;
    l.T->Sent.clear();
    EXPECT_EQ(GameLinkSend(l.Link, records, 32 + 20), 32);
    EXPECT_EQ(l.T->Sent.size(), 1u);
}

TEST(GameLink, APlayedBackLinkDeliversWhatTheRecordedOneReceived)
{
    MemoryTapeRecord();
    std::string recorded;
    uint32_t recordedNow = 0;
    {
        ScriptedLink l;
        l.T->Clock = 1500;
        recordedNow = GameLinkStatus(l.Link)->Now;
        ScriptedQueue(l.T, {'h', 'i', LINK_TYPE_RELIABLE}, 1500);
        LinkMessageRecord r;
        bool reliable = false;
        ASSERT_TRUE(NetLinkReceive(l.Link, &r, &reliable));
        recorded.assign((const char *)r.Data, r.Head.Length);
        EXPECT_EQ(NetLinkSend(l.Link, "ok", 2, true), 28);
    }
    // The transport's own reads stayed out: the tape holds the link's reads only.
    const size_t length = gMemoryTape.Values.size();
    MemoryTapePlay();
    GameLink *link = GameLinkCreate(nullptr, false, 2048);
    ASSERT_NE(link, nullptr);
    // Playback has to make the same calls in the same order as the recording, since the tape hands
    // its values out in sequence. The send below still reports 28 although there is no transport
    // to send on.
    EXPECT_EQ(GameLinkStatus(link)->Now, recordedNow);
    LinkMessageRecord r;
    bool reliable = false;
    ASSERT_TRUE(NetLinkReceive(link, &r, &reliable));
    EXPECT_TRUE(reliable);
    EXPECT_EQ(std::string((const char *)r.Data, r.Head.Length), recorded);
    EXPECT_EQ(NetLinkSend(link, "ok", 2, true), 28);
    EXPECT_EQ(gMemoryTape.Read, length);
    GameLinkDestroy(link);
    NetResetRecordLinks();
}
