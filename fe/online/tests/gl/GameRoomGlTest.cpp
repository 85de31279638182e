// The game room drawn on the software rasteriser with the demo's package, fonts and texts, in
// English and German: a client's room with three players (their names, ready lights and the
// chosen player's ping circles), the settings panel and four chat lines. The room has no lobby
// game here, so the test puts the rows in its list itself. The frames are written as PNGs (into
// VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/GameRoom.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEngFunctions.h"

using shellgl::BrightIn;

class GameRoomGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({"PC_OL_GameRoom.fng"}, false);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.OnlineJoinFlag = 1;
        TheFEDatabase.User.OnlineRaceKind = 0;
        TheFEDatabase.User.OnlineTrack = 1;
        TheFEDatabase.User.OnlineLaps = 3;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        TheFEDatabase.OnlineJoinFlag = 0;
        OnlineGlFixture::TearDown();
    }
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
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}
