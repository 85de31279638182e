// The post-race walk: which packages a race's end shows, in which order, and what the end of the
// walk sends to the race coordinator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceTournamentScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEStartPackage.h"
#include "base/WorldTime.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"

namespace
{

// A start package no race-end screen names: the screens left it alone when it is still set.
const char kNoStart[] = "NoStartPackage.fng";

std::vector<int> Messages(const RaceCoordinator &rc)
{
    std::vector<int> kinds;
    for (const RCQueuedMessage *m = rc.Queue.GetHead(); m != &rc.Queue.HeadNode; m = m->GetNext())
        kinds.push_back(m->Kind);
    return kinds;
}

std::vector<std::string> Walk(const cPostRaceScreenManager &m)
{
    std::vector<std::string> names;
    for (int i = 0; const char *p = m.GetPackage(i); i++) names.push_back(p);
    return names;
}

PostRaceConditions Make(int gameMode, int raceKind)
{
    PostRaceConditions c{};
    c.GameMode = gameMode;
    c.RaceKind = raceKind;
    return c;
}

class PostRaceFlowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        TheFEDatabase.GameMode = FE_MODE_QUICK_RACE;
        TheRaceCoordinator = &Rc;
        FEngSetStartPackage(kNoStart);
    }
    void TearDown() override { TheRaceCoordinator = nullptr; }

    RaceCoordinator Rc;
};

TEST_F(PostRaceFlowTest, TheRaceKindChoosesThePackagesOfTheWalk)
{
    const char *R = "UI_PostRaceResults.fng", *TR = "UI_PostRace_TournResults.fng",
               *TS = "UI_PostRace_TournStandings.fng", *SP = "UI_SponsorPopup.fng", *SN = "UI_Sponsorship_new.fng",
               *M = "UI_PostRace.fng";
    struct Case
    {
        const char *What;
        PostRaceConditions Conditions;
        std::vector<std::string> Walk;
    };
    PostRaceConditions breakaway = Make(FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY);
    PostRaceConditions testDrive = Make(FE_MODE_CAREER_MENUS, 0);
    testDrive.TestDrive = 1;
    PostRaceConditions online = Make(FE_MODE_ONLINE, 0);
    PostRaceConditions ranked = online;
    ranked.Ranked = 1;
    PostRaceConditions onlineBreakaway = Make(FE_MODE_LAN, 0);
    onlineBreakaway.OnlineRaceKind = FE_RACE_KIND_BREAKAWAY;
    PostRaceConditions tournament = Make(FE_MODE_CAREER_WORLD, 0);
    tournament.TournamentInProgress = 1;
    tournament.SponsorOffer = 1;
    PostRaceConditions sponsor = Make(FE_MODE_CAREER_MENUS, FE_RACE_KIND_FREE_ROAM);
    sponsor.SponsorOffer = 1;
    PostRaceConditions sponsorOutsideCareer = Make(FE_MODE_QUICK_RACE, 0);
    sponsorOutsideCareer.SponsorOffer = 1;
    const Case cases[] = {
        {"quick race", Make(FE_MODE_QUICK_RACE, 0), {R, M}},
        {"quick-race breakaway", breakaway, {TR, TS}},
        {"shop test drive", testDrive, {R}},
        {"online", online, {R}},
        {"ranked online", ranked, {TR}},
        {"online breakaway on a LAN", onlineBreakaway, {R, TR, TS}},
        {"career tournament", tournament, {TR, TS, M}},
        {"career free roam with a sponsor offer", sponsor, {R, SP, SN, M}},
        {"a sponsor offer outside the career", sponsorOutsideCareer, {R, M}},
    };
    for (const Case &c : cases)
    {
        cPostRaceScreenManager m(nullptr, c.Conditions);
        EXPECT_EQ(Walk(m), c.Walk) << c.What;
        ASSERT_NE(m.GetCurrentPackage(), nullptr) << c.What;
        EXPECT_EQ(std::string(m.GetCurrentPackage()), c.Walk.front()) << c.What;
        EXPECT_TRUE(Messages(Rc).empty()) << c.What;
    }
}

