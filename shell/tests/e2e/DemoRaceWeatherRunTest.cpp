// The demo race's sky, fog and rain as the GL device draws them, checked against what is worked
// out here from the demo data's records: the sky dome's texels (well beyond the fog's end) fogged
// as the "Normal Fog" record sets the fog, a frame before the rainy stretch equal to that of a run
// with the rain off (no particle systems) and one in it not, and the rain leaving the world alone
// (the run recorded on GL plays back in step on the recording device).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/tests/e2e/NormalFogRecord.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RenderSettingsFile.h"
#include "tools/DemoWeatherData.h"
#include "tools/ImageFile.h"
#include "tools/TexturePackWriter.h"

namespace
{
namespace fs = std::filesystem;

// Frames of 1/100 s from the boot: on the grid, on the bottom straight's eastern end before the
// first curve, and in the rain on the top straight.
const int kGridFrame = 420, kDryFrame = 1200, kRainFrame = 2400;
const int kShots = 3;
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=2450";
const int kBoundMs = 900000;

struct Rgb
{
    int R, G, B;
};

Rgb PixelAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    return {p[0], p[1], p[2]};
}

bool Near(const Rgb &a, const Rgb &b, int tolerance)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

std::string Describe(const Rgb &c)
{
    return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ")";
}

// A texel (0xAARRGGBB) seen through the fog at full strength.
Rgb Fogged(uint32_t texel, const ExpectedFog &fog)
{
    const float t[3] = {(float)((texel >> 16) & 0xFF), (float)((texel >> 8) & 0xFF), (float)(texel & 0xFF)};
    float c[3];
    for (int i = 0; i < 3; i++) c[i] = t[i] * (1.0f - fog.Strength) + fog.Colour[i] * fog.Strength;
    return {(int)std::lround(c[0]), (int)std::lround(c[1]), (int)std::lround(c[2])};
}

uint32_t TexelOf(const std::vector<TextureDesc> &textures, const char *name, int x, int y)
{
    for (const TextureDesc &t : textures)
        if (std::strcmp(t.Name, name) == 0) return t.Texels[(size_t)y * t.Width + x];
    ADD_FAILURE() << "no texture " << name;
    return 0;
}

class DemoRaceWeatherRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demoweather"); }

    // A GL run of the demo race with shots on the three frames; false when another copy stopped it.
    void RunGl(bool particles, std::string *out, ImageData shots[kShots])
    {
        EXPECT_TRUE(WriteDemoRaceRenderSettings(Runner.Base, "g_ParticleSystemEnable", particles));
        int code = -1;
        const std::string frames = "VX_SCREENSHOT_FRAMES=" + std::to_string(kGridFrame) + "," +
                                   std::to_string(kDryFrame) + "," + std::to_string(kRainFrame);
        *out = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames,
                    frames, "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"),
                    "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe",
                    "SDL_VIDEODRIVER=offscreen"},
                   particles ? "rain" : "norain", &code, kBoundMs);
        EXPECT_EQ(code, 0) << *out;
        for (int i = 0; i < kShots; i++)
        {
            const std::string name = Data(("qrvh200" + std::to_string(i) + ".tga").c_str());
            std::string error;
            EXPECT_TRUE(ReadImageFile(name.c_str(), &shots[i], &error)) << name << ": " << error;
            fs::remove(name);
        }
    }
};

TEST_F(DemoRaceWeatherRunTest, SkyFogAndRainAreDrawnAsTheirRecordsSay)
{
    std::string rainy;
    ImageData shots[kShots];
    RunGl(true, &rainy, shots);
    ASSERT_FALSE(HasFailure());
    const ExpectedFog fog = NormalFog();
    ASSERT_GT(fog.Strength, 0.0f);

    // The sky (the animated sky is off): looking up, the dome's cap shows "SKY_NIGHT_A_CAP" and below
    // it the dome's side "SKY_NIGHT_A", both beyond the fog's end.
    std::vector<TextureDesc> weather;
    AppendDemoWeatherTextures(&weather);
    const Rgb cap = Fogged(TexelOf(weather, "SKY_NIGHT_A_CAP", 0, 0), fog);
    const Rgb side = Fogged(TexelOf(weather, "SKY_NIGHT_A", 0, 0), fog);
    {
        const ImageData &grid = shots[0];
        const int w = (int)grid.Width;
        for (int x = 0; x < w; x += 7)
            ASSERT_TRUE(Near(PixelAt(grid, x, 0), cap, 1)) << x << ": " << Describe(PixelAt(grid, x, 0)) << " for "
                                                           << Describe(cap);
        // Down the right-hand column: the cap, then at least 20 rows of the side.
        const int x = w - 40;
        int y = 0;
        while (y < (int)grid.Height / 2 && Near(PixelAt(grid, x, y), cap, 1)) y++;
        int sideRows = 0;
        while (y < (int)grid.Height / 2 && Near(PixelAt(grid, x, y), side, 1)) y++, sideRows++;
        EXPECT_GE(sideRows, 20) << "row " << y << ": " << Describe(PixelAt(grid, x, y)) << " for " << Describe(side);
    }

    // The rainy run's recording, played back below.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("RainyJoylog.jlg"));

    // The rain falls only in the rainy stretch: on the dry straight before it the frame equals that
    // of a run without particles (the rain off), in the stretch it does not. (The grid shot is not
    // compared: a world effect's smoke there goes with the particles too.)
    std::string dry;
    ImageData plain[kShots];
    RunGl(false, &dry, plain);
    EXPECT_TRUE(shots[1].Rgba == plain[1].Rgba) << "the dry straight differs without the rain";
    EXPECT_FALSE(shots[2].Rgba == plain[2].Rgba) << "the rainy stretch shows no rain";

    // The rainy run recorded on GL plays back in step on the recording device, every world hash
    // matching.
    ExpectPlaybackInStep("RainyJoylog.jlg", kExitFrames, kBoundMs);
}
} // namespace
