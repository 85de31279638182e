// The login page and the account form drawn on the software rasteriser with the demo's packages,
// fonts and texts: the header, a name on every row and the values of the form (REQUIRED while
// empty). Each frame is written as a PNG (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "fe/online/tests/gl/OnlineGlFixture.h"

#include "fe/online/CreateUserScreens.h"
#include "fe/online/ISPConnectScreen.h"
#include "fe/online/WebOfferScreens.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineMainMenu.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FEScreenLinks.h"
#include "tools/DemoOnlineMainMenu.h"
#include "tools/LanguageWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using shellgl::BrightIn;

class OnlinePagesGlTest : public onlinegl::OnlineGlFixture
{
  protected:
    void SetUp() override
    {
        SetUpPages({OL_LOGIN_PACKAGE, OL_CREATE_USER_PACKAGE, OL_ISP_CONNECT_PACKAGE, OL_TERMS_PACKAGE,
                    OL_WEB_OFFER_PACKAGE, OL_MAIN_PACKAGE},
                   true);
        TheFEDatabase.GameMode = GAME_MODE_ONLINE;
        TheFEDatabase.User.MenuState = 0;
        std::memset(TheFEDatabase.User.Names, 0, sizeof(TheFEDatabase.User.Names));
    }
    void TearDown() override
    {
        FEngPopPackageWithJoy(nullptr);
        OnlineLoginScreenManager::Destroy();
        OnlineGlFixture::TearDown();
    }
    // The rows that show a name (the name column, rows 24 pixels apart from 86).
    static int NamedRows(const ImageData &image)
    {
        int rows = 0;
        for (int n = 0; n < 9; n++)
            rows += BrightIn(image, 20, 76 + 24 * n, 320, 96 + 24 * n) > 20 ? 1 : 0;
        return rows;
    }
};

TEST_F(OnlinePagesGlTest, TheLoginPageNamesItsTwoAccountChoicesAndTheLanGame)
{
    UseLanguage("ENGLISH", 0);
    OnlineLoginScreenManager::Create(nullptr);
    ASSERT_TRUE(FEngPushPackage(OL_LOGIN_PACKAGE, nullptr, 1, nullptr));
    shellgl::Frames(30);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-login-en");
    EXPECT_EQ(NamedRows(image), 3);
    EXPECT_GT(BrightIn(image, 200, 10, 440, 40), 20) << "the page's header";
}

TEST_F(OnlinePagesGlTest, TheAccountFormNamesItsRowsAndShowsWhatIsRequired)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-create-user-en"}, {"GERMAN", 2, "online-create-user-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        OnlineLoginScreenManager::Create(nullptr);
        ASSERT_TRUE(FEngPushPackage(OL_CREATE_USER_PACKAGE, nullptr, 1, nullptr));
        shellgl::Frames(30);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        // The window's named rows: name, two passwords, e-mail, birthday, gender (then spacers).
        EXPECT_EQ(NamedRows(image), 6);
        for (int n = 0; n < 5; n++)
            EXPECT_GT(BrightIn(image, 400, 76 + 24 * n, 600, 96 + 24 * n), 20) << "an empty field shows REQUIRED";
        FEngPopPackage(OL_CREATE_USER_PACKAGE);
        shellgl::Frames(1);
        OnlineLoginScreenManager::Destroy();
    }
}

// The internet-connection page waiting at the later first step: its header names the kind of
// connection, in each language.
TEST_F(OnlinePagesGlTest, TheConnectionPageShowsItsHeader)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-isp-connect-en"}, {"GERMAN", 2, "online-isp-connect-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        TheFEDatabase.User.MenuState = 1;
        OnlineLoginScreenManager::Create(nullptr);
        ASSERT_TRUE(FEngPushPackage(OL_ISP_CONNECT_PACKAGE, nullptr, 1, nullptr));
        shellgl::Frames(30);
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        EXPECT_GT(BrightIn(image, 200, 10, 440, 40), 20) << "the page's header";
        EXPECT_TRUE(FEngIsPackageActive(OL_ISP_CONNECT_PACKAGE)) << "it waits";
        FEngPopPackage(OL_ISP_CONNECT_PACKAGE);
        shellgl::Frames(1);
        OnlineLoginScreenManager::Destroy();
    }
}

