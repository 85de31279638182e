// The game room drawn on the software rasteriser with the demo's package, fonts and texts, in
// English and German: a client's room with three players (their names, ready lights and the
// chosen player's ping circles), the settings panel and four chat lines. The room has no lobby
// game here, so the test puts the rows in its list itself. The frames are written as PNGs (into
// VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/GameRoom.h"
#include "fe/online/GameRoomChatBox.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "base/MemoryPool.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/FETextLayout.h"
#include "world/TrackInfo.h"

#include <cstdio>
#include <new>
#include <string>

using shellgl::BrightIn;

class GameRoomGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({"PC_OL_GameRoom.fng", OL_GAME_ROOM_HOST_PACKAGE, OL_GAME_ROOM_CLIENT_PACKAGE}, false);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.OnlineJoinFlag = 1;
        TheFEDatabase.User.OnlineRaceKind = 0;
        TheFEDatabase.User.OnlineLaps = 3;
        // The room's track, one the demo's languages name.
        Track.TrackNumber = 4021;
        TrackInfoTable = &Track;
        TrackInfoCount = 1;
        TheFEDatabase.User.OnlineTrack = Track.TrackNumber;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        TrackInfoTable = nullptr;
        TrackInfoCount = 0;
        TheFEDatabase.OnlineJoinFlag = 0;
        OnlineGlFixture::TearDown();
    }
    TrackInfo Track = {};
};

TEST_F(GameRoomGlTest, TheRoomShowsItsPlayersSettingsAndChat)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-gameroom-en"}, {"GERMAN", 2, "online-gameroom-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage("PC_OL_GameRoom.fng", nullptr, 1, nullptr));
        shellgl::Frames(5);
        auto *room = dynamic_cast<UIOLGameRoom *>(FEngFindMenuScreen("PC_OL_GameRoom.fng"));
        ASSERT_NE(room, nullptr);
        // Three players in the list, the third chosen.
        room->Players.DeleteAllEntries();
        room->Players.AddEntry("", OL_ROOM_LABEL_READY, 0);
        for (const char *name : {"Ashgrove", "Kestrel", "Cinder"})
            room->Players.AddEntry(name, 0, 0);
        for (int n = 4; n <= 6; n++)
            room->Players.AddEntry("", OL_ROOM_OPEN_SLOT, 0);
        room->Players.SelectIndex(3);
        room->Players.Refresh(true);
        for (int n = 1; n <= 3; n++)
            FEngSetScriptByName("PC_OL_GameRoom.fng", ("Ready_Indicator_" + std::to_string(n)).c_str(),
                                n == 2 ? "Not Ready" : "Ready", true);
        const char *circles[] = {"RegConnection", "RegConnection", "Off"};
        for (int n = 1; n <= 3; n++)
            FEngSetScriptByName("PC_OL_GameRoom.fng", ("Ping_Circle_" + std::to_string(n)).c_str(), circles[n - 1],
                                true);
        for (const char *line : {"Ashgrove> ready when you are", "Kestrel> one more minute",
                                 "Cinder> this line is long enough to wrap at the last blank before the edge",
                                 "Ashgrove> go"})
            room->Chat.AddText(line);
        shellgl::Frames(20);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        // The three names (rows 24 pixels apart from y 82) and no fourth.
        for (int row = 0; row < 3; row++)
            EXPECT_GT(BrightIn(image, 60, 86 + 24 * row, 250, 106 + 24 * row), 20) << "row " << row;
        EXPECT_GT(BrightIn(image, 30, 360, 600, 420), 20) << "the chat lines";
        EXPECT_GT(BrightIn(image, 350, 80, 600, 180), 20) << "the settings";
        // The rows' highlights (the rank tiers' tints among them) lie on the player panel, left of
        // the list's scroll bar.
        int bx0, by0, bx1, by1, px0, py0, px1, py1;
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName("PC_OL_GameRoom.fng", "scrollbar_Backing"), &bx0, &by0,
                                         &bx1, &by1));
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName("PC_OL_GameRoom.fng", "PLAYER_PANEL"), &px0, &py0, &px1,
                                         &py1));
        for (int n = 0; n <= 6; n++)
        {
            const std::string light = n == 0 ? "dialog_highlight_02" : "High_Light_" + std::to_string(n);
            int hx0, hy0, hx1, hy1;
            ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName("PC_OL_GameRoom.fng", light.c_str()), &hx0, &hy0,
                                             &hx1, &hy1));
            EXPECT_LE(hx1, bx0) << light;
            EXPECT_TRUE(hx0 >= px0 && hy0 >= py0 && hy1 <= py1) << light;
        }
        int x0, y0, x1, y1;
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName("PC_OL_GameRoom.fng", "DATA_2"), &x0, &y0, &x1, &y1));
        EXPECT_GT(BrightIn(image, x0, y0 - 2, x0 + 120, y1 + 2), 20) << "the track's name";
        // The room's race type in the word the other screens use for a circuit race in the language.
        const char *circuit = FindLanguageString(0x268D063Cu);
        ASSERT_NE(circuit, nullptr);
        wchar16 shown[FE_TEXT_BUFFER];
        std::string type;
        for (const wchar16 *t = FEngStringText(FEngFindObject("PC_OL_GameRoom.fng", 0x23EAE8B9u), shown); *t != 0; t++)
            type.push_back((char)*t);
        EXPECT_EQ(type, std::string(circuit));
        onlinegl::ExpectMatchesPageReference(image, c.Shot);
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}

