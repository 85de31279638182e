// The lobby rankings on the game side: ranking indexes and channels, the
// tier table of the configuration record, the ranking lists filled by "snap",
// the career view's statistics values and the statistics report.
#include "LobbyTestSession.h"

#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"

#include "base/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Going by the tier cases below, the rows belong to race types 0, 2, 3 and 1 in this order. The
// third row starts at 50, so lower points reach no tier, the last row has two of its ten values,
// and race type 4 has no row.
const char kConfig[] = "GAMES_PER_UPDATE=20\n"
                       "CIRCUIT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n"
                       "DRAG_TIER_POINTS=0,300,800,1600,2800,4400,6400,8800,12000,16000\n"
                       "DRIFT_TIER_POINTS=50,500,1200,2500,4500,7000,10000,14000,19000,25000\n"
                       "SPRINT_TIER_POINTS=100,200\n";

// Each test gets a connected session whose own player is "Me" and whose client holds kConfig.
// Rankings and report outlive a single test, so both are reset before and after it.
class LobbyRankingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failure here leaves SetUp at once, and the test body is then skipped, so the client is
        // not touched without a session.
        ASSERT_TRUE(StartTestSession());
        std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Me");
        std::snprintf(LobbyCore::Get().Client()->Config, sizeof(LobbyCore::Get().Client()->Config), "%s", kConfig);
        LobbyRankings::Get().Reset();
        LobbyStatReportReset();
        sCalls = 0;
    }
    void TearDown() override
    {
        LobbyRankings::Get().Reset();
        LobbyStatReportReset();
        EndTestSession();
    }
    // Takes the same way into the client as ReplyToOldest with code 0, but is used for messages
    // such as "+snp" that the server sends after its reply. The lists take them in at the next
    // core.Update().
    static void Deliver(const char (&tag)[5], const char *body)
    {
        LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag(tag), 0, body, (int)std::strlen(body));
    }
    static int QueueLength() { return QueuedCount(); }
    static int sCalls;
    // Counts how often a request reports its end; SetUp puts the counter back to 0.
    static int Counted(const LobbyEvent *, void *)
    {
        ++sCalls;
        return 0;
    }
};
int LobbyRankingsTest::sCalls = 0;

// Indexes 1 to 60 are six blocks of ten tiers, and 61 to 66 and 67 to 72 hold one board for each
// block. The third block is race type 3 and the fourth race type 2, so the type is not simply the
// block number. Channels follow the block: index 35 is in block 3 counted from 0, which gives
// channels 6 + 3 = 9 and 12 + 3 = 15, while index 64 gives 18 + 3 = 21.
TEST(LobbyRankIndexTest, IndexesNameTheirRaceTypeAndChannel)
{
    const struct
    {
        int Index;
        int RaceType;
        int Channel0, Channel1, Channel2, Channel3;
    } cases[] = {
        {1, 0, 6, 12, -1, -1},   {10, 0, 6, 12, -1, -1},  {11, 1, 7, 13, -1, -1}, {25, 3, 8, 14, -1, -1},
        {35, 2, 9, 15, -1, -1},  {41, 4, 10, 16, -1, -1}, {55, 5, 11, 17, -1, -1}, {60, 5, 11, 17, -1, -1},
        {61, 0, -1, -1, 18, -1}, {64, 2, -1, -1, 21, -1}, {66, 5, -1, -1, 23, -1}, {67, 0, -1, -1, -1, 24},
        {69, 3, -1, -1, -1, 26}, {72, 5, -1, -1, -1, 29}, {0, -1, -1, -1, -1, -1}, {73, -1, -1, -1, -1, -1},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(RankRaceTypeOf(c.Index), c.RaceType) << c.Index;
        EXPECT_EQ(RankChannelOf(c.Index, 0), c.Channel0) << c.Index;
        EXPECT_EQ(RankChannelOf(c.Index, 1), c.Channel1) << c.Index;
        EXPECT_EQ(RankChannelOf(c.Index, 2), c.Channel2) << c.Index;
        EXPECT_EQ(RankChannelOf(c.Index, 3), c.Channel3) << c.Index;
    }
    // The second argument runs from 0 to 3; 4 gives -1 even for a valid index.
    EXPECT_EQ(RankChannelOf(5, 4), -1);
    // Ranking indexes start at 1, so 0 has no name.
    EXPECT_EQ(RankTierName(0), nullptr);
}

