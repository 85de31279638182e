// The lobby room and the filters page drawn on the software rasteriser with the demo's packages,
// fonts and texts, over a lobby session made connected by hand whose search the test answers with
// three games: a name on each listed row and none below, the column headers, the action tabs; the
// filters' header and rows. Each frame is written as a PNG (into VX_SHOT_DIR, else the temporary
// folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/OnlineLobbyRoom.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/NetSortedList.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/tests/lobby/LobbyTestSession.h"

#include <cstdio>
#include <cstring>

using shellgl::BrightIn;

class OnlineLobbyRoomGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({OL_LOBBY_PACKAGE, OL_FILTERS_PACKAGE}, true);
        ASSERT_TRUE(StartTestSession());
        gLobbyGameLinks.GetPlayerName = [] { return "Me"; };
        ASSERT_EQ(LobbyGameRoom::Get().Start(), 0);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.BadConnectionWarning = 1;
        SetOnlineMenuState(OL_STATE_ONLINE);
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(1);
        LobbyGameRoom::Get().Reset();
        EndTestSession();
        SetOnlineMenuState(0);
        OnlineGlFixture::TearDown();
    }
    // The server's answer to the search in flight: three games, the second locked.
    static void AnswerWithGames()
    {
        LobbyCore::Get().Update();
        const LobbyCommand *search = LobbyCore::Get().InFlight();
        ASSERT_TRUE(search != nullptr && search->Code == LobbyTag("gsea"));
        ReplyToOldest("gsea", 0, "COUNT=3");
        const char *const games[] = {
            "IDENT=1\nNAME=001.Harbour Run\nCOUNT=1\nMAXSIZE=4\nOPPO0=Ashgrove\nCUSTFLAGS=67108864",
            "IDENT=2\nNAME=002.Night Sprint\nCOUNT=2\nMAXSIZE=4\nOPPO0=Kestrel\nOPPO1=Fern\nCUSTFLAGS=536870912\n"
            "SYSFLAGS=4",
            "IDENT=3\nNAME=003.Drift Club\nCOUNT=3\nMAXSIZE=6\nOPPO0=Cinder\nCUSTFLAGS=2147483648",
        };
        for (const char *body : games)
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+gam"), 0, body, (int)std::strlen(body));
        LobbyGameRoom &room = LobbyGameRoom::Get();
        NetListRefresh(room.GameList());
        const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
        LobbyGameRoom::OnListChanged(LobbyCore::Get().Client(), &list, &room);
    }
    // Row n's band (1-based): rows 17 pixels apart, the first centred on y 118.
    static int RowTop(int n) { return 110 + 17 * (n - 1); }
};

TEST_F(OnlineLobbyRoomGlTest, TheLobbyRoomListsItsGamesUnderTheColumnHeaders)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-lobby-en"}, {"GERMAN", 2, "online-lobby-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage(OL_LOBBY_PACKAGE, nullptr, 1, nullptr));
        shellgl::Frames(3);
        AnswerWithGames();
        shellgl::Frames(30);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << "no dialog over the list";
        // Names from x 58, the type column from 230.
        for (int n = 1; n <= 3; n++)
        {
            EXPECT_GT(BrightIn(image, 58, RowTop(n), 200, RowTop(n) + 16), 20) << "row " << n;
            EXPECT_GT(BrightIn(image, 230, RowTop(n), 320, RowTop(n) + 16), 20) << "type of row " << n;
        }
        EXPECT_EQ(BrightIn(image, 58, RowTop(4), 600, RowTop(4) + 16), 0) << "no fourth game";
        EXPECT_GT(BrightIn(image, 58, 92, 600, 108), 20) << "the column headers";
        EXPECT_GT(BrightIn(image, 200, 10, 440, 45), 20) << "the header";
        EXPECT_GT(BrightIn(image, 40, 390, 600, 410), 20) << "the action tabs";
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
        LobbyCore::Get().CancelAllCommands();
    }
}

TEST_F(OnlineLobbyRoomGlTest, TheFiltersPageNamesItsRows)
{
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage(OL_FILTERS_PACKAGE, nullptr, 1, nullptr));
    shellgl::Frames(30);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-filters-en");
    EXPECT_GT(BrightIn(image, 200, 10, 440, 45), 20) << "the header";
    // Three rows 24 pixels apart from y 86, each named left of its value: the game type, the race
    // breaker and collisions.
    for (int row = 0; row < 3; row++)
    {
        EXPECT_GT(BrightIn(image, 120, 78 + 24 * row, 280, 94 + 24 * row), 20) << "the name of row " << row;
        EXPECT_GT(BrightIn(image, 420, 78 + 24 * row, 550, 94 + 24 * row), 20) << "the value of row " << row;
    }
    EXPECT_EQ(BrightIn(image, 120, 78 + 24 * 3, 280, 94 + 24 * 3), 0) << "no fourth row";
}
