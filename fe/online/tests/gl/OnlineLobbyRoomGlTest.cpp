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
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameLinks.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoIconTextures.h"
#include "world/TrackInfo.h"
#include "world/TrackNames.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/tests/FEngTestObjects.h"
#include "feng/text/FETextLayout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using onlinegl::ScreenRect;
using shellgl::BrightIn;
using shellgl::ColourIn;
using shellgl::MeanIn;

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
        // The listed track the games race on, named in the demo's languages.
        Track.TrackNumber = 4021;
        TrackInfoTable = &Track;
        TrackInfoCount = 1;
        // The option rows' arrows, from the global pack.
        std::vector<TextureDesc> arrows;
        AppendDemoOptionArrowTextures(arrows);
        RegisterTextures(arrows);
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(1);
        LobbyGameRoom::Get().Reset();
        EndTestSession();
        SetOnlineMenuState(0);
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        OnlineGlFixture::TearDown();
    }
    // The server's answer to the search in flight: three games, the second locked; the first and
    // the third on a listed track, as every game the game makes says, the second without one.
    static void AnswerWithGames()
    {
        LobbyCore::Get().Update();
        const LobbyCommand *search = LobbyCore::Get().InFlight();
        ASSERT_TRUE(search != nullptr && search->Code == LobbyTag("gsea"));
        ReplyToOldest("gsea", 0, "COUNT=3");
        const struct
        {
            const char *Fields;
            int Track; // 0: no PARAMS
        } games[] = {
            {"IDENT=1\nNAME=001.Harbour Run\nCOUNT=1\nMAXSIZE=4\nOPPO0=Ashgrove\nCUSTFLAGS=67108864", 4021},
            {"IDENT=2\nNAME=002.Night Sprint\nCOUNT=2\nMAXSIZE=4\nOPPO0=Kestrel\nOPPO1=Fern\nCUSTFLAGS=536870912\n"
             "SYSFLAGS=4",
             0},
            {"IDENT=3\nNAME=003.Drift Club\nCOUNT=3\nMAXSIZE=6\nOPPO0=Cinder\nCUSTFLAGS=2147483648", 4021},
        };
        for (const auto &g : games)
        {
            char body[512];
            std::snprintf(body, sizeof(body), "%s", g.Fields);
            if (g.Track != 0)
            {
                // As the game writes a game's settings.
                char params[132] = "";
                TagFieldSetInt(params, sizeof(params), "TRACK", g.Track);
                TagFieldSetInt(params, sizeof(params), "DIR", 0);
                TagFieldSetInt(params, sizeof(params), "LAPS", 3);
                TagFieldSetString(body, sizeof(body), "PARAMS", params);
            }
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+gam"), 0, body, (int)std::strlen(body));
        }
        LobbyGameRoom &room = LobbyGameRoom::Get();
        NetListRefresh(room.GameList());
        const LobbyEvent list = {0, LOBBY_EVENT_LIST, kLobbyGameListSlot, 0, room.GameList()};
        LobbyGameRoom::OnListChanged(LobbyCore::Get().Client(), &list, &room);
    }
    // Row n's band (1-based): rows 17 pixels apart, the first centred on y 118.
    static int RowTop(int n) { return 110 + 17 * (n - 1); }
    TrackInfo Track = {};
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
        onlinegl::ExpectMatchesPageReference(image, c.Shot);
        // The track column: the track's name for the games that name one; nothing for the game
        // without TRACK (track 0, which has no name).
        const char *trackName = FindLanguageString(GetTrackNameStringHash(4021, false));
        ASSERT_NE(trackName, nullptr);
        for (int n = 1; n <= 3; n++)
        {
            char cell[24];
            std::snprintf(cell, sizeof(cell), "scroll_course_%d", n);
            FEObject *course = FEngFindObjectByName(OL_LOBBY_PACKAGE, cell);
            ASSERT_NE(course, nullptr);
            std::snprintf(cell, sizeof(cell), "scroll_text_%d", n);
            const bool named = FEngTestObjects::Text(FEngFindObjectByName(OL_LOBBY_PACKAGE, cell)) != "Night Sprint";
            wchar16 shown[FE_TEXT_BUFFER];
            std::string text;
            for (const wchar16 *c = FEngStringText(course, shown); *c != 0; c++)
                text.push_back((char)*c);
            EXPECT_EQ(text, named ? std::string(trackName) : std::string()) << "row " << n;
            const int inked = BrightIn(image, 485, RowTop(n), 590, RowTop(n) + 16);
            if (named)
                EXPECT_GT(inked, 20) << "the track of row " << n;
            else
                EXPECT_EQ(inked, 0) << "no track in row " << n;
        }
        // Each column's sort arrow shows in its own colour over the list's panel.
        for (uint32_t arrow : {0x31E62B1Au, 0x601EAB61u, 0xBBB3F6ACu, 0x3EF66D74u, 0x9979A2D5u})
        {
            const FEObject *o = FEngFindObject(OL_LOBBY_PACKAGE, arrow);
            int x0, y0, x1, y1;
            ASSERT_TRUE(ScreenRect(o, &x0, &y0, &x1, &y1)) << std::hex << arrow;
            FEColor colour;
            FEngGetObjectColor(&colour, o);
            const uint32_t rgb = colour.ToARGB() & 0xFFFFFFu;
            EXPECT_GE(ColourIn(image, rgb, x0 + 1, y0 + 1, x1 - 1, y1 - 1), (x1 - x0 - 2) * (y1 - y0 - 2) * 3 / 4)
                << "sort arrow " << std::hex << arrow << ": " << MeanIn(image, x0, y0, x1, y1) << " for " << rgb;
        }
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
    // Each row's two arrows: light, not black squares, the left one pointing left (its left third
    // lighter in fewer pixels than its right third) and the right one mirrored.
    for (int row = 1; row <= 3; row++)
        for (const char *side : {"LEFT_ARROW_%d", "RIGHT_ARROW_%d"})
        {
            char name[24];
            std::snprintf(name, sizeof(name), side, row);
            SCOPED_TRACE(name);
            int x0, y0, x1, y1;
            ASSERT_TRUE(ScreenRect(FEngFindObjectByName(OL_FILTERS_PACKAGE, name), &x0, &y0, &x1, &y1));
            const int third = (x1 - x0) / 3;
            const int left = BrightIn(image, x0, y0, x0 + third, y1), right = BrightIn(image, x1 - third, y0, x1, y1);
            EXPECT_GT(BrightIn(image, x0, y0, x1, y1), (x1 - x0) * (y1 - y0) / 8) << "the arrow is drawn, not a dark square";
            if (side[0] == 'L')
                EXPECT_LT(left, right) << "points left";
            else
                EXPECT_GT(left, right) << "points right";
        }
}
