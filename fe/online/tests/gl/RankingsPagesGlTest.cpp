// The ladder and the career view drawn on the software rasteriser with the demo's packages, fonts
// and texts, over a lobby made connected without a server whose answers the test gives: a name on
// each of the nine ladder rows and on the player's own row, the race type and tier over them, and
// the career view's statistics in both columns. Each frame is written as a PNG (into VX_SHOT_DIR,
// else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/MessengerUserInfo.h"
#include "fe/online/RankingsScreens.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "tools/LanguageWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

using shellgl::BrightIn;

namespace
{
const char kConfig[] = "CIRCUIT_TIER_POINTS=0,400,1000,2000,3500,5500,8000,11000,15000,20000\n";
const char *const kNames[] = {"Nightshade", "Vortex", "Asphalt", "Kestrel", "Blue Line", "Rook",
                              "Tailwind",   "Quill",  "Marrow",  "Ember",   "Sable"};

// A ladder entry as the server pushes it.
void Deliver(const char (&tag)[5], const std::string &body)
{
    LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag(tag), 0, body.c_str(), (int)body.size());
}

// The in-flight request's channel after the lobby's next update.
int NextChannel()
{
    LobbyCore::Get().Update();
    const LobbyCommand *c = LobbyCore::Get().InFlight();
    return c != nullptr ? TagFieldReadInt(c->Body, "CHAN") : -1;
}
} // namespace

class RankingsPagesGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({OL_RANKINGS_OVERALL_PACKAGE, OL_VIEW_CAREER_PACKAGE}, true);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        ASSERT_TRUE(StartTestSession());
        std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Ember");
        std::snprintf(LobbyCore::Get().Client()->Config, sizeof(LobbyCore::Get().Client()->Config), "%s", kConfig);
        LobbyRankings::Get().Reset();
        LobbyPersona::Get().Clear();
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        LobbyRankings::Get().Reset();
        LobbyPersona::Get().Clear();
        EndTestSession();
        OnlineGlFixture::TearDown();
    }
    // A statistics block with the points of race type 0, wins and losses of two groups, the top
    // speed, the distance and the best times.
    static std::string Stats(const char *name)
    {
        int32_t s[38] = {};
        s[8] = 4500, s[9] = 14, s[10] = 9, s[11] = 3, s[12] = 2, s[1] = 25, s[2] = 4, s[3] = 71500, s[4] = 31;
        s[5] = 41200000, s[6] = 183400, s[7] = 61250;
        std::string text = std::string("PERS=") + name + "\nSTAT=";
        for (int i = 0; i < 38; i++)
        {
            char n[16];
            std::snprintf(n, sizeof(n), "%s%x", i == 0 ? "" : ",", (unsigned)s[i]);
            text += n;
        }
        return text + "\n";
    }
};

TEST_F(RankingsPagesGlTest, TheLadderNamesItsNineRowsAndTheOwnRow)
{
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage(OL_RANKINGS_OVERALL_PACKAGE, nullptr, 1, nullptr));
    shellgl::Frames(2);
    LobbyCore::Get().Update();
    ReplyToOldest("user", 0, Stats("Ember").c_str());
    shellgl::Frames(1);
    // The own place, then the ladder of eleven.
    ASSERT_EQ(NextChannel(), RankChannelOf(5, 1));
    char reply[64];
    std::snprintf(reply, sizeof(reply), "CHAN=%d START=0 RANGE=1", RankChannelOf(5, 1));
    ReplyToOldest("snap", 0, reply);
    Deliver("+snp", "N=Ember\nP=4500\nR=10\nS=0,e,9\n");
    ASSERT_EQ(NextChannel(), RankChannelOf(5, 0));
    std::snprintf(reply, sizeof(reply), "CHAN=%d START=0 RANGE=11", RankChannelOf(5, 0));
    ReplyToOldest("snap", 0, reply);
    for (int i = 0; i < 11; i++)
    {
        char entry[96];
        std::snprintf(entry, sizeof(entry), "N=%s\nP=%d\nR=%d\nS=0,%x,%x\n", kNames[i], 5400 - 90 * i, i + 1, 30 - i,
                      5 + i);
        Deliver("+snp", entry);
    }
    LobbyCore::Get().Update();
    shellgl::Frames(30);
    ASSERT_EQ(gFECurrentDialog.Handle, 0);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-rankings-ladder-en");
    EXPECT_GT(BrightIn(image, 200, 10, 440, 40), 20) << "the page's title";
    EXPECT_GT(BrightIn(image, 200, 48, 440, 68), 20) << "the race type and tier";
    for (int row = 0; row < 9; row++)
        EXPECT_GT(BrightIn(image, 105, 118 + 24 * row, 260, 138 + 24 * row), 20) << "a name on row " << row + 1;
    EXPECT_GT(BrightIn(image, 105, 346, 260, 366), 20) << "the own row's name";
}

TEST_F(RankingsPagesGlTest, TheCareerViewShowsTheStatisticsInBothColumns)
{
    UseLanguage("ENGLISH", 0);
    SetSelectedUserName("Nightshade");
    ASSERT_TRUE(FEngPushPackage(OL_VIEW_CAREER_PACKAGE, nullptr, 1, nullptr));
    shellgl::Frames(2);
    LobbyCore::Get().Update();
    ReplyToOldest("user", 0, Stats("Nightshade").c_str());
    shellgl::Frames(30);
    ASSERT_EQ(gFECurrentDialog.Handle, 0);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-career-view-en");
    EXPECT_GT(BrightIn(image, 200, 10, 440, 40), 20) << "the view's title";
    for (int row = 0; row < 6; row++)
    {
        EXPECT_GT(BrightIn(image, 46, 122 + 30 * row, 300, 138 + 30 * row), 20) << "left row " << row + 1;
        if (row < 5)
        {
            EXPECT_GT(BrightIn(image, 336, 122 + 30 * row, 600, 138 + 30 * row), 20) << "right row " << row + 1;
        }
    }
}
