// The focus on the front end's dialogs and lists, drawn on the software rasteriser with the demo's
// packages, plain textures and fonts and driven by pad presses as the player gives them: on each
// page the focused item's box (a dialog button, an option row, a controller cell, a done button, a
// jukebox row) stands apart from the same box without the focus by at least 30 of 255 in mean
// luminance, in every frame sampled across a whole pulse of the highlight, and a press moves the
// look to the item the focus reaches. The first frame of each state is written as a PNG (into
// VX_SHOT_DIR, else the temporary folder) for a look.
#include "feng/tests/gl/FEngGlFixture.h"
#include "fe/shell/tests/gl/ShellGlHelpers.h"

#include "audio/music/MusicPathController.h"
#include "fe/race/postrace/PauseOptions.h"
#include "fe/shell/ControllerOptionsScreen.h"
#include "fe/shell/JukeboxScreen.h"
#include "fe/shell/OptionSubPages.h"
#include "fe/shell/OptionsScreen.h"
#include "fe/shell/QRModeOptionsScreen.h"
#include "fe/shell/QRTrackSelectScreenManager.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/OptionsMenuItems.h"
#include "feng/widgets/UIWidgetMenu.h"
#include "input/JoystickEvent.h"
#include "input/JoystickPort.h"
#include "input/tests/InputTestRig.h"
#include "race/coordinator/RaceCoordinator.h"
#include "render/engine/RenderOptions.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

struct Box
{
    int X0, Y0, X1, Y1;
};

// A box on the screen from a box of the front end's (its origin at the screen's centre), shrunk
// by an inset on every side.
Box ScreenBox(float left, float top, float width, float height, int inset)
{
    const int x = (int)std::lround(320.0f + left), y = (int)std::lround(240.0f + top);
    return {x + inset, y + inset, x + (int)width - inset, y + (int)height - inset};
}

Box ObjectBox(const char *package, const char *name)
{
    float left = 0, top = 0, width = 0, height = 0;
    FEngGetObjectBounds(FEngFindObjectByName(package, name), &left, &top, &width, &height);
    return ScreenBox(left, top, width, height, 3);
}

// The n-th row of a list page: its name, value and arrows, from the name column's left edge.
Box ListRowBox(const char *package, int n)
{
    const UIWidgetMenu *menu = static_cast<const UIWidgetMenu *>(FEngFindMenuScreen(package));
    const FEWidget *row = menu != nullptr ? menu->GetRow(n) : nullptr;
    if (row == nullptr)
        return {0, 0, 1, 1};
    return ScreenBox(row->X, row->Y, 600.0f - 320.0f - row->X, 20.0f, 1);
}

int LastRow(const char *package)
{
    const UIWidgetMenu *menu = static_cast<const UIWidgetMenu *>(FEngFindMenuScreen(package));
    return menu != nullptr ? menu->RowCount() : 0;
}

Box ControllerCellBox(int column, int line)
{
    const UIPCControllerOptionsScreen *s =
        static_cast<const UIPCControllerOptionsScreen *>(FEngFindMenuScreen(PC_CONTROLLER_PACKAGE));
    const FEWidget *cell = s != nullptr ? s->Row(column, line) : nullptr;
    if (cell == nullptr)
        return {0, 0, 1, 1};
    return ScreenBox(cell->X, cell->Y, cell->Width, cell->Height, 3);
}

double MeanLuminance(const ImageData &image, const Box &b)
{
    double sum = 0;
    int n = 0;
    for (int y = b.Y0; y < b.Y1; y++)
        for (int x = b.X0; x < b.X1; x++, n++)
        {
            const uint32_t p = RenderTestPixel(image, (uint32_t)x, (uint32_t)y);
            sum += 0.299 * (p >> 16 & 0xFF) + 0.587 * (p >> 8 & 0xFF) + 0.114 * (p & 0xFF);
        }
    return n > 0 ? sum / n : -1000.0;
}

const char kParent[] = OPTIONS_LIST_PACKAGE;