// The chosen player's ping is shown by three round lights: each light covers the disc of its
// object's rectangle (the disc texture's opaque part scaled to the rectangle), its corners stay the
// panel's colour, and its middle is the colour of the look the screen gave it.
TEST_F(GameRoomGlTest, ThePingLightsAreRoundAndColouredByTheirLook)
{
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage("PC_OL_GameRoom.fng", nullptr, 1, nullptr));
    shellgl::Frames(5);
    const char *looks[] = {"GoodConnection", "RegConnection", "BadConnection"};
    for (int n = 1; n <= 3; n++)
        FEngSetScriptByName("PC_OL_GameRoom.fng", ("Ping_Circle_" + std::to_string(n)).c_str(), looks[n - 1], true);
    shellgl::Frames(20);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-gameroom-ping");
    // The share of the disc texture at least half opaque: the share of a light's rectangle it fills.
    const TextureDesc disc = DemoDiscTexture();
    int opaque = 0;
    for (uint32_t texel : disc.Texels)
        opaque += (texel >> 24) >= 128 ? 1 : 0;
    const double share = (double)opaque / (double)disc.Texels.size();
    uint32_t lit[3] = {};
    for (int n = 1; n <= 3; n++)
    {
        SCOPED_TRACE(looks[n - 1]);
        int x0, y0, x1, y1;
        ASSERT_TRUE(onlinegl::ScreenRect(
            FEngFindObjectByName("PC_OL_GameRoom.fng", ("Ping_Circle_" + std::to_string(n)).c_str()), &x0, &y0, &x1,
            &y1));
        ASSERT_GE(x1 - x0, 8);
        ASSERT_GE(y1 - y0, 8);
        int px0, py0, px1, py1;
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObject("PC_OL_GameRoom.fng", 0xFC8C5406u), &px0, &py0, &px1, &py1));
        EXPECT_TRUE(x0 >= px0 && x1 <= px1 && y0 >= py0 && y1 <= py1) << "the light lies on the info panel";
        const uint32_t panel = RenderTestPixel(image, (uint32_t)x0 - 3, (uint32_t)(y0 + y1) / 2);
        lit[n - 1] = RenderTestPixel(image, (uint32_t)(x0 + x1) / 2, (uint32_t)(y0 + y1) / 2);
        EXPECT_GT(std::abs((int)(lit[n - 1] >> 16 & 0xFF) - (int)(panel >> 16 & 0xFF)) +
                      std::abs((int)(lit[n - 1] >> 8 & 0xFF) - (int)(panel >> 8 & 0xFF)),
                  60)
            << "the light's middle is lit";
        for (const auto &corner : {std::pair{x0, y0}, std::pair{x1 - 1, y0}, std::pair{x0, y1 - 1}, std::pair{x1 - 1, y1 - 1}})
            EXPECT_EQ(shellgl::ColourIn(image, panel, corner.first, corner.second, corner.first + 1, corner.second + 1), 1)
                << "corner " << corner.first << "," << corner.second << " shows the panel";
        // Pixels nearer the lit colour than the panel's.
        int near = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
            {
                const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
                int toLit = 0, toPanel = 0;
                for (int shift : {16, 8, 0})
                {
                    toLit += std::abs((int)(p >> shift & 0xFF) - (int)(lit[n - 1] >> shift & 0xFF));
                    toPanel += std::abs((int)(p >> shift & 0xFF) - (int)(panel >> shift & 0xFF));
                }
                near += toLit < toPanel ? 1 : 0;
            }
        const double area = (double)(x1 - x0) * (double)(y1 - y0);
        EXPECT_NEAR(near, share * area, 0.08 * area) << "the light fills its disc, not its square";
    }
    EXPECT_NE(lit[0], lit[1]);
    EXPECT_NE(lit[1], lit[2]);
    EXPECT_NE(lit[0], lit[2]);
}