TEST_F(PostRaceFlowTest, AnEmptyWalkEndsTheRaceAtOnceAndPlayGoesOn)
{
    PostRaceConditions c = Make(FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY);
    c.TestDrive = 1;
    cPostRaceScreenManager m(nullptr, c);
    EXPECT_EQ(m.CountPackages(), 0);
    EXPECT_EQ(m.GetCurrentPackage(), nullptr);
    EXPECT_EQ(Messages(Rc), std::vector<int>{POSTRACE_MSG_CONTINUE});
    ASSERT_STRNE(FEngGetStartPackage(), kNoStart);
    EXPECT_STREQ(FEngGetStartPackage(), TheFEDatabase.GetReturnPackageName(false));
    m.Next();
    m.Prev();
    EXPECT_EQ(Messages(Rc).size(), 1u) << "an empty walk has nothing to step through";
}

// Each walk stepped to its end: what the last Next sends.
TEST_F(PostRaceFlowTest, TheEndOfTheWalkRunsTheNextRaceOrQuitsByTheGame)
{
    struct Case
    {
        const char *What;
        PostRaceConditions Conditions;
        std::vector<int> Sent;
        bool QuitsToFrontEnd;
    };
    PostRaceConditions breakaway = Make(FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY);
    PostRaceConditions won = breakaway;
    won.PointsWinner = 1;
    PostRaceConditions online = Make(FE_MODE_ONLINE, 0);
    PostRaceConditions more = online;
    more.MoreRaces = 1;
    PostRaceConditions testDrive = Make(FE_MODE_CAREER_MENUS, 0);
    testDrive.TestDrive = 1;
    const Case cases[] = {
        {"breakaway without a winner: the next race of the match", breakaway, {POSTRACE_MSG_RACE_AGAIN}, false},
        {"breakaway with a winner: the match is over", won, {POSTRACE_MSG_QUIT_TO_FRONT_END}, true},
        {"online with more races", more, {POSTRACE_MSG_RACE_AGAIN}, false},
        {"online, last race", online, {POSTRACE_MSG_QUIT_TO_FRONT_END}, true},
        {"a test drive waits for the results screen", testDrive, {}, false},
        {"the menu's choices end a quick race", Make(FE_MODE_QUICK_RACE, 0), {}, false},
    };
    for (const Case &c : cases)
    {
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        FEngSetStartPackage(kNoStart);
        cPostRaceScreenManager m(nullptr, c.Conditions);
        for (int i = 1; i < m.CountPackages(); i++)
        {
            m.Next();
            EXPECT_TRUE(Messages(Rc).empty()) << c.What << ": a step inside the walk sends nothing";
        }
        EXPECT_EQ(std::string(m.GetCurrentPackage()), m.GetPackage(m.CountPackages() - 1)) << c.What;
        m.Next();
        EXPECT_EQ(Messages(Rc), c.Sent) << c.What;
        EXPECT_EQ(std::strcmp(FEngGetStartPackage(), kNoStart) != 0, c.QuitsToFrontEnd) << c.What;
    }
}

TEST_F(PostRaceFlowTest, PrevStopsAtTheFirstPackage)
{
    cPostRaceScreenManager m(nullptr, Make(FE_MODE_QUICK_RACE, 0));
    m.Prev();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRaceResults.fng");
    m.Next();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRace.fng");
    m.Prev();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRaceResults.fng");
}

// Back from the menu takes the sponsor pair out: nothing takes their place, and the walk back
// skips them.
TEST_F(PostRaceFlowTest, RemovingTheSponsorScreensLeavesNoNodeBehind)
{
    PostRaceConditions c = Make(FE_MODE_CAREER_WORLD, 0);
    c.SponsorOffer = 1;
    cPostRaceScreenManager m(nullptr, c);
    for (int i = 1; i < m.CountPackages(); i++) m.Next();
    ASSERT_STREQ(m.GetCurrentPackage(), "UI_PostRace.fng");
    m.RemoveSponsorScreens();
    EXPECT_EQ(Walk(m), (std::vector<std::string>{"UI_PostRaceResults.fng", "UI_PostRace.fng"}));
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRace.fng");
    m.Prev();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRaceResults.fng");
    m.RemoveSponsorScreens();
    EXPECT_EQ(m.CountPackages(), 2) << "a second removal finds nothing";
}

// A cursor on a sponsor package steps back to the package before it.
TEST_F(PostRaceFlowTest, RemovingTheSponsorScreensUnderTheCursorStepsBack)
{
    PostRaceConditions c = Make(FE_MODE_CAREER_WORLD, 0);
    c.SponsorOffer = 1;
    cPostRaceScreenManager m(nullptr, c);
    m.Next();
    m.Next();
    ASSERT_STREQ(m.GetCurrentPackage(), "UI_Sponsorship_new.fng");
    m.RemoveSponsorScreens();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRaceResults.fng");
    m.Next();
    EXPECT_STREQ(m.GetCurrentPackage(), "UI_PostRace.fng");
}

} // namespace

