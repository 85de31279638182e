// The LAN directory on the loopback network: every directory of this machine
// binds 127.255.255.255:9999 shared, so test processes running side by side
// hear each other; each test uses a game id of its own process.
#include "LanTestSockets.h"

#include "net/lib/GmUtil.h"
#include "net/lib/LanDirectory.h"
#include "net/lib/NetAddress.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetRecordLinks.h"
#include "MemoryTape.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

// Atomic because the directory's service reads the clock beside the test that moves it.
static std::atomic<uint32_t> sFakeNow;
static uint32_t FakeClock()
{
    return sFakeNow.load();
}

class LanDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
        NetOpen(nullptr);
        GameId = "VXT" + std::to_string(getpid());
    }
    void TearDown() override
    {
        // Puts back the clock saved at start-up even after a failed ASSERT, so the next test does
        // not inherit a fake one.
        gLanDirectoryClock = sLiveClock;
        NetClose();
    }
    // Feeds one record from the sender as the service would.
    LanDatagramKind Take(LanDirectory *d, const LanRecord &r, uint32_t sender, uint16_t port, uint32_t now)
    {
        // The service works on the same table, so a record fed by hand goes in under the
        // directory's lock.
        NetLockAcquire(&d->Lock);
        const LanDatagramKind k = LanDirectoryTake(d, &r, (int)sizeof(r), SocketAddressMake(sender, port), now);
        NetLockRelease(&d->Lock);
        return k;
    }
    void UseFakeClock(uint32_t now)
    {
        // The time is stored before the clock is swapped, so the first read through FakeClock
        // already gives it.
        sFakeNow = now;
        gLanDirectoryClock = FakeClock;
    }
    std::string List(LanDirectory *d, int capacity = 4096, bool includeOwn = false)
    {
        // Filled with a non-zero byte, so the text ends early only where the directory itself
        // wrote a zero.
        std::string out((size_t)capacity, '\x7f');
        const int n = LanDirectoryList(d, GameId.c_str(), "", &out[0], capacity, includeOwn);
        EXPECT_GE(n, 0);
        return std::string(out.c_str());
    }
    std::string GameId;
    static uint32_t (*const sLiveClock)();
};
// Saved before the first test runs, while the pointer still holds the live clock.
uint32_t (*const LanDirectoryTest::sLiveClock)() = gLanDirectoryClock;

