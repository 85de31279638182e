// The front end driven by the demo input script, on the built program and the demo data, drawn on
// the GL device under the software rasteriser: the main menu's icon strip steps right four times
// to the options and accepts, the options main menu that takes the menu's place steps its strip
// right twice, left once and right again and is left with back, which brings the menu back. The run prints
// where the focus went; a screenshot after each step matches its reference (shell/tests/data,
// compared as the renderer's references are; VX_WRITE_REFERENCES writes them anew). Independently
// of the references, the full-size icon stands on the strip's centre in the focused option's colour
// with its neighbours one slot (icon width plus spacing) either side, and the help bar lights as
// many slots, from the first, as its screen's mask has buttons. The run recorded on GL plays back
// in step on the recording device (every frame's checksum, the front end's among them, matching)
// with the same messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "tools/DemoFrontEndData.h"
#include "tools/ImageFile.h"

namespace
{
// The boot screens come first: warnings, movies and the splash take about 2830 frames (3230
// outside Europe, with the rating screen).
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=4300";
// The boot screens' frames drawn under the software rasteriser on a busy machine take minutes.
const int kBoundMs = 600000;

// A shot after each step: rendered frames after the main menu came up, reference name, the screen shown, the focused option of
// the main menu (1-based) and the help bar's lit slots.
struct Shot
{
    int Frame;
    const char *Name;
    bool MainMenu;
    int Focus;
    int HelpSlots;
};
// The script counts from the menu's coming up (its signal "menu"); the steps come every 60
// frames from 60 (the accept at 300, the list opening some frames after; back at 660), the shots
// 50 frames after each, when the strip has eased to its place; the menu that back brings is shot
// 80 frames after back.
// The main menu's mask (0x5) has two buttons, the options main menu's (0x405) three.
const Shot kShots[] = {
    {50, "frontend-menu", true, 1, 2},           {110, "frontend-right", true, 2, 2},
    {170, "frontend-right-again", true, 3, 2},   {230, "frontend-right-thrice", true, 4, 2},
    {290, "frontend-right-four", true, 5, 2},     {410, "frontend-options", false, 0, 3},
    {470, "frontend-options-right", false, 0, 3}, {530, "frontend-options-right-again", false, 0, 3},
    {590, "frontend-options-left", false, 0, 3},  {650, "frontend-options-right-last", false, 0, 3},
    {740, "frontend-menu-again", true, 5, 2},
};
const int kShotCount = (int)(sizeof(kShots) / sizeof(kShots[0]));

struct Rgb
{
    int R, G, B;
};

Rgb PixelAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + (size_t)x) * 4];
    return {p[0], p[1], p[2]};
}

// The five icons' colours (option 1 to 5), as the demo menu's package gives them.
Rgb IconColour(int i)
{
    const uint32_t argb = kDemoMainMenuIconColours[i];
    return {(int)(argb >> 16 & 0xFF), (int)(argb >> 8 & 0xFF), (int)(argb & 0xFF)};
}

// The option whose icon colour a pixel shows (its channels in the same proportions), 0 for none.
int IconAt(const ImageData &image, int x, int y)
{
    const Rgb c = PixelAt(image, x, y);
    const int top = std::max(c.R, std::max(c.G, c.B));
    if (top < 64) return 0; // the backdrop and the bar, darker than any icon
    for (int i = 0; i < DEMO_MAIN_MENU_CHOICES; i++)
    {
        const Rgb k = IconColour(i);
        const double s = (double)top / std::max(k.R, std::max(k.G, k.B));
        if (std::abs(c.R - k.R * s) <= 10 && std::abs(c.G - k.G * s) <= 10 && std::abs(c.B - k.B * s) <= 10)
            return i + 1;
    }
    return 0;
}

// The first and last column of a row where the given option's colour shows, from x outwards.
void IconExtent(const ImageData &image, int option, int x, int y, int *left, int *right)
{
    *left = *right = x;
    while (*left > 0 && IconAt(image, *left - 1, y) == option) (*left)--;
    while (*right + 1 < (int)image.Width && IconAt(image, *right + 1, y) == option) (*right)++;
}

// The help bar's slots: a shown slot's caption, light letters just right of the slot's icon on the
// bar's lower row, where the package puts them; a hidden slot shows only the dark bar there.
bool HelpSlotLit(const ImageData &image, int slot)
{
    const float k = image.Width / 640.0f;
    const int left = (int)((320.0f + kDemoHelpSlotFirstX + kDemoHelpSlotStep * slot + kDemoHelpIconWidth * 0.5f +
                            kDemoHelpCaptionGap) * k);
    const int row = (int)((240.0f + kDemoHelpButtonRow) * k);
    for (int y = row - 5; y <= row + 5; y++)
        for (int x = left; x <= left + (int)(30 * k); x++)
        {
            const Rgb c = PixelAt(image, x, y);
            if (c.R + c.G + c.B > 300) return true;
        }
    return false;
}

