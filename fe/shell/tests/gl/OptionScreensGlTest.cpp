// The options drawn on the software rasteriser with the demo's packages, fonts and labels: the
// options main menu's strip of group icons, the audio, player and gameplay pages with a name on
// every row the window shows, and the pause options' player page with its vibration row greyed. Each frame is
// written as a PNG (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "fe/race/postrace/PauseOptions.h"
#include "fe/shell/OptionsMainScreen.h"
#include "fe/shell/OptionsScreen.h"
#include "feng/FEDatabase.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoOptionScreenTexts.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
using shellgl::BrightIn;
using shellgl::ColourIn;
} // namespace

class OptionScreensGlTest : public FEngGlFixture
{
  protected:
    void SetUp() override
    {
        FEngGlFixture::SetUp();
        const uint32_t white[16] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        RegisterTexture("FE_BUTTON", 4, 4, white);
        RegisterTexture("FE_HIGHLIGHT", 4, 4, white);
        for (int i = 0; i < DEMO_OPTION_GROUP_ICONS; i++)
        {
            uint32_t texels[16];
            for (uint32_t &t : texels)
                t = kDemoOptionGroupIconColours[i];
            TextureInfo *t = MakePatternTexture("OPTIONS_ICON", 4, 4, texels, 0, 0, 0);
            EXPECT_TRUE(eRegisterRuntimeTexture(kDemoOptionGroupIconHashes[i], t));
            Registered.push_back(kDemoOptionGroupIconHashes[i]);
        }
        ChunkWriter w;
        for (DemoFontId id : {DEMO_FONT_BODY, DEMO_FONT_TITLE, DEMO_FONT_SMALL})
        {
            TrueTypeFont font;
            std::string error;
            ASSERT_TRUE(BuildDemoFont(id, &font, &error)) << error;
            RegisterTexture(font.Texture.Name, font.Texture.Width, font.Texture.Height, font.Texture.Texels.data(), 1);
            AddFEngFontChunk(w, font.Font);
        }
        for (const char *package : {OPTIONS_MAIN_PACKAGE, OPTIONS_LIST_PACKAGE, PAUSE_OPTIONS_PAGE_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{OPTIONS_MAIN_PACKAGE, CreateUIOptionsMain, 0x405},
                                    {OPTIONS_LIST_PACKAGE, CreateUIOptionsScreen, 0x405},
                                    {PAUSE_OPTIONS_PAGE_PACKAGE, CreateUIPauseOptions}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 3));
        TheFEDatabase.GameMode = 16;
        TheFEDatabase.User.MenuState = 0;
    }
    void TearDown() override
    {
        FEScreenClearRegistrations();
        SetCurrentLanguage(-1);
        Language.reset();
        SetOptionsPage(OPTIONS_PAGE_AUDIO);
        TheRaceCoordinator = nullptr;
        FEngGlFixture::TearDown();
    }
    void UseLanguage(const char *name, int id)
    {
        Language.reset();
        Language.reset(new LanguageTableFixture(DemoLanguage(name)));
        ASSERT_TRUE(Language->Loaded());
        SetCurrentLanguage(id);
    }
    static void Frames(int n) { shellgl::Frames(n); }
    static void Shot(const ImageData &image, const char *name) { shellgl::Shot(image, name); }
    // The rows of a list page that show a name (the name column, rows 24 pixels apart from 86),
    // and whether the row below the window is bare.
    static int NamedRows(const ImageData &image)
    {
        int rows = 0;
        for (int n = 0; n < 9; n++)
            rows += BrightIn(image, 80, 76 + 24 * n, 320, 96 + 24 * n) > 20 ? 1 : 0;
        return rows;
    }
    std::unique_ptr<LanguageTableFixture> Language;
};

TEST_F(OptionScreensGlTest, TheOptionsMainMenuShowsItsGroupsIcons)
{
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage(OPTIONS_MAIN_PACKAGE, nullptr, 1, nullptr));
    Frames(60);
    const ImageData image = Draw();
    Shot(image, "options-main-en");
    // The audio group's icon on the strip's centre, the display group's beside it.
    EXPECT_GT(ColourIn(image, kDemoOptionGroupIconColours[0] & 0xFFFFFF, 280, 160, 360, 240), 2000);
    EXPECT_GT(ColourIn(image, kDemoOptionGroupIconColours[1] & 0xFFFFFF, 420, 160, 500, 240), 500);
    EXPECT_GT(BrightIn(image, 200, 300, 440, 330), 20) << "the group's title";
}

TEST_F(OptionScreensGlTest, TheListPagesNameEachOfTheirRows)
{
    const struct
    {
        const char *Language;
        int Id;
        int Page;
        int Rows;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, OPTIONS_PAGE_AUDIO, 8, "options-audio-en"},
                 {"GERMAN", 2, OPTIONS_PAGE_PLAYER, 8, "options-player-de"},
                 {"ENGLISH", 0, OPTIONS_PAGE_GAMEPLAY, 6, "options-gameplay-en"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        SetOptionsPage(c.Page);
        ASSERT_TRUE(FEngPushPackage(OPTIONS_LIST_PACKAGE, nullptr, 1, nullptr));
        Frames(30);
        const ImageData image = Draw();
        Shot(image, c.Shot);
        EXPECT_EQ(NamedRows(image), c.Rows) << "eight rows show at a time";
        EXPECT_GT(BrightIn(image, 200, 20, 440, 60), 20) << "the page's header";
        FEngPopPackage(OPTIONS_LIST_PACKAGE);
        Frames(1);
    }
}

TEST_F(OptionScreensGlTest, ThePauseOptionsPlayerPageShowsItsRows)
{
    UseLanguage("ENGLISH", 0);
    RaceCoordinator rc;
    TheRaceCoordinator = &rc;
    SetOptionsPage(OPTIONS_PAGE_PLAYER);
    ASSERT_TRUE(FEngPushPackage(PAUSE_OPTIONS_PAGE_PACKAGE, nullptr, 1, nullptr));
    Frames(30);
    const ImageData image = Draw();
    Shot(image, "pause-options-player-en");
    // Eight rows in the window; the vibration row (the fourth) greyed, no force-feedback device
    // being open.
    EXPECT_EQ(NamedRows(image), 7);
    EXPECT_LE(BrightIn(image, 80, 76 + 24 * 3, 320, 96 + 24 * 3), 20) << "the vibration row is greyed";
    EXPECT_GT(BrightIn(image, 80, 76 + 24 * 7, 320, 96 + 24 * 7), 20) << "the eighth row shows";
    EXPECT_GT(BrightIn(image, 200, 20, 440, 60), 20) << "the pause options' header";
}
