// The demo race as the GL device draws it, on the built program and the demo
// data under the software rasteriser, driven by the demo input script to the
// finish, with render options pinned in its settings file (no detection):
// screenshots on the grid, mid-lap and at the finish match their references
// (shell/tests/data, compared as the renderer's references are; VX_WRITE_REFERENCES
// writes them anew); the grid shot shows the course from the chase camera (the road ahead, the verge
// either side) and the human's car on it in front of the camera, measured on
// its own; and the drawing leaves the world alone (the run recorded on GL
// plays back in step on the recording device, every frame's world hash
// matching).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/tests/gl/ReferenceImage.h"
#include "shell/InstanceCheck.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "tools/ImageFile.h"

namespace
{
// Frames are of 1/100 s: the race starts on frame 290 and the scripted car, starting last of the six, crosses
// the finish line 1:45.50 later, about 10,840 frames in. The shots are taken on the grid during the countdown, on the
// first lap and at the line, its gate beside the car.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=16000";
const char *const kShotFrames = "VX_SCREENSHOT_FRAMES=420,2400,10825";
// A whole race drawn by the software rasteriser takes about a minute on a quiet machine and several on a busy one.
const int kBoundMs = 900000;
const char *const kShotNames[3] = {"demorace-grid", "demorace-midlap", "demorace-finish"};
const char *const kShotFiles[3] = {"qrvh2000.tga", "qrvh2001.tga", "qrvh2002.tga"};

struct Rgb
{
    int R, G, B;
};

Rgb PixelAt(const ImageData &image, uint32_t x, uint32_t y)
{
    const uint8_t *p = &image.Rgba[(y * image.Width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The asphalt texture is a dark grey with a little more blue than red and green.
bool IsAsphalt(const Rgb &c)
{
    return c.R > 8 && c.R < 160 && c.G > 8 && std::abs(c.R - c.G) <= 12 && c.B >= c.R && c.B - c.R <= 30;
}

// The car's dummy skin is black.
bool IsBlack(const Rgb &c) { return c.R + c.G + c.B < 40; }

// The verge is green above red and blue.
bool IsVerge(const Rgb &c) { return c.G > c.R + 20 && c.G > c.B + 20; }

class DemoRaceRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demorender"); }
};

TEST_F(DemoRaceRenderRunTest, TheShotsMatchTheirReferencesTheGridShowsTheCourseAndTheCarAndTheWorldIsLeftAlone)
{
    namespace fs = std::filesystem;
    // The render options are pinned, not detected: the settings file the program reads from its home.
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini");
    int code = -1;
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, kShotFrames,
             "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1",
             "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    if (StoppedAtInstanceCheck(code, drawn)) GTEST_SKIP() << "another vexorun ran meanwhile";
    ASSERT_EQ(code, 0) << drawn;
    const size_t finished = drawn.find("HUD 1: RaceOverMessage ");
    ASSERT_NE(finished, std::string::npos) << drawn;
    const std::string result = drawn.substr(finished, drawn.find('\n', finished) - finished);

    ImageData shots[3];
    std::string error;
    for (int i = 0; i < 3; i++)
    {
        ASSERT_TRUE(fs::exists(Data(kShotFiles[i]))) << kShotFiles[i] << "\n" << drawn;
        ASSERT_TRUE(ReadImageFile(Data(kShotFiles[i]).c_str(), &shots[i], &error)) << error;
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, shots[i], kShotNames[i]);
    }

    const ImageData &image = shots[0];
    ASSERT_GE(image.Width, 320u);
    ASSERT_GE(image.Height, 240u);
    const uint32_t w = image.Width, h = image.Height;

    // Counts over the lower half: the course fills it, asphalt under the camera, the verge on either side.
    int lit = 0, asphalt = 0, vergeLeft = 0, vergeRight = 0;
    for (uint32_t y = h / 2; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
        {
            const Rgb c = PixelAt(image, x, y);
            if (c.R + c.G + c.B > 24) lit++;
            if (IsAsphalt(c)) asphalt++;
            if (IsVerge(c)) (x < w / 2 ? vergeLeft : vergeRight)++;
        }
    const int half = (int)(w * (h - h / 2));
    EXPECT_GT(lit, half * 3 / 4) << "the lower half is drawn";
    EXPECT_GT(asphalt, half / 4) << "the road ahead of the chase camera";
    EXPECT_GT(vergeLeft, half / 100) << "the verge left of the road";
    EXPECT_GT(vergeRight, half / 100) << "the verge right of the road";
    // The car faces along the road from the middle of the grid: the bottom rows at the centre are road, and
    // going up the centre column the first pixels that are not road are the car's black dummy skin, in the
    // lower half, with road left and right of it.
    const uint32_t cx = w / 2;
    for (uint32_t x = cx - 8; x <= cx + 8; x += 8) EXPECT_TRUE(IsAsphalt(PixelAt(image, x, h - 2))) << x;
    uint32_t carRow = h - 2;
    while (carRow > h / 4 && IsAsphalt(PixelAt(image, cx, carRow))) carRow--;
    EXPECT_GT(carRow, h / 2) << "the car stands in the lower half";
    for (uint32_t x = cx - 16; x <= cx + 16; x += 8) EXPECT_TRUE(IsBlack(PixelAt(image, x, carRow - 4))) << x;
    EXPECT_TRUE(IsAsphalt(PixelAt(image, cx - w / 5, carRow - 4)));
    EXPECT_TRUE(IsAsphalt(PixelAt(image, cx + w / 5, carRow - 4)));

    // The run recorded on GL plays back on the recording device with every world hash matching.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string recorded =
        Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, "record", &code, kBoundMs);
    if (StoppedAtInstanceCheck(code, recorded)) GTEST_SKIP() << "another vexorun ran meanwhile";
    EXPECT_EQ(code, 0) << recorded;
    EXPECT_NE(recorded.find(result), std::string::npos) << result << "\n" << recorded;
    EXPECT_NE(recorded.find("joylog: playback in step"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("to the end of the log"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("departed"), std::string::npos) << recorded;
}
}  // namespace