namespace
{

// The race options' point bytes decide a quick-race breakaway match: the winner ends the walk, a
// tie at the target shows overtime, other modes never read them.
TEST_F(PostRaceFlowTest, TheBreakawayMatchIsDecidedByTheOptionsPoints)
{
    uint8_t saved[RACE_OPTIONS_BLOCK_SIZE];
    std::memcpy(saved, TheFEDatabase.Profiles[0].RaceOptions, sizeof(saved));
    RaceOptions o = TheFEDatabase.GetRaceOptions();
    struct Case
    {
        int Mode, Type, Index, First, Second;
        bool Winner, Tie;
    };
    const Case cases[] = {
        {FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY, 2, 31, 30, true, false},
        {FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY, 2, 30, 30, false, true},
        {FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY, 2, 12, 29, false, false},
        {FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY, 6, 255, 0, false, false},
        {FE_MODE_QUICK_RACE, 0, 2, 31, 30, false, false},
        {FE_MODE_CAREER_MENUS, FE_RACE_KIND_BREAKAWAY, 2, 31, 30, false, false},
    };
    for (const Case &c : cases)
    {
        TheFEDatabase.GameMode = c.Mode;
        o.SetRaceType(c.Type);
        o.SetPointsToWinIndex(c.Index);
        o.SetPlayerPoints(0, c.First);
        o.SetPlayerPoints(1, c.Second);
        const PostRaceConditions read = PostRaceReadConditions();
        EXPECT_EQ(read.PointsWinner != 0, c.Winner) << c.Mode << "/" << c.Type << ": " << c.First << "-" << c.Second;
        EXPECT_EQ(read.PointsTie != 0, c.Tie) << c.Mode << "/" << c.Type << ": " << c.First << "-" << c.Second;
    }
    std::memcpy(TheFEDatabase.Profiles[0].RaceOptions, saved, sizeof(saved));
}

// The online room's ranked setting reaches the post-race screens through the profile, where
// joining or making the game wrote it.
TEST_F(PostRaceFlowTest, TheRankedConditionIsTheProfilesRankedSetting)
{
    const uint8_t saved = TheFEDatabase.User.Ranked;
    for (uint8_t ranked : {uint8_t(1), uint8_t(0)})
    {
        TheFEDatabase.User.Ranked = ranked;
        EXPECT_EQ(PostRaceReadConditions().Ranked, ranked);
    }
    TheFEDatabase.User.Ranked = saved;
}

// The match screens of a quick-race breakaway list the two human players on their point bytes;
// other walks rank every result on its place.
TEST_F(PostRaceFlowTest, TheBreakawayStandingsShowTheHumansOnTheirPoints)
{
    uint8_t saved[RACE_OPTIONS_BLOCK_SIZE];
    std::memcpy(saved, TheFEDatabase.Profiles[0].RaceOptions, sizeof(saved));
    RaceOptions o = TheFEDatabase.GetRaceOptions();
    o.SetPlayerPoints(0, 12);
    o.SetPlayerPoints(1, 20);
    PostRaceConditions c = Make(FE_MODE_QUICK_RACE, FE_RACE_KIND_BREAKAWAY);
    c.TestDrive = 1;  // no walk: the manager only holds the results here
    cPostRaceScreenManager m(nullptr, c);
    m.ResultCount = 4;
    const int8_t players[4] = {-1, 0, -1, 1};
    for (int i = 0; i < 4; i++)
    {
        m.PlayerIndex[i] = players[i];
        m.Results[i].Place = i + 1;
    }
    PostRaceEntrant e[POSTRACE_MAX_RESULTS];
    ASSERT_EQ(PostRaceRankMatchEntrants(m, e), 2);
    EXPECT_EQ(e[0].Result, 3);
    EXPECT_EQ(e[0].Points, 20);
    EXPECT_EQ(e[1].Result, 1);
    EXPECT_EQ(e[1].Points, 12);
    m.Conditions.RaceKind = 0;
    ASSERT_EQ(PostRaceRankMatchEntrants(m, e), 4);
    EXPECT_EQ(e[0].Result, 0);
    EXPECT_EQ(e[0].Points, POSTRACE_MAX_RESULTS);
    std::memcpy(TheFEDatabase.Profiles[0].RaceOptions, saved, sizeof(saved));
}

}  // namespace

