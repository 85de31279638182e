// The message names, the traffic statistics, the byte-rate meter and the
// car-state scheduler.
#include "net/peer/NetCarStateRates.h"
#include "net/peer/NetMessages.h"
#include "net/peer/NetStats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

TEST(NetStatsTest, EveryIdHasItsCatalogueNameAndAnyOtherValueIsUnknown)
{
    // Ids 0 and 17 are the ends of the named range; 18, -1 and 255 lie just past it, below it and
    // far above it.
    const struct
    {
        int Id;
        const char *Name;
    } cases[] = {{0, "R_SC_WELCOME"},       {2, "U_BI_CARSPAM"},       {4, "U_SC_CARSPAMCLOCKSYNC"},
                 {11, "R_SC_CLIENTLEFT"},   {17, "R_SC_RESTARTLOAD"},  {18, "Unknown"},
                 {-1, "Unknown"},           {255, "Unknown"}};
    for (const auto &c : cases)
        EXPECT_STREQ(NetMessageName(c.Id), c.Name) << c.Id;
}

TEST(NetStatsTest, AMessageCountsInItsRecordCombinedAndItsDelivery)
{
    // The totals expected below are absolute, so the counters have to start from zero here.
    NetStatsInit();
    EXPECT_STREQ(gNetStats[NET_R_BI_KEEPALIVE].Name, "R_BI_KEEPALIVE");
    EXPECT_STREQ(gNetStats[NET_STAT_COMBINED].Name, "Combined");
    EXPECT_STREQ(gNetStats[NET_STAT_RELIABLE].Name, "reliable");
    EXPECT_STREQ(gNetStats[NET_STAT_UNRELIABLE].Name, "unreliable");
    NetStatsSent(NET_U_BI_CARSPAM, 30, false);
    NetStatsSent(NET_R_BI_KEEPALIVE, 1, true);
    NetStatsReceived(NET_U_BI_CARSPAM, 20, false);
    NetStatsReceived(NET_MESSAGE_TYPES, 9, true);  // past the catalogue: not counted
    // Each counted message lands in three records: its own, the combined one and the one for its
    // delivery. Combined bytes sent are 30 + 1 = 31, while the 9 bytes received past the catalogue
    // show up nowhere.
    const struct
    {
        int Record;
        uint32_t MessagesSent, BytesSent, MessagesReceived, BytesReceived;
    } expected[] = {
        {NET_U_BI_CARSPAM, 1, 30, 1, 20},  {NET_R_BI_KEEPALIVE, 1, 1, 0, 0}, {NET_STAT_COMBINED, 2, 31, 1, 20},
        {NET_STAT_RELIABLE, 1, 1, 0, 0},   {NET_STAT_UNRELIABLE, 1, 30, 1, 20},
    };
    for (const auto &e : expected)
    {
        const NetStatRecord &s = gNetStats[e.Record];
        EXPECT_EQ(s.MessagesSent, e.MessagesSent) << s.Name;
        EXPECT_EQ(s.BytesSent, e.BytesSent) << s.Name;
        EXPECT_EQ(s.MessagesReceived, e.MessagesReceived) << s.Name;
        EXPECT_EQ(s.BytesReceived, e.BytesReceived) << s.Name;
    }
}

TEST(NetStatsTest, TheRateMeterSumsBytesPerSecondWindow)
{
    // (now ms, bytes) -> window start, current, last full
    const struct
    {
        int32_t Now, Bytes, Start, Current, LastFull;
    } steps[] = {
        {0, 100, 0, 100, 0},      {999, 50, 0, 150, 0},      {1000, 7, 1000, 7, 150},  {1500, 3, 1000, 10, 150},
        {2100, 4, 2000, 4, 10},   {4500, 9, 4000, 9, 0},     {4999, 1, 4000, 10, 0},
    };
    NetRateMeter m;
    m.Reset();
    for (const auto &s : steps)
    {
        m.Update(s.Now, s.Bytes);
        EXPECT_EQ(m.WindowStart, s.Start) << s.Now;
        EXPECT_EQ(m.Current, s.Current) << s.Now;
        EXPECT_EQ(m.LastFull, s.LastFull) << s.Now;
    }
}

TEST(NetStatsTest, SlowerRateBitsJoinTheFastOneAtTheirRates)
{
    // A start far from zero shows that the due times count from Reset and not from clock zero.
    const int32_t start = 123456;
    gNetCarStateRates.Reset(start);
    std::vector<int> masks;
    for (int frame = 1; frame <= 8; frame++)
        masks.push_back(NetCarStateRateMask(start + frame * 200));  // 50 ms frames
    // Bit 0 is due every 200 ticks, bit 1 every 400, and bits 2 and 3 every 800, so frame 2 gives
    // 1 + 2 = 3 and frame 4 gives 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(masks, (std::vector<int>{1, 3, 1, 15, 1, 3, 1, 15}));

    // Between the fast bit's times nothing is due.
    gNetCarStateRates.Reset(start);
    EXPECT_EQ(NetCarStateRateMask(start + 100), 0);
    EXPECT_EQ(NetCarStateRateMask(start + 200), 1);

    // A slow bit due while the fast one is not returns nothing and keeps its time.
    gNetCarStateRates.Reset(start);
    // With the fast bit's rate at 0, nothing can carry the slower bits, though 800 ticks would
    // make all of them due. LastDue must stay at the start so that a slow bit is still owed when
    // the fast one next comes due.
    gNetCarStateRates.Rate[0] = 0;
    EXPECT_EQ(NetCarStateRateMask(start + 800), 0);
    EXPECT_EQ(gNetCarStateRates.LastDue[1], start);
}

} // namespace
