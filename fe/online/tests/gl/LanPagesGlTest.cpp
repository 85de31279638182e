// The LAN pages drawn on the software rasteriser with the demo's packages, fonts and texts: the
// game list with three games heard (their names and player counts on the first three rows, the
// rest empty) and the name page's header and entry, in each language. Each frame is written as a
// PNG (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/LanScreens.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEDatabase.h"
#include "feng/screens/FEScreenLinks.h"
#include "net/lobby/LobbyNetOpen.h"
#include "tools/LanguageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using shellgl::BrightIn;

namespace
{
int ThreeGames(GmUtil *, const char *, char *destination, int capacity)
{
    std::snprintf(destination, (size_t)capacity, "%s",
                  "HOSTA\t9900|1\tTCP:127.0.0.2:9900\nNIGHTRIDERS\t9900|4\tTCP:127.0.0.3:9900\n"
                  "DOCKS\t9900|2\tTCP:127.0.0.4:9900\n");
    return 3;
}

uint32_t Known(GmUtil *, const char *, const char *)
{
    return 0x7F000002u;
}
} // namespace

class LanPagesGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        setenv("VX_NET_LOOPBACK_ONLY", "1", 1);
        SetUpPages({OL_LAN_SELECT_PACKAGE, OL_LAN_NAME_PACKAGE}, true);
        gLanListLinks = {ThreeGames, Known};
        TheFEDatabase.GameMode = OL_GAME_MODE_LAN;
        TheFEDatabase.User.MenuState = 0;
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        NetCloseIfOpen();
        ResetLanListLinks();
        TheFEDatabase.User.MenuState = 0;
        unsetenv("VX_NET_LOOPBACK_ONLY");
        OnlineGlFixture::TearDown();
    }
};

TEST_F(LanPagesGlTest, TheListShowsTheGamesHeardWithTheirRacersAndTheNamePageItsEntry)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *List;
        const char *Name;
    } cases[] = {{"ENGLISH", 0, "lan-list-en", "lan-name-en"}, {"GERMAN", 2, "lan-list-de", "lan-name-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.List);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage(OL_LAN_SELECT_PACKAGE, nullptr, 1, nullptr));
        shellgl::Frames(30);
        auto *list = dynamic_cast<LANServerSelect *>(FEngFindMenuScreen(OL_LAN_SELECT_PACKAGE));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Servers.size(), 3u);
        const ImageData image = Draw();
        shellgl::Shot(image, c.List);
        EXPECT_GT(BrightIn(image, 200, 45, 440, 75), 20) << "the title";
        // Rows 20 pixels apart from 114 (the panel's centre 240 less 126): names on the left,
        // racers on the right, for the three games only.
        for (int n = 0; n < 5; n++)
        {
            const int y = 114 + 20 * n;
            EXPECT_EQ(BrightIn(image, 130, y - 7, 300, y + 7) > 20, n < 3) << "name, row " << n + 1;
            EXPECT_EQ(BrightIn(image, 455, y - 7, 485, y + 7) > 4, n < 3) << "racers, row " << n + 1;
        }
        ASSERT_TRUE(FEngSwitchPackage(OL_LAN_SELECT_PACKAGE, OL_LAN_NAME_PACKAGE, nullptr));
        shellgl::Frames(30);
        const ImageData name = Draw();
        shellgl::Shot(name, c.Name);
        EXPECT_GT(BrightIn(name, 200, 200, 440, 225), 20) << "the header";
        EXPECT_GT(BrightIn(name, 205, 230, 300, 255), 20) << "the typed name";
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(1);
    }
}