// The menus' lines of a run's output, in order.
std::vector<std::string> MenuLines(const std::string &output)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < output.size())
    {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        if (line.rfind("MAIN MENU: ", 0) == 0 || line.rfind("OPTIONS: ", 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The title labels of the menu's choices.
const uint32_t kTitles[DEMO_MAIN_MENU_CHOICES] = {0x303BB325u, 0x24909FD7u, FEHashUpper("MM_CAREER"), 0x7B63FF85u,
                                                  0xED1F0B2Cu};

std::string Focus(int option)
{
    char line[96];
    std::snprintf(line, sizeof(line), "MAIN MENU: option %d of %d, title 0x%08X", option, DEMO_MAIN_MENU_CHOICES,
                  kTitles[option - 1]);
    return line;
}

class FrontEndMenuRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("frontendmenu"); }
};

TEST_F(FrontEndMenuRunTest, TheScriptedMenusFollowTheirStepsOnScreenAndPlayBackInStepOnTheRecordingDevice)
{
    namespace fs = std::filesystem;
    // The render options are pinned, not detected: the settings file the program reads from its home.
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini");
    std::string frames = "VX_SCREENSHOT_AFTER=";
    for (const Shot &s : kShots) frames += "menu:" + std::to_string(s.Frame) + ",";
    int code = -1;
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, frames, "VX_VIRTUAL_CLOCK=100",
             "VX_INPUT_SCRIPT=" + Data("DemoOptionsMenu.inputscript"), "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1",
             "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;
    // The boot screens came first, in order, and the splash's press led to the main menu.
    const size_t warning = drawn.find("BOOT: LS_Demo_Warning.fng"), splash = drawn.find("BOOT: HV_LS_Splash.fng");
    EXPECT_NE(warning, std::string::npos) << drawn;
    EXPECT_NE(splash, std::string::npos) << drawn;
    EXPECT_LT(warning, splash) << drawn;
    EXPECT_LT(splash, drawn.find("MAIN MENU: ")) << drawn;

    // The title header follows the focus; the accepted option acts once, after the exit, opening the
    // options main menu, whose focus follows the script until back returns to the menu.
    const std::vector<std::string> lines = MenuLines(drawn);
    const std::vector<std::string> expected = {
        Focus(1), Focus(2), Focus(3), Focus(4), Focus(5), "MAIN MENU: accepted option 5", "OPTIONS: group 1 of 6",
        "OPTIONS: group 2 of 6", "OPTIONS: group 3 of 6", "OPTIONS: group 2 of 6", "OPTIONS: group 3 of 6",
        "OPTIONS: left", Focus(5),
    };
    EXPECT_EQ(lines, expected) << drawn;

    const uint32_t file = 2000;
    for (int i = 0; i < kShotCount; i++)
    {
        const Shot &s = kShots[i];
        SCOPED_TRACE(s.Name);
        char name[32];
        std::snprintf(name, sizeof(name), "qrvh%u.tga", file + (uint32_t)i);
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(Data(name).c_str(), &image, &error)) << error << "\n" << drawn;
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, image, s.Name);
        ASSERT_EQ(image.Width, 640u);
        ASSERT_EQ(image.Height, 480u);

        // The help bar: the screen's buttons fill the first slots, the others stay dark.
        for (int slot = 0; slot < 6 && s.HelpSlots >= 0; slot++)
            EXPECT_EQ(HelpSlotLit(image, slot), slot < s.HelpSlots) << "help-bar slot " << slot + 1;
        if (!s.MainMenu) continue;
        // The strip's centre (the template "OPTION_MASTER" at (0, -40) of the 640 x 480 screen), its
        // icons 96 units wide, lowered by a tenth of their height, the others at 80% one slot of 96
        // + 40 units apart.
        const int cx = 320, cy = 240 - 40 + 10;
        EXPECT_EQ(IconAt(image, cx, cy), s.Focus) << "the focused icon on the strip's centre";
        int left = 0, right = 0;
        IconExtent(image, s.Focus, cx, cy, &left, &right);
        EXPECT_NEAR(left, cx - 48, 2);
        EXPECT_NEAR(right, cx + 47, 2);
        for (int side = -1; side <= 1; side += 2)
        {
            const int neighbour = s.Focus + side;
            const int x = cx + side * 136;
            if (neighbour < 1 || neighbour > DEMO_MAIN_MENU_CHOICES)
            {
                EXPECT_EQ(IconAt(image, x, cy), 0) << "no icon beyond the strip's end";
                continue;
            }
            EXPECT_EQ(IconAt(image, x, cy), neighbour);
            IconExtent(image, neighbour, x, cy, &left, &right);
            EXPECT_NEAR(right - left + 1, 77, 2) << "a neighbour at 80%";
            EXPECT_NEAR((left + right) / 2, x, 2);
        }
    }

    // The run recorded on GL, played back on the recording device with no script: every frame's
    // checksum matches and the menus go the same way.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string recorded = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                      "VX_RENDER_DEVICE=record"},
                                     "record", &code, kBoundMs);
    EXPECT_EQ(code, 0) << recorded;
    EXPECT_NE(recorded.find("joylog: playback in step"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("departed"), std::string::npos) << recorded;
    EXPECT_EQ(MenuLines(recorded), lines);
}
} // namespace
