/*
 * Checks the parser for ICMP datagrams and the ping table built on the channel that delivers them.
 * Most tests set the state by hand: they close the channel, put a made-up reply into its queue, or
 * move the table's clock. A query enters an address on first use and answers -1 while waiting, -2
 * without an answer, or else the round trip. PingTableUpdate turns queued replies and elapsed time
 * into results and callbacks, so it has to run between the change and the query that looks for it.
 */
#include "net/lib/IcmpChannel.h"
#include "net/lib/NetMemory.h"
#include "net/lib/PingTable.h"

#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstring>

// Opens a channel and closes it at once, to learn whether this process may use ICMP; tests that
// depend on a channel skip themselves when it may not.
static bool IcmpAvailable()
{
    IcmpChannel *channel = IcmpOpen();
    if (channel == nullptr) return false;
    IcmpClose(channel);
    return true;
}

// Puts a reply into the channel's queue as the drain would.
static void QueueReply(IcmpChannel *channel, uint32_t source, uint32_t roundTrip, uint8_t identifier)
{
    IcmpReply *reply = (IcmpReply *)NetAlloc(sizeof(IcmpReply));
    ASSERT_NE(reply, nullptr);
    std::memset(reply, 0, sizeof(*reply));
    reply->Source = source;
    reply->RoundTrip = roundTrip;
    reply->Type = ICMP_ECHO_REPLY;
    reply->Identifier = identifier;
    reply->Sequence = 9;
    // This replaces the head, so the queue has to be empty beforehand or the replies waiting in it
    // are lost. The allowance drops by one for the reply now queued.
    channel->Head = reply;
    channel->Allowance--;
}

TEST(IcmpChannel, DatagramsParseWithAndWithoutTheirHeader)
{
    // The type is at byte 0, the identifier at 4, the sequence at 6 with its high byte first, the
    // mark at 8, the sending tick at 12 and the data from 16.
    uint8_t message[16 + 4] = {0, 0, 0, 0, 1, 0, 0x12, 0x34, 's', 'P', 'S', 'g', 0, 0, 0, 0, 'a', 'b', 'c', 0};
    const uint32_t sent = 1000;
    // The tick is copied in the machine's own byte order. Arriving at 1040 after being sent at
    // 1000 gives a round trip of 40.
    std::memcpy(message + 12, &sent, 4);
    IcmpReply reply;
    ASSERT_TRUE(IcmpParseDatagram(message, sizeof(message), 0x7F000001u, 1040, &reply));
    EXPECT_EQ(reply.RoundTrip, 40u);
    EXPECT_EQ(reply.Sequence, 0x1234);
    EXPECT_EQ(reply.Identifier, 1);
    EXPECT_EQ(reply.DataLength, 4);
    EXPECT_EQ(std::memcmp(reply.Data, "abc", 4), 0);
    ASSERT_TRUE(IcmpParseDatagram(message, sizeof(message), 0x7F000001u, 1000, &reply));
    EXPECT_EQ(reply.RoundTrip, 1u);  // never 0 for an echo reply

    uint8_t withHeader[20 + sizeof(message)] = {0x45};
    withHeader[12] = 10;
    withHeader[15] = 7;
    std::memcpy(withHeader + 20, message, sizeof(message));
    ASSERT_TRUE(IcmpParseDatagram(withHeader, sizeof(withHeader), 0, 1001, &reply));
    EXPECT_EQ(reply.Source, 0x0A000007u);

    struct Bad
    {
        const char *Why;
        int Offset;
        uint8_t Value;
        int Length;
    };
    // Each case changes one byte or shortens the length. 12 bytes reach past the mark but stop
    // before the sending tick; the two short cases write a 0 that is already there.
    const Bad bad[] = {
        {"no mark", 8, 'x', (int)sizeof(message)},
        {"an echo request", 0, 8, (int)sizeof(message)},
        {"too short", 0, 0, 7},
        {"short of its fixed part", 0, 0, 12},
    };
    for (const Bad &b : bad)
    {
        SCOPED_TRACE(b.Why);
        uint8_t copy[sizeof(message)];
        std::memcpy(copy, message, sizeof(copy));
        copy[b.Offset] = b.Value;
        EXPECT_FALSE(IcmpParseDatagram(copy, b.Length, 0, 0, &reply));
    }
    static uint8_t huge[16 + 1025];
    // The first 16 bytes are valid, so only the 1025 bytes of data can be the reason for refusal.
    std::memcpy(huge, message, 16);
    EXPECT_FALSE(IcmpParseDatagram(huge, sizeof(huge), 0, 0, &reply));
}

