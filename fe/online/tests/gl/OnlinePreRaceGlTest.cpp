// The pre-race start and the challenge screen drawn on the software rasteriser with the demo's
// packages, fonts and texts: the racers' rows with their loading states, and the settings of a
// received breakaway invitation with its three buttons. The frames are written as PNGs (into
// VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/MessengerUserInfo.h"
#include "fe/online/OnlineChallenge.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlinePreRaceStart.h"
#include "feng/FEDatabase.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/peer/PeerMessages.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "race/online/OnlineNetLinks.h"
#include "race/online/OnlineRaceManager.h"

#include <cstring>

using shellgl::BrightIn;

class OnlinePreRaceGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({OL_PRE_RACE_PACKAGE, OL_CHALLENGE_PACKAGE}, false);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        SavedLinks = gOnlineNetLinks;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        TheOnlineRaceManager.Stop(false);
        TheOnlineRaceManager.LocalRacer = nullptr;
        TheOnlineRaceManager.State = ONLINE_STATE_OFF;
        ThePeerClient.Reset();
        gOnlineNetLinks = SavedLinks;
        std::memset(&gSelectedUser, 0, sizeof(gSelectedUser));
        OnlineGlFixture::TearDown();
    }

    OnlineNetLinks SavedLinks;
};

TEST_F(OnlinePreRaceGlTest, ThePreRaceStartShowsARowPerRacerWithItsState)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-prerace-en"}, {"GERMAN", 2, "online-prerace-de"}};
    // A client: the host (slot 0) has loaded, this machine's racer (slot 2) is ready, another
    // racer (slot 4) still loads.
    gOnlineNetLinks.ClientConnectionCount = [] { return 1; };
    ThePeerClient.HostRacerNumber = 0;
    ThePeerClient.LastHostState = 3;
    TheOnlineRaceManager.Online = true;
    TheOnlineRaceManager.State = ONLINE_STATE_WAITING;
    TheOnlineRaceManager.AddOrUpdateRacer(0, false, "Ashgrove");
    TheOnlineRaceManager.LocalRacer = TheOnlineRaceManager.AddOrUpdateRacer(2, true, "Quillrun");
    OnlineRacer *late = TheOnlineRaceManager.AddOrUpdateRacer(4, false, "Cinder");
    ASSERT_NE(late, nullptr);
    late->State = 3; // finished loading elsewhere but no longer in the race while it loads here
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage(OL_PRE_RACE_PACKAGE, nullptr, 255, nullptr));
        shellgl::Frames(20);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        // Rows 28 pixels apart from y 185: the name from x 105, the state from x 450.
        for (int row = 0; row < 3; row++)
        {
            const int y = 185 + 28 * row;
            EXPECT_GT(BrightIn(image, 105, y - 4, 240, y + 14), 20) << "name of row " << row + 1;
            EXPECT_GT(BrightIn(image, 450, y - 4, 590, y + 14), 20) << "state of row " << row + 1;
        }
        for (int row = 3; row < 6; row++)
        {
            const int y = 185 + 28 * row;
            EXPECT_EQ(BrightIn(image, 105, y - 4, 590, y + 14), 0) << "row " << row + 1 << " stays empty";
        }
        EXPECT_GT(BrightIn(image, 200, 120, 440, 150), 20) << "the title";
        onlinegl::ExpectMatchesPageReference(image, c.Shot);
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}

TEST_F(OnlinePreRaceGlTest, TheChallengeShowsTheInvitationsSettingsAndItsButtons)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-challenge-en"}, {"GERMAN", 2, "online-challenge-de"}};
    ASSERT_TRUE(StartTestSession());
    ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
    ASSERT_EQ(LobbyChat::Get().Start(), 0);
    LobbyChat::Get().ProcessInvite("Ashgrove", "GAMEID=41 GAMENAME=05.Docks GAMEMODE=8 RANKED=1 MAXPLYS=4 COLLON=1 "
                                               "CCLASS=1 RBRKR=0 OTRPTS=5 BRKTIME=2");
    SetSelectedUserName("Ashgrove");
    gSelectedUser.InviteGame = 41;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage(OL_CHALLENGE_PACKAGE, nullptr, 255, nullptr));
        shellgl::Frames(20);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        // Seven settings rows 24 pixels apart from y 168: titles from x 150, values from x 340.
        for (int row = 0; row < 7; row++)
        {
            const int y = 168 + 24 * row;
            EXPECT_GT(BrightIn(image, 150, y - 4, 320, y + 12), 10) << "title of row " << row + 1;
            EXPECT_GT(BrightIn(image, 340, y - 4, 500, y + 12), 3) << "value of row " << row + 1; // "4" is one digit
        }
        EXPECT_GT(BrightIn(image, 200, 110, 440, 128), 10) << "the challenger's name";
        for (int x : {190, 320, 450})
            EXPECT_GT(BrightIn(image, x - 50, 372, x + 50, 388), 10) << "button at " << x;
        onlinegl::ExpectMatchesPageReference(image, c.Shot);
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
    LobbyChat::Get().Shutdown();
    LobbyGameRoom::Get().Reset();
    EndTestSession();
}