TEST_F(LobbyRankingsTest, TiersAndProgressFollowTheConfigurationRecordsThresholds)
{
    // Index is the first index of the race type's block plus the tier, and Progress is the share
    // of the way to the next threshold. For type 2 with 1599 points, tier 2 starts at 800 and tier
    // 3 at 1600: the index is 31 + 2 = 33 and the progress 799 / 800 = 99.875. For type 3 with
    // 1850 points it is 21 + 2 = 23 and 650 / 1300 = 50.
    const struct
    {
        int RaceType;
        uint32_t Points;
        int Index;
        float Progress;
    } cases[] = {
        {2, 1600, 34, 0.0f},       // exactly race type 2's tier-3 threshold
        {2, 1599, 33, 99.875f},
        {0, 4500, 5, 50.0f},       // halfway from tier 4 to tier 5
        {0, 25000, 10, 99.9999f},  // the top tier
        {0, 0, 1, 0.0f},
        {3, 49, -1, -1.0f},        // below tier 0
        {3, 1850, 23, 50.0f},
        {1, 150, 20, 99.9999f},    // missing thresholds count as 0: tier 9
        {4, 7, 50, 99.9999f},      // a race type without a row: every tier reached
        {6, 100, -1, -1.0f},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(TierOfPoints(c.RaceType, c.Points), c.Index) << c.RaceType << " " << c.Points;
        EXPECT_FLOAT_EQ(TierProgress(c.RaceType, c.Points), c.Progress) << c.RaceType << " " << c.Points;
        // The tier inside the type counts from 0, so index 34 gives (34 - 1) % 10 = 3; 0xFF stands
        // for no tier.
        EXPECT_EQ(TierWithinType(c.RaceType, c.Points), c.Index < 0 ? 0xFF : (c.Index - 1) % 10);
    }
    // The lookups above have filled the shared table from the client's configuration text.
    EXPECT_EQ(gRankTierPoints[2][3], 1600u);
    // Without a configuration record the table cannot load.
    LobbyRankings::Get().Reset();
    LobbyCore::Get().Client()->Config[0] = 0;
    // A table that cannot load gives -1, the same result as points below tier 0 or a race type out
    // of range.
    EXPECT_EQ(TierOfPoints(0, 500), -1);
}

// Follows one tier request through its whole life: refused, queued, answered in two parts,
// complete, and asked again after the marks are cleared. The result of RequestTier tells these
// apart: -1 is refused, 0 means nothing needs asking, and a positive number is a command id.
TEST_F(LobbyRankingsTest, ATierRequestFillsBothListsAndAskesNothingOnceComplete)
{
    LobbyRankings &r = LobbyRankings::Get();
    LobbyCore &core = LobbyCore::Get();
    // 0 and 61 lie just outside the tier indexes 1 to 60.
    EXPECT_EQ(r.RequestTier(0, nullptr, nullptr), -1);
    EXPECT_EQ(r.RequestTier(61, nullptr, nullptr), -1);
    const int id = r.RequestTier(34, Counted, nullptr);
    ASSERT_GT(id, 0);
    ASSERT_EQ(QueueLength(), 2);
    // Index 34 lies in block 3 counted from 0, so its own-place list is channel 12 + 3 = 15 and
    // its ladder 6 + 3 = 9. The own place is asked first, as one entry found by name.
    EXPECT_STREQ(core.QueueHead()->Body, "INDEX=34 CHAN=15 RANGE=1 FIND=$");
    EXPECT_STREQ(core.QueueHead()->Next->Body, "INDEX=34 CHAN=9 START=0 RANGE=100");
    // The returned id belongs to the second command, the ladder's, and both commands share one
    // group.
    EXPECT_EQ(core.QueueHead()->Next->Id, id);
    EXPECT_EQ(core.QueueHead()->GroupId, core.QueueHead()->Next->GroupId);
    EXPECT_EQ(r.RequestTier(34, nullptr, nullptr), -1); // a "snap" is pending

    core.Update();
    ReplyToOldest("snap", 0, "CHAN=15 START=0 RANGE=0");
    // A reply with RANGE=0 announces no entries, so the list is complete without any "+snp".
    EXPECT_TRUE(r.IsComplete(15));
    // The callback belongs to the ladder's command, so the end of the first command must not call
    // it.
    EXPECT_EQ(sCalls, 0);
    core.Update();
    ReplyToOldest("snap", 0, "CHAN=9 START=0 RANGE=2");
    // The reply just announces how many entries follow; the list stays incomplete until both have
    // come.
    EXPECT_FALSE(r.IsComplete(9));
    EXPECT_EQ(r.ExpectedCount(9), 2);
    // Ann comes first but ranks second, so the list has to put the entries in order. Bob leads by
    // R as well as by P.
    Deliver("+snp", "N=Ann\nP=300\nR=2\n");
    Deliver("+snp", "N=Bob\nP=900\nR=1\n");
    core.Update(); // the lists refresh and tell
    EXPECT_TRUE(r.IsComplete(9));
    EXPECT_EQ(sCalls, 1);
    ASSERT_EQ(r.GetCount(34, 0), 2);
    EXPECT_STREQ(r.GetEntry(34, 0, 0)->Name, "Bob");
    EXPECT_STREQ(r.GetEntry(34, 0, 1)->Name, "Ann");
    // A position past the last entry gives null, and so does an empty list.
    EXPECT_EQ(r.GetEntry(34, 0, 2), nullptr);
    EXPECT_EQ(r.GetEntry(34, 1, 0), nullptr);
    EXPECT_EQ(r.GetCount(34, 1), 0);

    // Both lists are complete, so nothing is queued and the result is 0, not an id.
    EXPECT_EQ(r.RequestTier(34, Counted, nullptr), 0);
    EXPECT_EQ(QueueLength(), 0);
    EXPECT_EQ(core.InFlight(), nullptr);
    r.ClearComplete();
    // Without the complete marks the same index is asked again.
    EXPECT_GT(r.RequestTier(34, nullptr, nullptr), 0);
}