// The least difference between a sample of one set and a sample of the other.
double Closest(const std::vector<double> &a, const std::vector<double> &b)
{
    double least = 1e9;
    for (double x : a)
        for (double y : b)
            least = std::min(least, std::fabs(x - y));
    return least;
}

std::string Listed(const std::vector<double> &values)
{
    std::string s;
    for (double v : values)
        s += std::to_string((int)std::lround(v)) + " ";
    return s;
}

} // namespace

class FocusShownGlTest : public shellgl::ShellGlFixture
{
  protected:
    void SetUp() override
    {
        ShellGlFixture::SetUp();
        std::vector<TextureDesc> textures;
        AppendDemoFrontEndPlainTextures(textures);
        ChunkWriter w;
        AddDemoFontChunks(w, &textures);
        RegisterTextures(textures);
        for (const char *package : {OPTIONS_LIST_PACKAGE, OPTIONS_PC_CUSTOMIZE_PACKAGE, PAUSE_OPTIONS_PAGE_PACKAGE,
                                    QR_MODE_OPTIONS_PACKAGE, PC_CONTROLLER_PACKAGE, JUKEBOX_PACKAGE})
            AddDemoFrontEndPackage(w, package);
        AddDemoDialogPackages(w);
        AddDemoFrontEndPackage(w, "UI_InGameDialog.fng");
        Files.Register(w);
        FEScreenClearRegistrations();
        const FEScreenRow rows[] = {{OPTIONS_LIST_PACKAGE, CreateUIOptionsScreen, 0x405},
                                    {OPTIONS_PC_CUSTOMIZE_PACKAGE, CreateUIPCCustomizeOptionsScreen, 0x405},
                                    {PAUSE_OPTIONS_PAGE_PACKAGE, CreateUIPauseOptions},
                                    {QR_MODE_OPTIONS_PACKAGE, CreateUIQRModeOptions},
                                    {PC_CONTROLLER_PACKAGE, CreateUIPCControllerOptionsScreen},
                                    {JUKEBOX_PACKAGE, CreateZJTraxScreen, 0x401}};
        ASSERT_TRUE(FERegisterScreenRows(rows, (int)(sizeof(rows) / sizeof(rows[0]))));
        UseLanguage("ENGLISH", 0);
        TheFEDatabase.GameMode = 16;
        SetDefaultJukeboxPlaylist(&TheFEDatabase.Profiles[0]);
        // Every option the PC customise page offers is offered by the device.
        Maxima = TheRenderOptionMaxima;
        for (int n = RO_FIRST_LIMITED; n <= RO_LAST_LIMITED; n++)
            TheRenderOptionMaxima.Of(n) = 2;
        TheRaceCoordinator = &Race;
        // The keyboard, for the controller options' grid; the pad's presses as the front end reads them.
        InputScriptReset();
        InputSetEvdevEnabled(false);
        InputScriptAddDevice(MakeKeyboardInfo());
        InitJoysticks();
        ScanDevices();
        PortActive = gFEngIsPortActive;
        gFEngIsPortActive = [](int) { return true; };
    }
    void TearDown() override
    {
        gFEngIsPortActive = PortActive;
        FEResetDialogs();
        TheRaceCoordinator = nullptr;
        TheRenderOptionMaxima = Maxima;
        SetOptionsPage(OPTIONS_PAGE_AUDIO);
        FEScreenClearRegistrations();
        ResetShellScreenLinks();
        SetCurrentLanguage(-1);
        Language.reset();
        ShellGlFixture::TearDown();
        ShutdownJoysticks();
        InputScriptReset();
    }
    // A press of the pad in one frame and its release in the next, as the front end reads them.
    static void Press(int event)
    {
        FEngJoyHandler(0, event, 1, nullptr);
        shellgl::Frames(1);
        FEngJoyHandler(0, event, 0, nullptr);
        shellgl::Frames(1);
    }
    // The mean luminance of two boxes in frames 17 apart across more than one pulse (a second).
    void Sample(Box (*a)(), Box (*b)(), std::vector<double> *la, std::vector<double> *lb, const std::string &shot)
    {
        for (int i = 0; i < 7; i++)
        {
            shellgl::Frames(17);
            const ImageData image = Draw();
            if (i == 0)
                shellgl::Shot(image, shot.c_str());
            la->push_back(MeanLuminance(image, a()));
            lb->push_back(MeanLuminance(image, b()));
        }
    }
    RenderOptionMaxima Maxima{};
    RaceCoordinator Race;
    bool (*PortActive)(int) = nullptr;
};

