// The credits roll, the jukebox and the controller options drawn on the software rasteriser with the demo's packages,
// fonts, labels and credits files, in English and German: lines roll up the middle of the
// screen under the title (the hidden template itself never shows), and the jukebox shows a
// backing for each of its three slots and none for the fourth row; the controller options show
// seven lines of the keyboard's bindings and nothing of the eighth. Each frame is written as a
// PNG (into VX_SHOT_DIR, else the temporary folder) for a look.
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "base/files/tests/TestDataFolder.h"
#include "fe/shell/ControllerOptionsScreen.h"
#include "fe/shell/CreditsScreen.h"
#include "fe/shell/JukeboxScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "input/JoystickPort.h"
#include "input/tests/InputTestRig.h"
#include "audio/music/MusicPathController.h"
#include "runstate/FrameClock.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoShellScreens.h"
#include "tools/ImageFile.h"
#include "tools/LanguageWriter.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
struct Ink
{
    int Pixels = 0;
    int Top = 1 << 20, Bottom = -1;
};

// Bright pixels (text) in a rectangle of the frame.
Ink BrightIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            const int r = (int)(p >> 16 & 0xFF), g = (int)(p >> 8 & 0xFF), b = (int)(p & 0xFF);
            if (r + g + b < 3 * 160)
                continue;
            ink.Pixels++;
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
}

} // namespace

using shellgl::MeanIn;

class ShellScreensGlTest : public shellgl::ShellGlFixture
{
protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        ASSERT_TRUE(Folder.Create("shellgl"));
        std::vector<DemoFile> files;
        AppendDemoCreditsFiles(files);
        for (const DemoFile &f : files)
            ASSERT_TRUE(Folder.Write(f.Name.c_str(), f.Data.data(), f.Data.size()));
        ChunkWriter w;
        AddButtonsAndFonts(w);
        if (HasFatalFailure()) return;
        for (const char *package : {CREDITS_PACKAGE, JUKEBOX_PACKAGE, JUKEBOX_RETURN_PACKAGE, PC_CONTROLLER_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{CREDITS_PACKAGE, CreateCreditsScreen},
                                    {JUKEBOX_PACKAGE, CreateZJTraxScreen, 0x401},
                                    {PC_CONTROLLER_PACKAGE, CreateUIPCControllerOptionsScreen}};
        ASSERT_TRUE(FERegisterScreenRows(rows, 3));
        SetDefaultJukeboxPlaylist(&TheFEDatabase.Profiles[0]);
    }
    void TearDown() override
    {
        FEScreenClearRegistrations();
        ResetShellScreenLinks();
        SetCurrentLanguage(-1);
        Language.reset();
        ShellGlFixture::TearDown();
    }
    static void Frames(int n) { shellgl::Frames(n); }
    static void Shot(const ImageData &image, const char *name) { shellgl::Shot(image, name); }
    TestDataFolder Folder;
};

TEST_F(ShellScreensGlTest, TheCreditsRollUpTheMiddleUnderTheTitle)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "shell-credits-en"}, {"GERMAN", 2, "shell-credits-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        ASSERT_TRUE(FEngPushPackage(CREDITS_PACKAGE, nullptr, 1, nullptr));
        Frames(1);
        const ImageData first = Draw();
        // Nothing rolls yet: the template is hidden, so only the title shows.
        EXPECT_EQ(BrightIn(first, 0, 60, 640, 480).Pixels, 0);
        Frames(700);
        const ImageData image = Draw();
        Shot(image, c.Shot);
        const Ink title = BrightIn(image, 0, 0, 640, 40);
        EXPECT_GT(title.Pixels, 50) << "the title";
        const Ink roll = BrightIn(image, 60, 60, 580, 470);
        EXPECT_GT(roll.Pixels, 500) << "the lines";
        EXPECT_LT(roll.Top, 200) << "lines have reached the upper half";
        EXPECT_GT(roll.Bottom, 300) << "and new ones come in below";
        EXPECT_EQ(BrightIn(image, 0, 0, 60, 480).Pixels + BrightIn(image, 580, 0, 640, 480).Pixels, 0)
            << "the lines are centred and fit the screen";
        FEngPopPackage(CREDITS_PACKAGE);
        Frames(1);
    }
}