// The player popup over the room, as the host's and as a client's, opened by accept on another
// player's row: drawn over the room, its title and one row a choice that applies (the host's kick
// among them), each row's text on the popup's panel, and the rows past the choices blank.
TEST_F(GameRoomGlTest, ThePlayerPopupListsItsChoicesOverTheRoom)
{
    const struct
    {
        const char *Package;
        bool Host;
        uint32_t FirstText;
        int Choices; // view track, view car, message, (kick,) report
        const char *Shot;
    } cases[] = {{OL_GAME_ROOM_HOST_PACKAGE, true, OL_ROOM_HOST_TEXT_FIRST, 5, "online-popup-host"},
                 {OL_GAME_ROOM_CLIENT_PACKAGE, false, OL_ROOM_CLIENT_TEXT_FIRST, 4, "online-popup-client"}};
    UseLanguage("ENGLISH", 0);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        ASSERT_TRUE(FEngPushPackage("PC_OL_GameRoom.fng", nullptr, 1, nullptr));
        shellgl::Frames(5);
        auto *room = dynamic_cast<UIOLGameRoom *>(FEngFindMenuScreen("PC_OL_GameRoom.fng"));
        ASSERT_NE(room, nullptr);
        room->JoinFlag = c.Host ? 0 : 1;
        // The button row and two players' rows, made as the room makes them; Kestrel's chosen.
        room->Players.DeleteAllEntries();
        PlayerScrollerDatum *chosen = nullptr;
        for (const char *name : {"", "Ashgrove", "Kestrel"})
        {
            void *memory = bMallocTagged((int)sizeof(PlayerScrollerDatum), "PlayerScrollerDatum", __LINE__, 0);
            ASSERT_NE(memory, nullptr);
            auto *item = new (memory) PlayerScrollerDatum();
            std::snprintf(item->Name, sizeof(item->Name), "%s", name);
            std::snprintf(item->Text, sizeof(item->Text), "%s", name);
            if (name[0] == 0)
                item->Value = OL_ROOM_LABEL_READY;
            room->Players.AddEntry(item);
            chosen = item;
        }
        room->Players.SelectIndex(2);
        ASSERT_EQ(room->Selected(), chosen);
        room->Players.Refresh(true);
        room->NotificationMessage(FE_MESSAGE_PAD_ACCEPT, nullptr, 0, nullptr);
        shellgl::Frames(20);
        ASSERT_GT(FEngGetStackIndex(c.Package), FEngGetStackIndex("PC_OL_GameRoom.fng")) << "over the room";
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        int px0, py0, px1, py1;
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(c.Package, "POPUP_PANEL"), &px0, &py0, &px1, &py1));
        // The popup's panel over its edge (both its own colours, the panel by its alpha) fills most of
        // the panel: nothing of the room shows there.
        FEColor panel, edge;
        FEngGetObjectColor(&panel, FEngFindObjectByName(c.Package, "POPUP_PANEL"));
        FEngGetObjectColor(&edge, FEngFindObjectByName(c.Package, "POPUP_EDGE"));
        const uint32_t p = panel.ToARGB(), e = edge.ToARGB(), alpha = p >> 24;
        uint32_t mixed = 0;
        for (int shift : {16, 8, 0})
            mixed |= (((p >> shift & 0xFF) * alpha + (e >> shift & 0xFF) * (255 - alpha) + 127) / 255) << shift;
        EXPECT_GT(shellgl::ColourIn(image, mixed, px0, py0, px1, py1), (px1 - px0) * (py1 - py0) / 2)
            << "the popup's panel is drawn over the room";
        int tx0, ty0, tx1, ty1;
        ASSERT_TRUE(onlinegl::ScreenRect(FEngFindObjectByName(c.Package, "Title"), &tx0, &ty0, &tx1, &ty1));
        EXPECT_GT(BrightIn(image, tx0, ty0 - 2, tx1 + 1, ty1 + 2), 10) << "the title";
        for (int n = 1; n <= OL_ROOM_POPUP_ROWS; n++)
        {
            SCOPED_TRACE(n);
            const FEObject *text = FEngFindObject(c.Package, c.FirstText + (uint32_t)(n - 1));
            int x0, y0, x1, y1;
            ASSERT_TRUE(onlinegl::ScreenRect(text, &x0, &y0, &x1, &y1));
            EXPECT_TRUE(x0 >= px0 && x1 <= px1 && y0 >= py0 && y1 <= py1) << "the row lies on the panel";
            const int inked = BrightIn(image, x0, y0 - 2, x1 + 1, y1 + 2);
            if (n <= c.Choices)
                EXPECT_GT(inked, 10) << "a choice";
            else
                EXPECT_EQ(inked, 0) << "no choice";
        }
        onlinegl::ExpectMatchesPageReference(image, c.Shot);
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}