TEST_F(FocusShownGlTest, TheFocusedItemStandsApartInEveryFrameAndMovesWithThePad)
{
    const struct
    {
        const char *Shot;
        int Page;      // the options page the parent shows (the options' list under the page tried)
        void (*Open)();
        int Event;     // the press that moves the focus from the first item to the second
        Box (*First)();
        Box (*Second)();
    } cases[] = {
        {"focus-dialog", OPTIONS_PAGE_AUDIO,
         [] {
             ShowDialogTwoButtonF(kParent, "", FE_LABEL_YES, FE_LABEL_NO, 1, 2, 2, 0, "Restart the race?");
         },
         JOY_EVENT_FENG_PAD_LEFT, [] { return ObjectBox("GenericDialog_SMALL.fng", "Button2"); },
         [] { return ObjectBox("GenericDialog_SMALL.fng", "Button1"); }},
        {"focus-dialog-in-game", OPTIONS_PAGE_AUDIO,
         [] {
             ShowDialogTwoButtonF(kParent, "UI_InGameDialog.fng", FE_LABEL_YES, FE_LABEL_NO, 1, 2, 2, 0, "Quit?");
         },
         JOY_EVENT_FENG_PAD_LEFT, [] { return ObjectBox("UI_InGameDialog.fng", "Button2"); },
         [] { return ObjectBox("UI_InGameDialog.fng", "Button1"); }},
        {"focus-dialog-three", OPTIONS_PAGE_AUDIO,
         [] {
             ShowDialogThreeButtonF(kParent, "3button", FE_LABEL_YES, FE_LABEL_NO, FE_LABEL_OK, 1, 2, 3, 2, 0,
                                    "Which?");
         },
         JOY_EVENT_FENG_PAD_LEFT, [] { return ObjectBox("GenericDialog_ThreeButton.fng", "Button3"); },
         [] { return ObjectBox("GenericDialog_ThreeButton.fng", "Button2"); }},
        {"focus-options-audio", OPTIONS_PAGE_AUDIO, [] {}, JOY_EVENT_FENG_PAD_DOWN,
         [] { return ListRowBox(OPTIONS_LIST_PACKAGE, 1); }, [] { return ListRowBox(OPTIONS_LIST_PACKAGE, 2); }},
        {"focus-options-player", OPTIONS_PAGE_PLAYER, [] {}, JOY_EVENT_FENG_PAD_DOWN,
         [] { return ListRowBox(OPTIONS_LIST_PACKAGE, 1); }, [] { return ListRowBox(OPTIONS_LIST_PACKAGE, 2); }},
        {"focus-options-customise", OPTIONS_PAGE_AUDIO,
         [] { FEngSwitchPackage(kParent, OPTIONS_PC_CUSTOMIZE_PACKAGE, nullptr); },
         JOY_EVENT_FENG_PAD_DOWN, [] { return ListRowBox(OPTIONS_PC_CUSTOMIZE_PACKAGE, 1); },
         [] { return ListRowBox(OPTIONS_PC_CUSTOMIZE_PACKAGE, 2); }},
        {"focus-pause-options", OPTIONS_PAGE_AUDIO,
         [] {
             SetOptionsPage(OPTIONS_PAGE_PLAYER);
             FEngSwitchPackage(kParent, PAUSE_OPTIONS_PAGE_PACKAGE, nullptr);
         },
         JOY_EVENT_FENG_PAD_DOWN, [] { return ListRowBox(PAUSE_OPTIONS_PAGE_PACKAGE, 1); },
         [] { return ListRowBox(PAUSE_OPTIONS_PAGE_PACKAGE, 2); }},
        // The race options open on their done button; up goes to the last row and on.
        {"focus-race-options-done", OPTIONS_PAGE_AUDIO,
         [] { FEngSwitchPackage(kParent, QR_MODE_OPTIONS_PACKAGE, nullptr); },
         JOY_EVENT_FENG_PAD_UP, [] { return ObjectBox(QR_MODE_OPTIONS_PACKAGE, "DONE_BUTTON"); },
         [] { return ListRowBox(QR_MODE_OPTIONS_PACKAGE, LastRow(QR_MODE_OPTIONS_PACKAGE)); }},
        {"focus-race-options", OPTIONS_PAGE_AUDIO,
         [] {
             FEngSwitchPackage(kParent, QR_MODE_OPTIONS_PACKAGE, nullptr);
             shellgl::Frames(3);
             Press(JOY_EVENT_FENG_PAD_UP);
         },
         JOY_EVENT_FENG_PAD_UP, [] { return ListRowBox(QR_MODE_OPTIONS_PACKAGE, LastRow(QR_MODE_OPTIONS_PACKAGE)); },
         [] { return ListRowBox(QR_MODE_OPTIONS_PACKAGE, LastRow(QR_MODE_OPTIONS_PACKAGE) - 1); }},
        {"focus-controls-column", OPTIONS_PAGE_AUDIO,
         [] { FEngSwitchPackage(kParent, PC_CONTROLLER_PACKAGE, nullptr); },
         JOY_EVENT_FENG_PAD_RIGHT, [] { return ControllerCellBox(PCCO_COLUMN_PRIMARY, 1); },
         [] { return ControllerCellBox(PCCO_COLUMN_SECONDARY, 1); }},
        {"focus-controls-done", OPTIONS_PAGE_AUDIO,
         [] {
             FEngSwitchPackage(kParent, PC_CONTROLLER_PACKAGE, nullptr);
             shellgl::Frames(3);
             for (int n = 1; n < PCCO_KEYBOARD_LINES; n++)
                 Press(JOY_EVENT_FENG_PAD_DOWN);
         },
         JOY_EVENT_FENG_PAD_DOWN, [] { return ControllerCellBox(PCCO_COLUMN_PRIMARY, PCCO_KEYBOARD_LINES); },
         [] { return ObjectBox(PC_CONTROLLER_PACKAGE, "DONE_BUTTON"); }},
        {"focus-jukebox", OPTIONS_PAGE_AUDIO,
         [] { FEngSwitchPackage(kParent, JUKEBOX_PACKAGE, nullptr); },
         JOY_EVENT_FENG_PAD_DOWN,
         [] { return ObjectBox(JUKEBOX_PACKAGE, "TRACK_BACKING_1"); },
         [] { return ObjectBox(JUKEBOX_PACKAGE, "TRACK_BACKING_2"); }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.Shot);
        SetOptionsPage(c.Page);
        ASSERT_TRUE(FEngPushPackage(kParent, nullptr, 1, nullptr));
        shellgl::Frames(3);
        c.Open();
        shellgl::Frames(30);
        std::vector<double> firstFocused, secondPlain, firstPlain, secondFocused;
        Sample(c.First, c.Second, &firstFocused, &secondPlain, std::string(c.Shot) + "-1");
        Press(c.Event);
        shellgl::Frames(30);
        Sample(c.First, c.Second, &firstPlain, &secondFocused, std::string(c.Shot) + "-2");
        EXPECT_GE(Closest(firstFocused, firstPlain), 30.0)
            << "the first item: focused " << Listed(firstFocused) << ", plain " << Listed(firstPlain);
        EXPECT_GE(Closest(secondFocused, secondPlain), 30.0)
            << "the second item: focused " << Listed(secondFocused) << ", plain " << Listed(secondPlain);
        FEResetDialogs();
        FEngPopPackageWithJoy(nullptr);
        shellgl::Frames(2);
    }
}