// The terms page with an alert step of the script: the page's header and the step's dialog with
// its text and the script's button labels.
TEST_F(OnlinePagesGlTest, TheTermsPageShowsTheScriptsDialog)
{
    UseLanguage("ENGLISH", 0);
    std::snprintf(gWebOfferScriptText, sizeof(gWebOfferScriptText), "%s",
                  "%{ CMD=alrt\nMESG=Do you accept the terms of service?\nBTN1=ACCEPT\nBTN1-GOTO=$exit=0\n"
                  "BTN2=0x541389E5\nBTN2-GOTO=$exit=1\n%}");
    OnlineLoginScreenManager::Create(nullptr);
    ASSERT_TRUE(FEngPushPackage(OL_TERMS_PACKAGE, nullptr, 1, nullptr));
    shellgl::Frames(40);
    ASSERT_NE(gFECurrentDialog.Handle, 0);
    EXPECT_EQ(gFECurrentDialog.ButtonCount, 2);
    const ImageData image = Draw();
    shellgl::Shot(image, "online-terms-en");
    EXPECT_GT(BrightIn(image, 200, 10, 440, 40), 20) << "the page's header";
    EXPECT_GT(BrightIn(image, 120, 180, 520, 300), 20) << "the dialog";
    gWebOfferScriptText[0] = 0;
}

// The online main menu standing online: its header, the lobby icon on the strip's centre with the
// car icon beside it, and the lobby's title under the strip, in each language.
TEST_F(OnlinePagesGlTest, TheOnlineMainMenuShowsItsHeaderAndIcons)
{
    std::vector<TextureDesc> icons;
    AppendDemoOnlineMainMenuTextures(icons);
    ASSERT_EQ(icons.size(), 4u);
    for (const TextureDesc &icon : icons)
    {
        TextureInfo *t = MakePatternTexture(icon.Name, icon.Width, icon.Height, icon.Texels.data(), 0, 0, 0);
        ASSERT_TRUE(eRegisterRuntimeTexture(icon.Hash, t));
        Registered.push_back(icon.Hash);
    }
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "online-main-en"}, {"GERMAN", 2, "online-main-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        TheFEDatabase.User.MenuState = OL_STATE_ONLINE;
        ASSERT_TRUE(FEngPushPackage(OL_MAIN_PACKAGE, nullptr, 1, nullptr));
        shellgl::Frames(60);
        EXPECT_EQ(gFECurrentDialog.Handle, 0) << "online, no wait shows";
        const ImageData image = Draw();
        shellgl::Shot(image, c.Shot);
        EXPECT_GT(BrightIn(image, 200, 10, 440, 60), 20) << "the header";
        EXPECT_GT(BrightIn(image, 280, 160, 360, 240), 200) << "the lobby icon on the centre";
        EXPECT_GT(BrightIn(image, 370, 170, 440, 230), 50) << "the car icon beside it";
        EXPECT_GT(BrightIn(image, 220, 295, 420, 325), 20) << "the current icon's title";
        // The fourth icon, the rankings, brought to the centre.
        auto *menu = dynamic_cast<UIOnlineMainMenu *>(FEngFindMenuScreen(OL_MAIN_PACKAGE));
        ASSERT_NE(menu, nullptr);
        for (int step = 0; step < 3; step++)
        {
            menu->NotificationMessage(FE_MESSAGE_PAD_RIGHT, nullptr, 1, FEngFindPackage(OL_MAIN_PACKAGE));
            shellgl::Frames(30);
        }
        ASSERT_EQ(menu->Scroller.GetCurrent(), menu->Scroller.ItemAt(4));
        shellgl::Frames(30);
        const ImageData rankings = Draw();
        shellgl::Shot(rankings, (std::string(c.Shot) + "-rankings").c_str());
        // The tile's edge inside its rim: the rankings' purple, where the lobby's is green.
        const uint32_t tile = shellgl::MeanIn(rankings, 288, 172, 298, 182);
        EXPECT_GT((tile >> 16 & 0xFF), (tile >> 8 & 0xFF) + 40) << std::hex << tile;
        EXPECT_GT(BrightIn(rankings, 220, 295, 420, 325), 20) << "the rankings icon's title";
        FEngPopPackage(OL_MAIN_PACKAGE);
        shellgl::Frames(1);
    }
}