TEST(PingTable, WithoutIcmpEveryQueryAnswersMinusTwo)
{
    PingTable *table = PingTableGet(4);
    ASSERT_NE(table, nullptr);
    IcmpClose(table->Channel);  // as on a system that refuses ICMP sockets
    table->Channel = nullptr;
    EXPECT_EQ(PingTableQuery(table, "$7f000001", nullptr, nullptr), -2);
    PingTableUpdate(table);
    EXPECT_EQ(PingTableQuery(table, "$7f000001", nullptr, nullptr), -2);
    // The query made an entry even without a channel, so there is one to forget; the address below
    // was never queried.
    EXPECT_EQ(PingTableForget(table, "$7f000001"), 1);
    EXPECT_EQ(PingTableForget(table, "$01020304"), 0);
    PingTableRelease(table);
}

TEST(PingTable, AFullTableReplacesTheEntryUsedLongestAgo)
{
    PingTable *table = PingTableGet(2);
    ASSERT_NE(table, nullptr);
    PingTableQuery(table, "$0a000001", nullptr, nullptr);
    // Moving the clock makes the first entry older than the second. The third address finds both
    // slots taken and gets slot 0.
    table->Clock += 3;
    PingTableQuery(table, "$0a000002", nullptr, nullptr);
    PingTableQuery(table, "$0a000003", nullptr, nullptr);
    EXPECT_STREQ(table->Entries[0].Address, "$0a000003");
    EXPECT_STREQ(table->Entries[1].Address, "$0a000002");
    PingTableRelease(table);
}

static int gCallbackValue;
static int gDirectValue;
static void EntryCallback(void *, int value, void *)
{
    gCallbackValue = value;
}
static void DirectCallback(void *, int value, void *)
{
    gDirectValue = value;
}

TEST(PingTable, RepliesAreClampedAndDirectRepliesReachOnlyTheirCallback)
{
    if (!IcmpAvailable()) GTEST_SKIP() << "this system refuses ICMP sockets to this process";
    PingTable *table = PingTableGet(4);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->Channel, nullptr);
    gCallbackValue = gDirectValue = 0;
    EXPECT_EQ(PingTableQuery(table, "$0a000009", EntryCallback, nullptr), -1);
    table->Entries[0].Result = PING_SENT;  // as if probed; no probe goes out to it
    // Identifier 0 sends the reply to the table's entry, where 5000 is cut to 4095.
    QueueReply(table->Channel, 0x0A000009u, 5000, 0);
    PingTableUpdate(table);
    EXPECT_EQ(PingTableQuery(table, "$0a000009", nullptr, nullptr), 4095);
    EXPECT_EQ(gCallbackValue, 4095);

    table->DirectCallback = DirectCallback;
    // Identifier 1 marks a direct reply: 33 goes to DirectCallback alone and the entry keeps its
    // 4095.
    QueueReply(table->Channel, 0x0A000009u, 33, 1);
    PingTableUpdate(table);
    EXPECT_EQ(gDirectValue, 33);
    EXPECT_EQ(PingTableQuery(table, "$0a000009", nullptr, nullptr), 4095);
    PingTableRelease(table);
}

TEST(PingTable, LoopbackAnswersWithItsRoundTrip)
{
    if (!IcmpAvailable()) GTEST_SKIP() << "this system refuses ICMP sockets to this process";
    PingTable *table = PingTableGet(8);
    ASSERT_NE(table, nullptr);
    // The first query only enters the address; the updates in the loop let the probe and its reply
    // through.
    EXPECT_EQ(PingTableQuery(table, "$7f000001", nullptr, nullptr), -1);
    int loopback = -1;
    for (int i = 0; i < 150 && loopback < 0; i++)  // 3 s at most
    {
        PlatformSleep(20);
        PingTableUpdate(table);
        loopback = PingTableQuery(table, "$7f000001", nullptr, nullptr);
    }
    EXPECT_GE(loopback, 1);
    EXPECT_LE(loopback, 4095);
    PingTableRelease(table);
}

TEST(PingTable, AProbeWithoutAnswerReadsMinusTwoFiveSecondsAfterIt)
{
    PingTable *table = PingTableGet(8);
    ASSERT_NE(table, nullptr);
    gCallbackValue = 0;
    EXPECT_EQ(PingTableQuery(table, "$c0000201", EntryCallback, nullptr), -1);
    // As probed just now; the table's seconds clock then moves on.
    table->Entries[0].Result = PING_SENT;
    // The stamp is one byte and wraps with the cast. Stamped one second back, the probe is 4
    // seconds old after the clock moves by 3 and still waits; one more second makes it 5 and it
    // expires.
    table->Entries[0].SentStamp = (uint8_t)(table->Clock - 1);
    table->Clock += 3;
    PingTableUpdate(table);
    EXPECT_EQ(table->Entries[0].Result, PING_SENT);  // not yet
    table->Clock += 1;
    PingTableUpdate(table);
    EXPECT_EQ(PingTableQuery(table, "$c0000201", nullptr, nullptr), -2);
    EXPECT_EQ(gCallbackValue, PING_NO_ANSWER);
    PingTableRelease(table);
}