// The lists are opened by the request: their first refreshes come before the server has answered,
// and must neither count them complete nor end the request in flight (which left the player's own
// place unread and let the own list's answer end the ladder's request before its entries came).
TEST_F(LobbyRankingsTest, AListRefreshedBeforeItsAnswerStaysIncompleteAndEndsNoRequest)
{
    LobbyRankings &r = LobbyRankings::Get();
    LobbyCore &core = LobbyCore::Get();
    const int id = r.RequestTier(34, Counted, nullptr);
    ASSERT_GT(id, 0);
    // No reply is given during these rounds, so the lists refresh while the first command is still
    // waiting.
    for (int i = 0; i < 3; i++) core.Update();
    ASSERT_NE(core.InFlight(), nullptr);
    EXPECT_STREQ(core.InFlight()->Body, "INDEX=34 CHAN=15 RANGE=1 FIND=$");
    EXPECT_FALSE(r.IsComplete(15));
    EXPECT_FALSE(r.IsComplete(9));
    // One entry is announced this time, so the own list has to wait for its "+snp" before it
    // counts as complete.
    ReplyToOldest("snap", 0, "CHAN=15 START=0 RANGE=1");
    Deliver("+snp", "N=Me\nP=700\nR=4\n");
    for (int i = 0; i < 3; i++) core.Update();
    EXPECT_TRUE(r.IsComplete(15));
    ASSERT_NE(r.GetEntry(34, 1, 0), nullptr);
    EXPECT_EQ(r.GetEntry(34, 1, 0)->R, 4);
    ASSERT_NE(core.InFlight(), nullptr);
    // The own list's end has let the second command go out. The ladder's request must now be the
    // one in flight, still unanswered and with its callback not yet called.
    EXPECT_EQ(core.InFlight()->Id, id);
    EXPECT_FALSE(r.IsComplete(9));
    EXPECT_EQ(sCalls, 0);
    ReplyToOldest("snap", 0, "CHAN=9 START=0 RANGE=1");
    Deliver("+snp", "N=Ann\nP=900\nR=1\n");
    core.Update();
    EXPECT_TRUE(r.IsComplete(9));
    // The ladder's single entry ends the request, and the callback comes exactly once for both
    // commands together.
    EXPECT_EQ(sCalls, 1);
    EXPECT_EQ(core.InFlight(), nullptr);
}