TEST_F(LanDirectoryTest, AnnouncementsAndQueriesGoOutAs384ByteRecordsStartingWithTheMagic)
{
    // The listener binds first, or the query sent by the open would pass unheard.
    LanTestListener listener;
    ASSERT_TRUE(listener.Open());
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    // The open's query.
    LanTestDatagram query;
    ASSERT_TRUE(listener.WaitFor(&query, 2000, [](const LanTestDatagram &g) { return g.Length == 384 && std::strcmp(g.Record.GameId, "?") == 0; }));
    EXPECT_EQ(std::string(query.Record.Magic, 3), "gZJ");
    EXPECT_EQ(query.Record.Name[0], 0);
    ASSERT_EQ(LanDirectoryAnnounce(d, GameId.c_str(), "HOSTA", "9900|1", "TCP:~1:9900", 10), 0);
    LanTestDatagram heard;
    const std::string id = GameId;
    ASSERT_TRUE(listener.WaitFor(&heard, 2000, [&](const LanTestDatagram &g) { return g.Record.GameId == id; }));
    EXPECT_EQ(heard.Length, 384);
    EXPECT_EQ(std::string(heard.Record.Magic, 3), "gZJ");
    EXPECT_EQ(heard.Record.Lifetime, 10);
    EXPECT_STREQ(heard.Record.Name, "HOSTA");
    EXPECT_STREQ(heard.Record.Text, "9900|1");
    EXPECT_STREQ(heard.Record.Transport, "TCP:~1:9900");
    EXPECT_EQ(std::memcmp(heard.Record.AnnouncementId, d->Own->Entry.Record.AnnouncementId, 4), 0);
    // Sent from the directory's own port; a withdrawal is the record with no transport.
    EXPECT_EQ(heard.FromPort, LAN_PORT);
    // Names match without regard to case: hosta withdraws HOSTA, while HOSTB names no announcement
    // and gives -1.
    ASSERT_EQ(LanDirectoryWithdraw(d, GameId.c_str(), "hosta"), 0);
    EXPECT_EQ(LanDirectoryWithdraw(d, GameId.c_str(), "HOSTB"), -1);
    LanTestDatagram withdrawal;
    // The empty transport tells the withdrawal from repeats of the announcement, which carry the
    // same game id.
    ASSERT_TRUE(listener.WaitFor(&withdrawal, 2000, [&](const LanTestDatagram &g) { return g.Record.GameId == id && g.Record.Transport[0] == 0; }));
    EXPECT_STREQ(withdrawal.Record.Name, "HOSTA");
    EXPECT_EQ(d->Own, nullptr);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, AnnouncementLifetimesAndTextLimits)
{
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    struct Lifetime
    {
        int Asked;
        int Sent;
    };
    // A lifetime of 0 or below becomes 30; others are held between 2 and 250, so 1 is sent as 2
    // and 300 as 250.
    const Lifetime lifetimes[] = {{0, 30}, {1, 2}, {2, 2}, {10, 10}, {250, 250}, {300, 250}, {-5, 30}};
    for (const Lifetime &l : lifetimes)
    {
        // Each round announces the same game and name again, and the head of d->Own must then show
        // the new lifetime.
        ASSERT_EQ(LanDirectoryAnnounce(d, GameId.c_str(), "L", "", "TCP:~1:1", l.Asked), 0);
        EXPECT_EQ(d->Own->Entry.Record.Lifetime, l.Sent) << l.Asked;
    }
    // Each limit leaves room for a terminating zero: 31, 31, 191 and 119 characters pass, and one
    // more is refused.
    const std::string g32(32, 'g'), n32(32, 'n'), t192(192, 't'), x120(120, 'x');
    const std::string g31(31, 'g'), n31(31, 'n'), t191(191, 't'), x119(119, 'x');
    struct Limit
    {
        const char *GameId, *Name, *Text, *Transport;
        int Result;
    };
    // The result tells which argument was refused: -1 the game id, -2 the name, -3 the text, -4
    // the transport. An empty text passes, as the rows that get as far as -4 show, but a null one
    // does not.
    const Limit limits[] = {
        {nullptr, "n", "", "", -1},          {"", "n", "", "", -1},
        {g32.c_str(), "n", "", "", -1},      {"g", nullptr, "", "", -2},
        {"g", "", "", "", -2},               {"g", n32.c_str(), "", "", -2},
        {"g", "n", nullptr, "", -3},         {"g", "n", t192.c_str(), "", -3},
        {"g", "n", "", nullptr, -4},         {"g", "n", "", x120.c_str(), -4},
        {g31.c_str(), n31.c_str(), t191.c_str(), x119.c_str(), 0},
    };
    for (const Limit &l : limits)
        EXPECT_EQ(LanDirectoryAnnounce(d, l.GameId, l.Name, l.Text, l.Transport, 5), l.Result);
    // Every announcement has an id of its own.
    int same = 0;
    // By now the list holds at least L and the last row of limits, so there are pairs to compare.
    // Starting b after a takes each pair once and never an announcement with itself.
    for (LanAnnouncement *a = d->Own; a != nullptr; a = a->Next)
        for (LanAnnouncement *b = a->Next; b != nullptr; b = b->Next)
            if (std::memcmp(a->Entry.Record.AnnouncementId, b->Entry.Record.AnnouncementId, 4) == 0) same++;
    EXPECT_EQ(same, 0);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, AnAnnouncementOfLifetimeTenHeardOnceStaysListedTwentyOneSeconds)
{
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    UseFakeClock(50000);
    // At lifetime 10 an entry lasts 21 seconds from when it was heard: at 50000 + 21000 = 71000 it
    // is still listed, at 71001 it is gone.
    const LanRecord r = LanTestRecord(GameId.c_str(), "HOSTA", "9900|2", "TCP:~1:9900", 10, 7);
    ASSERT_EQ(Take(d, r, 0x7F000002u, 9999, 50000), LAN_DATAGRAM_ANNOUNCEMENT);
    sFakeNow = 50000 + 21000;
    // Run by hand after the clock moves, so the check does not depend on when the service's own
    // period comes round.
    LanDirectoryService(d);
    EXPECT_EQ(List(d), "HOSTA\t9900|2\tTCP:127.0.0.2:9900\n");
    sFakeNow = 50000 + 21001;
    LanDirectoryService(d);
    EXPECT_EQ(List(d), "");
    EXPECT_EQ(LanDirectoryCount(d), 0);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, EntriesAreToldByTheirAnnouncementIdAndWithdrawalsFreeThem)
{
    LanDirectory *d = LanDirectoryOpen(4);
    ASSERT_NE(d, nullptr);
    UseFakeClock(1000);
    const LanRecord first = LanTestRecord(GameId.c_str(), "HOSTA", "9900|1", "TCP:~1:9900", 30, 1);
    // The name equals the first one's apart from case, so a table that went by names would merge
    // the two.
    const LanRecord other = LanTestRecord(GameId.c_str(), "hosta", "9900|1", "TCP:~1:9901", 30, 2);
    ASSERT_EQ(Take(d, first, 0x7F000002u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    // The same record again finds its entry by the id, so the count stays 1.
    ASSERT_EQ(Take(d, first, 0x7F000002u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    EXPECT_EQ(LanDirectoryCount(d), 1);
    ASSERT_EQ(Take(d, other, 0x7F000003u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    EXPECT_EQ(LanDirectoryCount(d), 2);
    EXPECT_EQ(List(d), "HOSTA\t9900|1\tTCP:127.0.0.2:9900\nhosta\t9900|1\tTCP:127.0.0.3:9901\n");
    // Without a utility there is no directory to ask, and the result is 0, the same as for a name
    // that is not found.
    EXPECT_EQ(GmUtilLanLookup(nullptr, GameId.c_str(), "HOSTA"), 0u);
    uint32_t local = 0;
    EXPECT_EQ(LanDirectoryLookup(d, GameId.c_str(), "HOSTA", &local, 0), 0x7F000002u);
    EXPECT_EQ(local, 0x7F000001u);
    // The last argument is the answer when nothing matches, here 5.
    EXPECT_EQ(LanDirectoryLookup(d, GameId.c_str(), "NOBODY", nullptr, 5), 5u);
    // Empty texts match any game and any name, so the first entry answers.
    EXPECT_EQ(LanDirectoryLookup(d, "", "", nullptr, 0), 0x7F000002u);
    // The first's withdrawal frees its entry at the next service, the other stays.
    LanRecord withdrawal = first;
    // The copy keeps the id of first, which picks out the entry to free; the empty transport is
    // what makes it a withdrawal.
    withdrawal.Transport[0] = 0;
    ASSERT_EQ(Take(d, withdrawal, 0x7F000002u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    LanDirectoryService(d);
    EXPECT_EQ(LanDirectoryCount(d), 1);
    EXPECT_EQ(List(d), "hosta\t9900|1\tTCP:127.0.0.3:9901\n");
    // A full table drops what does not fit.
    for (uint32_t id = 10; id < 13; id++)
        EXPECT_EQ(Take(d, LanTestRecord(GameId.c_str(), "MORE", "", "TCP:~1:1", 30, id), 0x7F000002u, 9999, 1000),
                  LAN_DATAGRAM_ANNOUNCEMENT);
    // The table has 4 places: hosta holds one and ids 10 to 12 take the other three, so id 13
    // finds none free.
    EXPECT_EQ(Take(d, LanTestRecord(GameId.c_str(), "MORE", "", "TCP:~1:1", 30, 13), 0x7F000002u, 9999, 1000),
              LAN_DATAGRAM_DROPPED);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, OwnAnnouncementsAreToldByTheirIdNotByAddressAlone)
{
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(LanDirectoryAnnounce(d, GameId.c_str(), "MINE", "9900|0", "TCP:~1:9900", 30), 0);
    UseFakeClock(1000);
    uint32_t ownId = 0;
    // Puts the four id bytes together high byte first, the order in which LanTestRecord takes them
    // apart again.
    for (int i = 0; i < 4; i++) ownId = ownId << 8 | d->Own->Entry.Record.AnnouncementId[i];
    // Another program of this machine sends from the same address and port.
    const LanRecord mine = LanTestRecord(GameId.c_str(), "MINE", "9900|0", "TCP:~1:9900", 30, ownId);
    // Sent below from the same address and port as our own record, so the id, one higher, has to
    // mark it as a neighbour's.
    const LanRecord neighbour = LanTestRecord(GameId.c_str(), "NEXT", "9900|3", "TCP:~1:9900", 30, ownId + 1);
    ASSERT_EQ(Take(d, mine, 0x7F000001u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    ASSERT_EQ(Take(d, neighbour, 0x7F000001u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    EXPECT_EQ(List(d), "NEXT\t9900|3\tTCP:127.0.0.1:9900\n");
    // Our own record is left out of a list unless includeOwn asks for it.
    EXPECT_EQ(List(d, 4096, true), "MINE\t9900|0\tTCP:127.0.0.1:9900\nNEXT\t9900|3\tTCP:127.0.0.1:9900\n");
    EXPECT_EQ(LanDirectoryLookup(d, GameId.c_str(), "", nullptr, 0), 0x7F000001u);
    // A lookup skips own announcements: the empty name above found NEXT, and asking for MINE gives
    // the fallback 0.
    EXPECT_EQ(LanDirectoryLookup(d, GameId.c_str(), "MINE", nullptr, 0), 0u);
    // Our id from another machine is that machine's game.
    const LanRecord far = LanTestRecord(GameId.c_str(), "FAR", "9900|0", "TCP:~1:9900", 30, ownId);
    ASSERT_EQ(Take(d, far, 0x7F000002u, 9999, 1000), LAN_DATAGRAM_ANNOUNCEMENT);
    EXPECT_EQ(LanDirectoryLookup(d, GameId.c_str(), "FAR", nullptr, 0), 0x7F000002u);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, TransportItemsListWithTheSendersAddress)
{
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    LanTestSender sender;
    ASSERT_TRUE(sender.Open(0x7F000002u));
    struct Item
    {
        const char *Transport;
        const char *Listed; // the item as listed, or null
    };
    // ~1 is replaced by the sender's address, while a plain address or ~3x is listed as it came.
    // An item is left out when it lacks a three-letter kind with its colon, has nothing after the
    // colon, or uses ~2.
    const Item items[] = {
        {"TCP:~1:1024", "TCP:127.0.0.2:1024"},
        {"UDP:~1:3658:3658", "UDP:127.0.0.2:3658:3658"},
        {"TCP:10.0.0.9:80", "TCP:10.0.0.9:80"},
        {"TCP:~3x", "TCP:~3x"},
        {"TCP", nullptr},
        {"TCP:", nullptr},
        {"TCPX~1:1024", nullptr},
        {"TC:~1:1024", nullptr},
        {"TCP:~2:1024", nullptr},
    };
    std::string transport, expected;
    for (const Item &i : items)
    {
        // Tabs part the items of one transport, and each item that passes gives a line of its own
        // with the same name and text. The nine items and eight tabs come to 96 characters; beyond
        // 119 LanTestRecord would cut the text and the last items would not be tested.
        transport += std::string(transport.empty() ? "" : "\t") + i.Transport;
        if (i.Listed != nullptr) expected += std::string("HOSTA\t9900|1\t") + i.Listed + "\n";
    }
    const LanRecord r = LanTestRecord(GameId.c_str(), "HOSTA", "9900|1", transport.c_str(), 30, 99);
    ASSERT_TRUE(sender.Send(r));
    std::string listed;
    // The record comes in through the directory's own service, so the list is polled, at most 150
    // times with 20 ms between.
    for (int waited = 0; waited < 3000 && listed.empty(); waited += 20)
    {
        PlatformSleep(20);
        listed = List(d);
    }
    EXPECT_EQ(listed, expected);
    // The kind filter.
    char out[512];
    // The result counts lines, not entries: the one entry gives a single line for UDP, and 0 with
    // an empty text for a kind none of its items has.
    EXPECT_EQ(LanDirectoryList(d, GameId.c_str(), "UDP", out, sizeof(out), false), 1);
    EXPECT_STREQ(out, "HOSTA\t9900|1\tUDP:127.0.0.2:3658:3658\n");
    EXPECT_EQ(LanDirectoryList(d, GameId.c_str(), "IPX", out, sizeof(out), false), 0);
    EXPECT_STREQ(out, "");
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, HostileDatagramsAreDropped)
{
    // Each spoiled record goes in twice: first straight into LanDirectoryTake, where the result
    // can be read, then over the network, where the good record sent at the end shows that the
    // directory still works.
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    const LanRecord good = LanTestRecord(GameId.c_str(), "HOSTA", "9900|1", "TCP:~1:9900", 30, 5);
    struct Case
    {
        const char *What;
        int Length;
        // Breaks one thing in a good record. The length cases leave the record whole, so the
        // length alone can be the reason for the drop.
        void (*Spoil)(LanRecord &);
    };
    const Case cases[] = {
        {"one byte short", 383, [](LanRecord &) {}},
        {"one byte long", 385, [](LanRecord &) {}},
        {"empty", 0, [](LanRecord &) {}},
        {"no magic", 384, [](LanRecord &r) { r.Magic[2] = 'K'; }},
        {"empty game id", 384, [](LanRecord &r) { r.GameId[0] = 0; }},
        {"unterminated game id", 384, [](LanRecord &r) { std::memset(r.GameId, 'g', sizeof(r.GameId)); }},
        {"unterminated name", 384, [](LanRecord &r) { std::memset(r.Name, 'n', sizeof(r.Name)); }},
        {"unterminated text", 384, [](LanRecord &r) { std::memset(r.Text, 't', sizeof(r.Text)); }},
        {"unterminated transport", 384, [](LanRecord &r) { std::memset(r.Transport, 'x', sizeof(r.Transport)); }},
        {"no name", 384, [](LanRecord &r) { r.Name[0] = 0; }},
    };
    // Larger than a record, so the case of 385 bytes takes its last byte from this zeroed buffer
    // and not from beyond the record.
    uint8_t bytes[400];
    for (const Case &c : cases)
    {
        LanRecord r = good;
        c.Spoil(r);
        std::memset(bytes, 0, sizeof(bytes));
        std::memcpy(bytes, &r, sizeof(r));
        NetLockAcquire(&d->Lock);
        EXPECT_EQ(LanDirectoryTake(d, bytes, c.Length, SocketAddressMake(0x7F000002u, 9999), 0), LAN_DATAGRAM_DROPPED)
            << c.What;
        NetLockRelease(&d->Lock);
        // Besides the result, a drop must leave no entry behind.
        EXPECT_EQ(LanDirectoryCount(d), 0) << c.What;
    }
    // Sent over the network they are dropped too, while the good one is listed.
    LanTestSender sender;
    ASSERT_TRUE(sender.Open(0x7F000002u));
    for (const Case &c : cases)
    {
        LanRecord r = good;
        c.Spoil(r);
        std::memset(bytes, 0, sizeof(bytes));
        std::memcpy(bytes, &r, sizeof(r));
        ASSERT_TRUE(sender.SendBytes(bytes, c.Length)) << c.What;
    }
    // Sent after the spoiled ones; the list is read once this record shows, and must then hold
    // nothing else.
    ASSERT_TRUE(sender.Send(good));
    std::string listed;
    for (int waited = 0; waited < 3000 && listed.empty(); waited += 20)
    {
        PlatformSleep(20);
        listed = List(d);
    }
    EXPECT_EQ(listed, "HOSTA\t9900|1\tTCP:127.0.0.2:9900\n");
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, AQueryMakesEveryOwnAnnouncementGoOutWithinASecond)
{
    LanTestListener listener;
    ASSERT_TRUE(listener.Open());
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    // A lifetime of 250 puts the next regular repeat far off, so what is heard after the quiet is
    // the answer to the query.
    ASSERT_EQ(LanDirectoryAnnounce(d, GameId.c_str(), "ONE", "", "TCP:~1:1", 250), 0);
    ASSERT_EQ(LanDirectoryAnnounce(d, GameId.c_str(), "TWO", "", "TCP:~1:2", 250), 0);
    const std::string id = GameId;
    // At once and again 250 ms later: four sends, then quiet for 250 s.
    int sends = 0;
    // Each wait of 700 ms outlasts the 250 ms between the two rounds of sends, so the loop cannot
    // end between them.
    LanTestDatagram g;
    while (listener.WaitFor(&g, 700, [&](const LanTestDatagram &x) { return x.Record.GameId == id; })) sends++;
    EXPECT_EQ(sends, 4);
    LanTestSender asker;
    ASSERT_TRUE(asker.Open(0x7F000002u));
    LanRecord query;
    // A query needs only the magic and the game id "?"; the other fields stay zero.
    std::memset(&query, 0, sizeof(query));
    std::memcpy(query.Magic, "gZJ", 3);
    std::strcpy(query.GameId, "?");
    // Taken before the send, so the time measured covers the whole way and cannot come out too
    // short.
    const uint32_t asked = PlatformMilliseconds();
    ASSERT_TRUE(asker.Send(query));
    bool one = false, two = false;
    // The answers may come in either order, and one may repeat before the other is heard, so the
    // flags gather until both are set or a wait runs out.
    while ((!one || !two) && listener.WaitFor(&g, 1500, [&](const LanTestDatagram &x) { return x.Record.GameId == id; }))
    {
        one = one || std::strcmp(g.Record.Name, "ONE") == 0;
        two = two || std::strcmp(g.Record.Name, "TWO") == 0;
    }
    const uint32_t took = PlatformMilliseconds() - asked;
    EXPECT_TRUE(one && two);
    // Within a second of the query, plus the service's 100 ms period and a margin for a busy machine.
    EXPECT_LT(took, 1400u);
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, AListThatDoesNotFitEndsWithThreeFullStops)
{
    LanDirectory *d = LanDirectoryOpen(8);
    ASSERT_NE(d, nullptr);
    UseFakeClock(1000);
    ASSERT_EQ(Take(d, LanTestRecord(GameId.c_str(), "A", "1|1", "TCP:~1:1\tTCP:~1:2", 30, 1), 0x7F000002u, 9999, 1000),
              LAN_DATAGRAM_ANNOUNCEMENT);
    const std::string line1 = "A\t1|1\tTCP:127.0.0.2:1\n", line2 = "A\t1|1\tTCP:127.0.0.2:2\n";
    // Each line is 22 characters, so full is 45 with the zero. A line goes in only if the 4
    // characters of "...\n" and the zero would still fit after it: one line needs 22 + 5 = 27 and
    // two need 44 + 5 = 49. That is why 48 still ends after the first line, and why a capacity
    // below 5 is refused with -1.
    const int full = (int)(line1.size() + line2.size()) + 1;
    struct Case
    {
        int Capacity;
        int Lines;
        std::string Text;
    };
    const Case cases[] = {
        {4, -1, ""},
        {0, -1, ""},
        {5, 0, "...\n"},
        {(int)line1.size() + 4, 0, "...\n"},
        {(int)line1.size() + 5, 1, line1 + "...\n"},
        {full + 3, 1, line1 + "...\n"},
        {full + 4, 2, line1 + line2},
    };
    for (const Case &c : cases)
    {
        // The 8 spare bytes give the check at out[c.Capacity] a place inside the string, and
        // &out[0] something to point at when the capacity is 0.
        std::string out((size_t)(c.Capacity + 8), '\x7f');
        EXPECT_EQ(LanDirectoryList(d, GameId.c_str(), "", &out[0], c.Capacity, false), c.Lines) << c.Capacity;
        // A refused capacity promises no text, so the buffer is looked at only when a line count
        // came back.
        if (c.Lines >= 0)
        {
            EXPECT_EQ(std::string(out.c_str()), c.Text) << c.Capacity;
            // Nothing written past the capacity.
            EXPECT_EQ(out[(size_t)c.Capacity], '\x7f') << c.Capacity;
        }
    }
    LanDirectoryClose(d);
}

TEST_F(LanDirectoryTest, TwoOpensAndOneCloseLeaveTheDirectoryRunning)
{
    LanDirectory *a = LanDirectoryOpen(8);
    ASSERT_NE(a, nullptr);
    // The directory is shared by the process: a second open gives the running one, whatever size
    // it asks for, and each open needs a close of its own.
    LanDirectory *b = LanDirectoryOpen(16);
    EXPECT_EQ(a, b);
    LanDirectoryClose(b);
    ASSERT_EQ(LanDirectoryShared(), a);
    LanTestSender sender;
    ASSERT_TRUE(sender.Open(0x7F000002u));
    // A record sent now and listed shows that the service still runs, which the pointer alone
    // would not.
    ASSERT_TRUE(sender.Send(LanTestRecord(GameId.c_str(), "HOSTA", "9900|0", "TCP:~1:9900", 30, 3)));
    std::string listed;
    for (int waited = 0; waited < 3000 && listed.empty(); waited += 20)
    {
        PlatformSleep(20);
        listed = List(a);
    }
    EXPECT_EQ(listed, "HOSTA\t9900|0\tTCP:127.0.0.2:9900\n");
    LanDirectoryClose(a);
    // The second close matches the last open, so the shared directory is gone.
    EXPECT_EQ(LanDirectoryShared(), nullptr);
}

// Announces "HOSTA" from 127.0.0.2 and lists through the utility until the list shows it (3 s at
// most), each list taken kept when asked; the last list's line count (-1 when nothing was sent).
static int AnnounceAndListUntilHeard(GmUtil *g, const char *gameId, char *out, int size,
                                     std::vector<int> *lineCounts = nullptr, std::vector<std::string> *lists = nullptr)
{
    LanTestSender sender;
    if (!sender.Open(0x7F000002u) || !sender.Send(LanTestRecord(gameId, "HOSTA", "9900|2", "TCP:~1:9900", 30, 3)))
        return -1;
    int lines = 0;
    // Ends at the first result other than 0, an error of -1 included, so the caller has to compare
    // with the count it wants.
    for (int waited = 0; waited < 3000 && lines == 0; waited += 20)
    {
        PlatformSleep(20);
        lines = GmUtilLanList(g, gameId, out, size);
        // Lists that are still empty are kept too, because playback must repeat each call in the
        // recorded order.
        if (lineCounts != nullptr) lineCounts->push_back(lines);
        if (lists != nullptr) lists->push_back(out);
    }
    return lines;
}

TEST_F(LanDirectoryTest, TheGameConnectionUtilityListsAndLooksUpThroughItsOwnDirectory)
{
    GmUtil *g = GmUtilCreate();
    ASSERT_NE(g, nullptr);
    char out[256];
    // A buffer of 4 cannot hold even "...\n" with its zero, so the utility passes on the refusal.
    EXPECT_EQ(GmUtilLanList(g, GameId.c_str(), out, 4), -1);
    EXPECT_EQ(GmUtilLanList(g, GameId.c_str(), out, sizeof(out)), 0);
    // Listing is what opened the directory; the utility needs no separate call to start it.
    ASSERT_NE(g->LanLookup, nullptr);
    EXPECT_GE(g->LanLookup->Entries, GMUTIL_LAN_ENTRIES);
    const int lines = AnnounceAndListUntilHeard(g, GameId.c_str(), out, (int)sizeof(out));
    EXPECT_EQ(lines, 1);
    EXPECT_STREQ(out, "HOSTA\t9900|2\tTCP:127.0.0.2:9900\n");
    EXPECT_EQ(GmUtilLanLookup(g, GameId.c_str(), "hosta"), 0x7F000002u);
    EXPECT_EQ(GmUtilLanLookup(g, GameId.c_str(), "HOSTB"), 0u);
    // Reset closes the utility's directory, and as this was the only open, the shared one goes
    // with it.
    GmUtilReset(g);
    EXPECT_EQ(g->LanLookup, nullptr);
    EXPECT_EQ(LanDirectoryShared(), nullptr);
    GmUtilDestroy(g);
}

// What the directory heard is recorded: the list and the looked-up address play back as they came,
// with no directory (no socket) opened on playback.
TEST_F(LanDirectoryTest, TheUtilitysListAndLookUpPlayBackAsRecordedWithoutADirectory)
{
    MemoryTapeRecord();
    GmUtil *g = GmUtilCreate();
    ASSERT_NE(g, nullptr);
    char out[256];
    std::vector<std::string> recordedLists;
    std::vector<int> recordedLines;
    // Nothing has been announced for this game yet, so the recording starts with a list of 0
    // lines.
    EXPECT_EQ(GmUtilLanList(g, GameId.c_str(), out, sizeof(out)), 0);
    recordedLists.push_back(out);
    recordedLines.push_back(0);
    const int lines = AnnounceAndListUntilHeard(g, GameId.c_str(), out, (int)sizeof(out), &recordedLines, &recordedLists);
    ASSERT_EQ(lines, 1);
    const uint32_t address = GmUtilLanLookup(g, GameId.c_str(), "HOSTA");
    EXPECT_EQ(address, 0x7F000002u);
    GmUtilDestroy(g);

    MemoryTapePlay();
    // Taken after the recording utility is destroyed, so a change in the count can only come from
    // the playback.
    const int socketsBefore = PlatformSocketUses();
    g = GmUtilCreate();
    ASSERT_NE(g, nullptr);
    // The tape is read from front to back, so the calls must come in the recorded number and
    // order, with the lookup last.
    for (size_t i = 0; i < recordedLists.size(); i++)
    {
        // Overwritten each time, so text left from an earlier call cannot pass for a played-back
        // list.
        std::memset(out, '#', sizeof(out));
        EXPECT_EQ(GmUtilLanList(g, GameId.c_str(), out, sizeof(out)), recordedLines[i]) << i;
        EXPECT_EQ(std::string(out), recordedLists[i]) << i;
    }
    EXPECT_EQ(GmUtilLanLookup(g, GameId.c_str(), "HOSTA"), address);
    EXPECT_EQ(g->LanLookup, nullptr) << "no directory opened on playback";
    EXPECT_EQ(PlatformSocketUses(), socketsBefore);
    // The whole tape must be used up: values left over would mean that playback took another path
    // than the recording.
    EXPECT_EQ(gMemoryTape.Read, gMemoryTape.Values.size());
    GmUtilDestroy(g);
    NetResetRecordLinks();
}

TEST(LanNameCompare, FoldsOnlyAsciiLetters)
{
    struct Case
    {
        const char *A, *B;
        bool Equal;
    };
    // "[" and "{" differ by 32, just as "A" and "a" do, and so do the bytes C4 and E4; a fold that
    // only flips that bit would wrongly make them equal.
    const Case cases[] = {
        {"QRVH2NA", "qrvh2na", true}, {"HostA", "hOSTa", true}, {"a", "b", false},
        {"abc", "ab", false},         {"[", "{", false},        {"\xC4", "\xE4", false},
        {"", "", true},
    };
    for (const Case &c : cases) EXPECT_EQ(LanNameCompare(c.A, c.B) == 0, c.Equal) << c.A << " " << c.B;
    EXPECT_LT(LanNameCompare("A", "b"), 0);
}