namespace
{
bool sOnlineHost = false;
int sOnlineConnections = 1;
} // namespace

// After an online race the online race manager answers whether the match goes on (the host's
// rematch) and, for the countdown line, whether the next start is awaited and when it is.
TEST_F(PostRaceFlowTest, TheOnlineMatchGoesOnAfterItsHostsRematchAndTheCountdownAwaitsItsStart)
{
    const OnlineNetLinks savedLinks = gOnlineNetLinks;
    gOnlineNetLinks.IsHost = [] { return sOnlineHost; };
    gOnlineNetLinks.HostConnectionCount = [] { return sOnlineHost ? sOnlineConnections : 0; };
    gOnlineNetLinks.ClientConnectionCount = [] { return sOnlineHost ? 0 : sOnlineConnections; };
    const float savedSeconds = gWorldTime.Seconds;
    gWorldTime.Seconds = 100.0f;
    OnlineRaceManager &online = TheOnlineRaceManager;
    const struct
    {
        const char *What;
        int GameMode, OnlineKind;
        bool Online, Host;
        int Connections, Rematch, State;
        float StartTime;
        bool MoreRaces, Awaited;
        float SecondsLeft;
    } cases[] = {
        {"breakaway host with a rematch", FE_MODE_ONLINE, 8, true, true, 1, 1, ONLINE_STATE_SETUP, 0.0f, true, true, 0.0f},
        {"breakaway host, start fixed", FE_MODE_ONLINE, 8, true, true, 1, 1, ONLINE_STATE_WAITING, 112.5f, true, true, 12.5f},
        {"breakaway over: the match stopped", FE_MODE_ONLINE, 8, false, true, 0, 0, ONLINE_STATE_OFF, 0.0f, false, false, 0.0f},
        {"race host with a rematch", FE_MODE_ONLINE, 0, true, true, 1, 1, ONLINE_STATE_SETUP, 0.0f, true, false, 0.0f},
        {"client waiting for its host", FE_MODE_LAN, 0, true, false, 1, 1, ONLINE_STATE_SETUP, 104.0f, true, true, 4.0f},
        {"client whose host is gone", FE_MODE_ONLINE, 0, true, false, 0, 0, ONLINE_STATE_SETUP, 0.0f, false, false, 0.0f},
        {"a quick race is no online match", FE_MODE_QUICK_RACE, 8, true, true, 1, 1, ONLINE_STATE_SETUP, 0.0f, false, false, 0.0f},
    };
    for (const auto &c : cases)
    {
        TheFEDatabase.GameMode = c.GameMode;
        online.OnlineKind = c.OnlineKind;
        online.Online = c.Online;
        online.RematchFlag = (uint8_t)c.Rematch;
        online.State = c.State;
        online.StartTime = c.StartTime;
        sOnlineHost = c.Host;
        sOnlineConnections = c.Connections;
        const PostRaceConditions read = PostRaceReadConditions();
        EXPECT_EQ(read.MoreRaces != 0, c.MoreRaces) << c.What;
        const PostRaceCountdownState state = PostRaceReadCountdownState(read);
        EXPECT_EQ(state.NextRaceAwaited != 0, c.Awaited) << c.What;
        EXPECT_FLOAT_EQ(state.NextStartSecondsLeft, c.SecondsLeft) << c.What;
        // The walk's end follows: the next race, or back to the front end.
        while (!Rc.Queue.IsEmpty()) Rc.Queue.RemoveHead();
        cPostRaceScreenManager m(nullptr, read);
        while (m.GetCurrentPackage() != nullptr && std::string(m.GetCurrentPackage()) != m.GetPackage(m.CountPackages() - 1))
            m.Next();
        m.Next();
        if (read.IsOnline())
            EXPECT_EQ(Messages(Rc), std::vector<int>{c.MoreRaces ? POSTRACE_MSG_RACE_AGAIN : POSTRACE_MSG_QUIT_TO_FRONT_END})
                << c.What;
    }
    online.Online = false;
    online.RematchFlag = 0;
    online.State = ONLINE_STATE_OFF;
    online.StartTime = 0.0f;
    online.OnlineKind = 0;
    gWorldTime.Seconds = savedSeconds;
    gOnlineNetLinks = savedLinks;
}