TEST_F(ShellScreensGlTest, TheJukeboxShowsItsThreeSlots)
{
    const struct
    {
        const char *Language;
        int Id;
        const char *Shot;
    } cases[] = {{"ENGLISH", 0, "shell-jukebox-en"}, {"GERMAN", 2, "shell-jukebox-de"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        UseLanguage(c.Language, c.Id);
        SetDefaultJukeboxPlaylist(&TheFEDatabase.Profiles[0]);
        ASSERT_TRUE(FEngPushPackage(JUKEBOX_PACKAGE, nullptr, 1, nullptr));
        Frames(30);
        // Second slot, grabbed and moved down, its play mode one step on.
        FEngSendMessageToPackage(FE_PAD_DOWN, JUKEBOX_PACKAGE);
        FEngSendMessageToPackage(JUKEBOX_MESSAGE_GRAB, JUKEBOX_PACKAGE);
        FEngSendMessageToPackage(FE_PAD_DOWN, JUKEBOX_PACKAGE);
        FEngSendMessageToPackage(FE_PAD_RIGHT, JUKEBOX_PACKAGE);
        Frames(30);
        const ImageData image = Draw();
        Shot(image, c.Shot);
        // Rows of 70 units every 80 from 105 (screen pixels): three backings, the fourth row bare.
        for (int row = 0; row < 4; row++)
        {
            const int top = 105 + 80 * row;
            const uint32_t mean = MeanIn(image, 40, top + 5, 80, top + 65);
            // The backing's blue is 0x4E (brighter under the highlight), the backdrop's 0x28.
            const int blue = (int)(mean & 0xFF);
            if (row < 3)
            {
                EXPECT_GT(blue, 0x40) << "row " << row << " has its backing";
                EXPECT_GT(BrightIn(image, 50, top, 560, top + 70).Pixels, 100) << "row " << row << " has its texts";
            }
            else
            {
                EXPECT_LT(blue, 0x30) << "no fourth slot";
                EXPECT_EQ(BrightIn(image, 50, top, 560, top + 70).Pixels, 0);
            }
        }
        FEngPopPackage(JUKEBOX_PACKAGE);
        Frames(1);
    }
}

TEST_F(ShellScreensGlTest, TheControllerOptionsShowSevenLinesOfBindings)
{
    InputScriptReset();
    InputSetEvdevEnabled(false);
    InputScriptAddDevice(MakeKeyboardInfo());
    InitJoysticks();
    ScanDevices();
    UseLanguage("ENGLISH", 0);
    ASSERT_TRUE(FEngPushPackage(PC_CONTROLLER_PACKAGE, nullptr, 1, nullptr));
    Frames(30);
    const ImageData image = Draw();
    Shot(image, "shell-controller-en");
    // Lines of 26 pixels from 147: seven with a label and a primary binding, nothing below.
    for (int line = 0; line < PCCO_VISIBLE_LINES; line++)
    {
        const int top = 147 + 26 * line;
        EXPECT_GT(BrightIn(image, 40, top, 260, top + 26).Pixels, 20) << "label of line " << line + 1;
        EXPECT_GT(BrightIn(image, 305, top, 445, top + 26).Pixels, 10) << "binding of line " << line + 1;
    }
    EXPECT_EQ(BrightIn(image, 40, 147 + 26 * 7 + 2, 600, 147 + 26 * 7 + 20).Pixels, 0) << "no eighth line";
    EXPECT_GT(BrightIn(image, 200, 70, 440, 92).Pixels, 20) << "the device title";
    FEngPopPackage(PC_CONTROLLER_PACKAGE);
    Frames(1);
    ShutdownJoysticks();
    InputScriptReset();
}