// The count in a reply comes from outside and has to be limited before the list waits for it. A
// negative count becomes 0, and 2000000000 becomes 100, the number the request asked for. With
// RANGE=2 a third entry leaves the expected count at 2.
TEST_F(LobbyRankingsTest, AHostileRangeNeitherKeepsTheCommandWaitingNorOverflows)
{
    LobbyRankings &r = LobbyRankings::Get();
    LobbyCore &core = LobbyCore::Get();
    const struct
    {
        const char *Reply;
        int Entries;     // "+snp" items that follow
        int Expected;
    } cases[] = {
        {"CHAN=9 START=0 RANGE=-5", 0, 0},
        {"CHAN=9 START=0 RANGE=2000000000", 100, 100},
        {"CHAN=9 START=0 RANGE=2", 3, 2},
    };
    for (const auto &c : cases)
    {
        // A "snap" left from the case before would make RequestTier return -1, so lists and
        // commands are both cleared first.
        r.Reset();
        core.CancelAllCommands();
        ASSERT_GT(r.RequestTier(34, nullptr, nullptr), 0);
        core.Update();
        // The own-place list is settled with no entries so that the ladder's command can go out
        // and take the reply under test.
        ReplyToOldest("snap", 0, "CHAN=15 START=0 RANGE=0");
        core.Update();
        ReplyToOldest("snap", 0, c.Reply);
        for (int i = 0; i < c.Entries; i++)
        {
            char entry[64];
            // Points fall from 1000 downwards, so the entries differ in name and in points.
            std::snprintf(entry, sizeof(entry), "N=P%d\nP=%d\n", i, 1000 - i);
            Deliver("+snp", entry);
        }
        core.Update();
        EXPECT_EQ(r.ExpectedCount(9), c.Expected) << c.Reply;
        EXPECT_TRUE(r.IsComplete(9)) << c.Reply;
        EXPECT_EQ(core.InFlight(), nullptr) << c.Reply;
    }
}

// Twelve boards are asked, indexes 61 to 72, each by its own command for two entries. The callback
// sits on the twelfth command alone, so the caller hears once, after the others have gone before
// it.
TEST_F(LobbyRankingsTest, LeadersAreAskedForEveryIncompleteBoardWithTheCallbackOnTheLast)
{
    LobbyRankings &r = LobbyRankings::Get();
    LobbyCore &core = LobbyCore::Get();
    const int id = r.RequestLeaders(Counted, nullptr);
    ASSERT_GT(id, 0);
    ASSERT_EQ(QueueLength(), 12);
    EXPECT_STREQ(core.QueueHead()->Body, "INDEX=61 CHAN=18 START=0 RANGE=2");
    int n = 0;
    for (const LobbyCommand *c = core.QueueHead(); c != nullptr; c = c->Next, ++n)
        EXPECT_EQ(c->UserCallback != nullptr, n == 11) << n;
    // The commands just queued are still pending, so a second request is refused.
    EXPECT_EQ(r.RequestLeaders(nullptr, nullptr), -1);
}

