// The demo race's sky, fog and rain as the GL device draws them, checked against what is worked
// out here from the demo data's records: the sky dome's gradient (well beyond the fog's end) at each
// pixel's elevation, fogged as the "Normal Fog" record sets the fog, a frame before the rainy stretch equal to that of a run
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
#include "shell/tests/e2e/ShotCamera.h"
#include "tools/DemoHudData.h"
#include "tools/DemoSceneMeshes.h"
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

const TextureDesc *Named(const std::vector<TextureDesc> &textures, const char *name)
{
    for (const TextureDesc &t : textures)
        if (std::strcmp(t.Name, name) == 0) return &t;
    ADD_FAILURE() << "no texture " << name;
    return nullptr;
}

// A sky texture filtered down its rows at a texture coordinate v (its texels are alike across).
uint32_t SampleRows(const TextureDesc &t, float v)
{
    const float row = std::fmin(std::fmax(v * (float)t.Height - 0.5f, 0.0f), (float)(t.Height - 1));
    const int r0 = (int)row, r1 = std::min(r0 + 1, t.Height - 1);
    const float f = row - (float)r0;
    uint32_t c = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float a = (float)((t.Texels[(size_t)r0 * t.Width] >> shift) & 0xFF);
        const float b = (float)((t.Texels[(size_t)r1 * t.Width] >> shift) & 0xFF);
        c |= (uint32_t)std::lround(a + (b - a) * f) << shift;
    }
    return c;
}

// The elevation in degrees of the view ray through a pixel's centre: the shot's projection undone.
float RayElevation(const ShotCamera &s, float x, float y)
{
    const float aspect = (float)s.Height / (float)s.Width * 1.1f / 0.8695652f;
    const float xScale = 1.0f / ShotTan16((int)((float)s.Fov * 1.1f * 0.5f));
    const float yScale = 1.0f / ShotTan16((int)((float)s.Fov * aspect * 0.5f));
    const float view[3] = {(2.0f * x / (float)s.Width - 1.0f) / xScale, (2.0f * y / (float)s.Height - 1.0f) / yScale, 1.0f};
    float d[3];
    for (int i = 0; i < 3; i++) d[i] = view[0] * s.Matrix[i * 4] + view[1] * s.Matrix[i * 4 + 1] + view[2] * s.Matrix[i * 4 + 2];
    return std::asin(d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) * 57.29578f;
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

    // The sky (the animated sky is off): the dome shows the night's gradient, "SKY_NIGHT_A" up to
    // the seam and "SKY_NIGHT_A_CAP" above it, each place at the colour the dome's rings give its
    // elevation, beyond the fog's end. Down the right-hand column from the top (below the HUD's
    // banner) to near the horizon, each pixel is that colour for the elevation of its view ray (worked
    // out from the shot's camera), to 3 levels, and no two rows differ by more than 2 levels: a smooth
    // gradient, with no facet's edge or seam.
    std::vector<TextureDesc> weather;
    AppendDemoWeatherTextures(&weather);
    const TextureDesc *side = Named(weather, "SKY_NIGHT_A"), *cap = Named(weather, "SKY_NIGHT_A_CAP");
    ASSERT_TRUE(side != nullptr && cap != nullptr);
    {
        ShotCamera camera;
        const std::string key = "shot " + std::to_string(kGridFrame) + ": ";
        bool found = false;
        for (size_t at = rainy.find(key); at != std::string::npos && !found; at = rainy.find(key, at + 1))
            found = ReadShotCamera(rainy.c_str() + at + key.size(), &camera);
        ASSERT_TRUE(found) << "the grid shot's camera";
        const ImageData &grid = shots[0];
        ASSERT_EQ(camera.Width, (int)grid.Width);
        // The column starts below the now-playing banner, which covers the top right corner.
        const int x = (int)grid.Width - 40;
        const float k = (float)grid.Width / 640.0f;
        const int first = (int)std::ceil((240.0f + kDemoChyronY + kDemoChyronHeight * 0.5f) * k) + 1;
        int rows = 0;
        float lowest = 90.0f, highest = -90.0f;
        Rgb previous{-1, -1, -1};
        for (int y = first; y < (int)grid.Height; y++)
        {
            const float e = RayElevation(camera, (float)x + 0.5f, (float)y + 0.5f);
            if (e < 2.0f) break; // the horizon's walls and scenery below
            const Rgb expected = Fogged(e >= DEMO_SKY_CAP_ELEVATION ? SampleRows(*cap, DemoSkyDomeV(e, true))
                                                                    : SampleRows(*side, DemoSkyDomeV(e, false)),
                                        fog);
            const Rgb drawn = PixelAt(grid, x, y);
            EXPECT_TRUE(Near(drawn, expected, 3)) << "row " << y << " at " << e << " degrees: " << Describe(drawn)
                                                  << " for " << Describe(expected);
            if (previous.R >= 0)
                EXPECT_TRUE(Near(drawn, previous, 2)) << "row " << y << ": " << Describe(drawn) << " after " << Describe(previous);
            previous = drawn;
            lowest = std::fmin(lowest, e), highest = std::fmax(highest, e);
            rows++;
        }
        EXPECT_GE(rows, 100) << "the column shows the sky";
        // The column spans a part of the gradient where the colour changes.
        const Rgb top = Fogged(SampleRows(*side, DemoSkyDomeV(highest, false)), fog);
        const Rgb bottom = Fogged(SampleRows(*side, DemoSkyDomeV(lowest, false)), fog);
        EXPECT_FALSE(Near(top, bottom, 4)) << Describe(top) << " to " << Describe(bottom);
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
