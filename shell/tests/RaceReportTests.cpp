// The race report's measures of a racer and of the traffic, and its lines.
#include "shell/RaceReport.h"

#include "net/peer/NetMessages.h"
#include "net/peer/NetStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds hand-made samples to the race report's measures of a racer and of the traffic, then
// compares the formatted lines with their exact text. The racer and traffic records are local to
// each test, but the peer lines are built from the network statistics, which are shared state and
// so are cleared before and after use.
TEST(RaceReport, ARacerSumsItsWallAndOffRoadTimeAndKeepsItsLongestStop)
{
    RaceReportRacer r;
    // 1 s moving along a wall, 2 s stopped off the road, 0.5 s moving, 1.5 s stopped.
    for (int i = 0; i < 100; i++) r.Sample(0.01f, 20.0f, true, false, 1.0f);
    for (int i = 0; i < 200; i++) r.Sample(0.01f, 0.5f, false, true, 1.2f);
    for (int i = 0; i < 50; i++) r.Sample(0.01f, 31.0f, false, false, 1.1f);
    for (int i = 0; i < 150; i++) r.Sample(0.01f, 0.0f, false, false, 1.0f);
    // The times are sums of many 0.01 s float steps, so they need a tolerance; the top speed and
    // catch-up are single samples kept as they came and compare exactly.
    EXPECT_NEAR(r.WallTime, 1.0f, 1e-3f);
    EXPECT_NEAR(r.OffRoadTime, 2.0f, 1e-3f);
    EXPECT_NEAR(r.LongestStop, 2.0f, 1e-3f) << "the longer of the two stops";
    // The 0.5 s of movement ended the first stop, so this count began again from zero: 150 steps
    // of 0.01 s.
    EXPECT_NEAR(r.StopTime, 1.5f, 1e-3f) << "the stop going on";
    EXPECT_EQ(r.TopSpeed, 31.0f);
    EXPECT_EQ(r.TopCatchUp, 1.2f);
    // Just at the stop speed the car moves.
    RaceReportRacer edge;
    // One whole second at the threshold would show as a stop of 1 s if the comparison included it.
    edge.Sample(1.0f, RACE_REPORT_STOP_SPEED, false, false, 0.9f);
    EXPECT_EQ(edge.LongestStop, 0.0f);
    EXPECT_EQ(edge.TopCatchUp, 1.0f) << "a scale below 1 leaves the top at 1";
}

TEST(RaceReport, TheTrafficIsAveragedOverTime)
{
    RaceReportTraffic t;
    EXPECT_EQ(t.GetAverage(), 0.0f) << "nothing measured yet";
    t.Sample(3.0f, 10);
    t.Sample(1.0f, 2);
    // Each count is weighted by its duration: (3 * 10 + 1 * 2) / 4 = 8, where a plain mean of the
    // counts would give 6.
    EXPECT_NEAR(t.GetAverage(), 8.0f, 1e-5f);
}

TEST(RaceReport, TheLinesSayEveryMeasure)
{
    RaceReportRacer r;
    r.WallTime = 1.234f;
    r.OffRoadTime = 0.5f;
    r.LongestStop = 2.0f;
    r.TopSpeed = 31.44f;
    r.TopCatchUp = 1.08f;
    char line[256];
    // 68.16 s and 30.42 s in ticks of 1/4000 s.
    FormatRaceReportLine(line, sizeof(line), 1, "WREN", 272640, 2, 121680, r, "finished");
    // The total passes a minute, so it splits into 1 and a zero-padded 08.16; the best lap stays
    // below one and shows no minutes.
    EXPECT_EQ(std::string(line), "RACE REPORT: place 1 WREN time 1:08.16 laps 2 best 30.42 wall 1.23 s off-road 0.50 s "
                                 "longest stop 2.00 s top 31.4 m/s catch-up 1.08 finished");
    RaceReportTraffic t;
    t.Sample(2.0f, 9);
    FormatRaceReportTrafficLine(line, sizeof(line), t);
    EXPECT_EQ(std::string(line), "RACE REPORT: traffic on the road 9.0 cars on average");
}

TEST(RaceReport, ThePeerTrafficHasALinePerRecordThatCarriedAMessageWithItsCountsAndBytes)
{
    NetStatsInit();
    char lines[NET_STAT_RECORDS][160];
    EXPECT_EQ(FormatRaceReportPeerLines(lines, NET_STAT_RECORDS), 0) << "no traffic, no line";
    // Two car states of 40 and 44 bytes out, one received; a keep-alive each way.
    NetStatsSent(NET_U_BI_CARSPAM, 40, false);
    NetStatsSent(NET_U_BI_CARSPAM, 44, false);
    NetStatsReceived(NET_U_BI_CARSPAM, 38, false);
    NetStatsSent(NET_R_BI_KEEPALIVE, 1, true);
    NetStatsReceived(NET_R_BI_KEEPALIVE, 1, true);
    const int n = FormatRaceReportPeerLines(lines, NET_STAT_RECORDS);
    // The last argument of the calls above picks the reliable or unreliable line, and Combined
    // adds both: 84 + 1 = 85 bytes sent, 38 + 1 = 39 received.
    const std::vector<std::string> expected = {
        "RACE REPORT: peer traffic U_BI_CARSPAM sent 2 messages 84 bytes received 1 messages 38 bytes",
        "RACE REPORT: peer traffic R_BI_KEEPALIVE sent 1 messages 1 bytes received 1 messages 1 bytes",
        "RACE REPORT: peer traffic Combined sent 3 messages 85 bytes received 2 messages 39 bytes",
        "RACE REPORT: peer traffic reliable sent 1 messages 1 bytes received 1 messages 1 bytes",
        "RACE REPORT: peer traffic unreliable sent 2 messages 84 bytes received 1 messages 38 bytes",
    };
    // This must stop the test on a mismatch, because the loop indexes the expected lines by n.
    ASSERT_EQ(n, (int)expected.size());
    for (int i = 0; i < n; i++) EXPECT_EQ(std::string(lines[i]), expected[i]) << i;
    // A short list takes the first records only.
    EXPECT_EQ(FormatRaceReportPeerLines(lines, 2), 2);
    EXPECT_EQ(std::string(lines[1]), expected[1]);
    NetStatsInit();
}

}  // namespace