// A report is opened from the game record, gains its result later, and is emptied by the reply.
// Sending returns 0 while there is no result, and a positive command id once there is one.
TEST_F(LobbyRankingsTest, TheStatisticsReportGoesOnlyWithAResultAndItsReplyEmptiesIt)
{
    LobbyCore &core = LobbyCore::Get();
    LobbyGameRecord game = {};
    std::strcpy(game.Auth, "00112233445566778899aabbccddeeff");
    game.When = 1804982400;
    game.Count = 2;
    std::strcpy(game.Opponents[0].Name, "Ann");
    std::strcpy(game.Opponents[1].Name, "Me");
    LobbyStatReportOpen(game, "Me");
    // The report is open but Result is still empty, so nothing may be queued.
    EXPECT_EQ(core.SendPendingRankReport(nullptr, nullptr), 0);
    EXPECT_EQ(QueueLength(), 0);
    std::strcpy(gLobbyStatReport.Result, "AwIA");
    ASSERT_GT(core.SendPendingRankReport(nullptr, nullptr), 0);
    const char *body = core.QueueHead()->Body;
    EXPECT_EQ(core.QueueHead()->Code, LobbyTag("rank"));
    char text[64];
    TagFieldReadText(body, "AUTH", text, sizeof(text));
    EXPECT_STREQ(text, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(TagFieldGetDate(TagFieldFind(body, "WHEN"), 1), 1804982400u);
    TagFieldReadText(body, "VENUE", text, sizeof(text));
    EXPECT_STREQ(text, "QRVHV2");
    TagFieldReadText(body, "RESU", text, sizeof(text));
    EXPECT_STREQ(text, "AwIA");
    for (const char *team : {"TEAM0", "TEAM1"})
    {
        TagFieldReadText(body, team, text, sizeof(text));
        EXPECT_STREQ(text, "QRVHV2") << team;
    }
    TagFieldReadText(body, "NAME1", text, sizeof(text));
    EXPECT_STREQ(text, "Me");
    // The record counts two opponents, so the numbered names stop at NAME1.
    EXPECT_EQ(TagFieldFind(body, "NAME2"), nullptr);
    EXPECT_NE(TagFieldFind(body, "ROOM1"), nullptr);

    // An accepting reply and a "dupl" refusal both empty the report; they differ in what
    // ReportAccepted holds afterwards.
    const struct
    {
        uint32_t Code;
        uint8_t Accepted;
    } replies[] = {{0, 1}, {LobbyTag("dupl"), 0}};
    for (const auto &reply : replies)
    {
        LobbyStatReportOpen(game, "Me");
        std::strcpy(gLobbyStatReport.Result, "AwIA");
        // Starts from the opposite of the expected value, so the check passes only if the reply
        // really sets it.
        core.ReportAccepted = reply.Accepted ? 0 : 1;
        while (core.QueueHead() != nullptr || core.InFlight() != nullptr) core.CancelAllCommands();
        ASSERT_GT(core.SendPendingRankReport(nullptr, nullptr), 0);
        core.Update();
        ReplyToOldest("rank", reply.Code, "");
        EXPECT_EQ(core.ReportAccepted, reply.Accepted);
        EXPECT_EQ(gLobbyStatReport.Auth[0], 0);
        EXPECT_EQ(gLobbyStatReport.Result[0], 0);
        // With the report emptied, a second send finds nothing, so the same result cannot go out
        // twice.
        EXPECT_EQ(core.SendPendingRankReport(nullptr, nullptr), 0);
    }
}

// Fills a statistics block by hand and checks each derived value. Groups of five counters start at
// Stat[9], and the totals run over the groups.
TEST(LobbyUserStatsTest, TheCareerViewsValuesComeFromTheStatisticsBlock)
{
    LobbyUserInfo info = {};
    info.Stat[1] = 3;       // first rate's count
    info.Stat[2] = 1;
    info.Stat[3] = 61500;   // top speed * 1000
    info.Stat[5] = 123456;  // distance * 1000
    info.Stat[6] = 95250;   // milliseconds
    info.Stat[7] = 61000;
    // Group 0: a, b, c, d = 4, 2, 1, 1; group 5: a = 2.
    info.Stat[9] = 4;
    info.Stat[10] = 2;
    info.Stat[11] = 1;
    info.Stat[12] = 1;
    // Group 5 begins 5 * 5 = 25 places after group 0, so its first counter is Stat[34].
    info.Stat[8 + 25 + 1] = 2;
    // Group 0 gives 4 + 2 + 1 + 1 = 8 and group 5 gives 2, together 10 races. The 7 wins fit both
    // a values, 4 and 2, plus one of the equal c and d; the 3 losses fit b plus the other.
    EXPECT_EQ(UserStatRaces(info), 10u);
    EXPECT_EQ(UserStatWins(info), 7u);
    EXPECT_EQ(UserStatLosses(info), 3u);
    EXPECT_FLOAT_EQ(UserStatWinPercent(info), 70.0f);
    // The first rate divides by group 0's 8 races and the second by group 5's 2, so neither uses
    // the total of 10.
    EXPECT_FLOAT_EQ(UserStatFirstRate(info), 3.0f / 8.0f * 100.0f);
    EXPECT_FLOAT_EQ(UserStatSecondRate(info), 50.0f);
    EXPECT_FLOAT_EQ(UserStatTopSpeed(info), 61.5f);
    EXPECT_FLOAT_EQ(UserStatDistance(info), 123.456f);
    char expected[32];
    // The block holds milliseconds and Timer is given four times that number. The first time comes
    // from Stat[7] and the second from Stat[6], the reverse of their order in the block.
    Timer(61000 * 4).Print(expected, 0);
    EXPECT_STREQ(UserStatFirstTime(info), expected);
    Timer(95250 * 4).Print(expected, 0);
    EXPECT_STREQ(UserStatSecondTime(info), expected);

    const LobbyUserInfo none = {};
    // With no races the rates must come out as 0 instead of dividing by zero.
    EXPECT_EQ(UserStatRaces(none), 0u);
    EXPECT_FLOAT_EQ(UserStatWinPercent(none), 0.0f);
    EXPECT_FLOAT_EQ(UserStatFirstRate(none), 0.0f);
    EXPECT_FLOAT_EQ(UserStatSecondRate(none), 0.0f);
}

} // namespace
