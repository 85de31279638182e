// The demo race's fog on the road as the GL device draws it, seen from the debug world camera
// raised above the circuit's western end and looking east along it (VX_WORLD_CAMERA), so that
// the far straights, 260 to 420 m off, fill many pixels. The same shot is taken with the fog on
// and off; the road pixels are picked by projecting road points with the test's own camera maths
// from the camera the run logs. Beyond the fog's end a road pixel is its unfogged colour mixed with
// the "Normal Fog" record's colour (times 0.75) by the record's strength (1 - its value, at most
// 0.6), both read from the demo data here; between its start and end by the share of the way; well
// inside its start the road is not fogged at all. The check refuses the fog's colour taken whole
// and a strength of 0.3. The fixed camera leaves the world alone: the run recorded with it plays
// back in step, every world hash matching, on the recording device without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/tests/e2e/NormalFogRecord.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RenderSettingsFile.h"
#include "shell/tests/e2e/ShotCamera.h"
#include "tools/DemoTrack.h"
#include "tools/ImageFile.h"

namespace
{
namespace fs = std::filesystem;

// Frames of 1/100 s from the boot: the camera is fixed from the countdown on; the shot is taken
// just after the start, the racers a little beyond the grid and no traffic on the road yet.
const int kCameraFrame = 100, kShotFrame = 420;
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=700";
const int kBoundMs = 600000;
// The camera: 60 m above the circuit's western end (its round end reaches x = 186), looking east
// 20 degrees down.
const float kEye[3] = {160.0f, 300.0f, 60.0f};
const float kLook[3] = {435.0f, 300.0f, -40.0f};

// Depths (along the view) that leave a margin round the fog's ramp, which runs from the record's
// start (120 m) to 250 m: beyond the end, well inside the start, and inside the ramp.
const float kBeyondEnd = 265.0f, kInsideStart = 100.0f, kRampFrom = 135.0f, kRampTo = 215.0f;
// Per channel, in 1/255: the unfogged shot is itself rounded to a byte before the test mixes it, and
// the fogged shot rounds once more; together they stay under 1.
const int kTolerance = 2;

struct Rgb
{
    float C[3];
};

Rgb PixelAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    return {{(float)p[0], (float)p[1], (float)p[2]}};
}

std::string Describe(const Rgb &c)
{
    return "(" + std::to_string((int)std::lround(c.C[0])) + ", " + std::to_string((int)std::lround(c.C[1])) + ", " +
           std::to_string((int)std::lround(c.C[2])) + ")";
}

// A colour seen through the fog with the given share of its strength.
Rgb Fogged(const Rgb &clear, const ExpectedFog &fog, float share)
{
    Rgb out;
    const float amount = fog.Strength * share;
    for (int i = 0; i < 3; i++) out.C[i] = clear.C[i] * (1.0f - amount) + fog.Colour[i] * amount;
    return out;
}

bool Near(const Rgb &a, const Rgb &b, int tolerance)
{
    for (int i = 0; i < 3; i++)
        if (std::fabs(a.C[i] - b.C[i]) > (float)tolerance + 0.5f) return false;
    return true;
}

// The asphalt and its markings are greys with a little more blue; anything standing in front of
// the road (a sign, a tree, a car) is not.
bool IsRoadGrey(const Rgb &c)
{
    return std::fabs(c.C[0] - c.C[1]) <= 12.0f && c.C[2] >= c.C[0] && c.C[2] - c.C[0] <= 30.0f;
}

// What the run printed of the shot: the first player view's camera and where the cars stand.
struct ShotLog
{
    bool HasCamera = false;
    ShotCamera Camera;
    std::vector<std::array<float, 3>> Cars;
};

ShotLog ReadShotLog(const std::string &out, int frame)
{
    ShotLog log;
    std::istringstream lines(out);
    std::string line;
    const std::string prefix = "shot " + std::to_string(frame) + ": ";
    while (std::getline(lines, line))
    {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const char *rest = line.c_str() + prefix.size();
        if (ReadShotCamera(rest, &log.Camera))
        {
            log.HasCamera = true;
            continue;
        }
        int car = 0;
        std::array<float, 3> p = {};
        if (std::sscanf(rest, "car %d at %f %f %f", &car, &p[0], &p[1], &p[2]) == 4)
        {
            log.Cars.push_back(p);
            continue;
        }
        float r[9];
        if (std::sscanf(rest, "traffic %d rows %f %f %f %f %f %f %f %f %f %f %f %f", &car, &r[0], &r[1], &r[2], &r[3],
                        &r[4], &r[5], &r[6], &r[7], &r[8], &p[0], &p[1], &p[2]) == 13)
            log.Cars.push_back(p);
    }
    return log;
}

// A screen pixel the road covers, with the range of depths of the road points that fall in it.
struct RoadPixel
{
    int X = 0, Y = 0;
    float MinDepth = 1e9f, MaxDepth = 0.0f;
    bool Spoiled = false;  // near a car or under the HUD
};

// The road's pixels: points of the course every 0.25 m, up to 4 m either side of its centre line
// (the road is 12 m wide, so a pixel's footprint stays on it), projected onto the shot. A pixel
// within 8 m of a car (on the ground, or behind it as the camera looks down) or under the HUD
// does not count.
std::vector<RoadPixel> FindRoadPixels(const ShotLog &log, const ImageData &image)
{
    std::map<int, RoadPixel> pixels;
    for (float along = 0.0f; along < DEMO_TRACK_LENGTH; along += 0.25f)
        for (float side = -4.0f; side <= 4.0f; side += 0.5f)
        {
            const bVector2 at = GetDemoTrackPoint(along, side);
            const float p[3] = {at.x, at.y, 0.0f};
            float x, y, depth;
            if (!ProjectToShot(log.Camera, p, &x, &y, &depth)) continue;
            const int px = (int)std::floor(x), py = (int)std::floor(y);
            if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
            RoadPixel &r = pixels[py * (int)image.Width + px];
            r.X = px, r.Y = py;
            r.MinDepth = std::min(r.MinDepth, depth);
            r.MaxDepth = std::max(r.MaxDepth, depth);
            for (const auto &car : log.Cars)
                if (std::hypot(at.x - car[0], at.y - car[1]) < 8.0f) r.Spoiled = true;
            if (UnderHud(image, px, py)) r.Spoiled = true;
        }
    std::vector<RoadPixel> out;
    for (const auto &entry : pixels)
        if (!entry.second.Spoiled) out.push_back(entry.second);
    return out;
}

// How many of the pixels the fogged shot shows as the unfogged one seen through the given fog, with
// the share of its strength a pixel's depth gives.
template <typename Share>
int CountMatching(const std::vector<RoadPixel> &pixels, const ImageData &fogged, const ImageData &clear,
                  const ExpectedFog &fog, Share share, std::string *firstMiss)
{
    int matching = 0;
    for (const RoadPixel &r : pixels)
    {
        const Rgb expected = Fogged(PixelAt(clear, r.X, r.Y), fog, share(r));
        const Rgb seen = PixelAt(fogged, r.X, r.Y);
        if (Near(seen, expected, kTolerance))
            matching++;
        else if (firstMiss != nullptr && firstMiss->empty())
            *firstMiss = "pixel " + std::to_string(r.X) + ", " + std::to_string(r.Y) + " at " +
                         std::to_string(r.MinDepth) + " m shows " + Describe(seen) + " for " + Describe(expected);
    }
    return matching;
}

class DemoRaceFogRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demofog"); }

    // A GL run of the demo race with the fixed camera and the fog on or off, its shot read into
    // *shot; false when another copy stopped it.
    void RunGl(bool fog, std::string *out, ImageData *shot)
    {
        EXPECT_TRUE(WriteDemoRaceRenderSettings(Runner.Base, "g_FogEnable", fog));
        char camera[160];
        std::snprintf(camera, sizeof(camera), "VX_WORLD_CAMERA=%d,%g,%g,%g,%g,%g,%g", kCameraFrame, kEye[0], kEye[1],
                      kEye[2], kLook[0], kLook[1], kLook[2]);
        int code = -1;
        *out = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames,
                    "VX_SCREENSHOT_FRAMES=" + std::to_string(kShotFrame), camera, "VX_VIRTUAL_CLOCK=100",
                    "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RENDER_DEVICE=gl",
                    "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
                   fog ? "fog" : "nofog", &code, kBoundMs);
        EXPECT_EQ(code, 0) << *out;
        const std::string name = Data("qrvh2000.tga");
        std::string error;
        EXPECT_TRUE(ReadImageFile(name.c_str(), shot, &error)) << name << ": " << error;
        fs::remove(name);
    }
};

TEST_F(DemoRaceFogRunTest, TheRoadBeyondTheFogsEndHasTheColourTheNormalFogRecordGives)
{
    std::string foggy;
    ImageData fogged;
    RunGl(true, &foggy, &fogged);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("FoggyJoylog.jlg"));

    // The shot is the fixed camera's: the view logged stands at the eye asked for.
    const ShotLog log = ReadShotLog(foggy, kShotFrame);
    ASSERT_TRUE(log.HasCamera) << foggy;
    ASSERT_EQ(log.Camera.Width, (int)fogged.Width);
    ASSERT_EQ(log.Camera.Height, (int)fogged.Height);
    float eye[3];
    ShotCameraEye(log.Camera, eye);
    for (int i = 0; i < 3; i++) ASSERT_NEAR(eye[i], kEye[i], 0.05f) << "axis " << i;

    std::string clearOut;
    ImageData clear;
    RunGl(false, &clearOut, &clear);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(clear.Width, fogged.Width);
    ASSERT_EQ(clear.Height, fogged.Height);

    // The road's pixels by depth, those showing something other than the road left out.
    std::vector<RoadPixel> beyond, inside, ramp;
    int notRoad = 0;
    for (const RoadPixel &r : FindRoadPixels(log, fogged))
    {
        if (!IsRoadGrey(PixelAt(clear, r.X, r.Y)))
        {
            notRoad++;
            continue;
        }
        if (r.MinDepth >= kBeyondEnd)
            beyond.push_back(r);
        else if (r.MaxDepth <= kInsideStart)
            inside.push_back(r);
        else if (r.MinDepth >= kRampFrom && r.MaxDepth <= kRampTo && r.MaxDepth - r.MinDepth < 2.0f)
            ramp.push_back(r);
    }
    ASSERT_GE(beyond.size(), 400u) << "too little road beyond the fog's end in the shot";
    ASSERT_GE(inside.size(), 400u) << "too little road inside the fog's start in the shot";
    ASSERT_GE(ramp.size(), 200u) << "too little road on the fog's ramp in the shot";
    EXPECT_LT(notRoad * 20, (int)(beyond.size() + inside.size() + ramp.size())) << "the road is mostly hidden";

    const ExpectedFog fog = NormalFog();
    ASSERT_GT(fog.Strength, 0.0f);
    ASSERT_GT(fog.Start, kInsideStart);
    ASSERT_LT(fog.Start, kRampFrom);
    auto whole = [](const RoadPixel &) { return 1.0f; };
    auto none = [](const RoadPixel &) { return 0.0f; };
    auto byDepth = [&](const RoadPixel &r) {
        const float depth = 0.5f * (r.MinDepth + r.MaxDepth);
        return std::clamp((depth - fog.Start) / (250.0f - fog.Start), 0.0f, 1.0f);
    };

    // Beyond the end: the record's fog at its full strength, every pixel.
    std::string miss;
    EXPECT_EQ(CountMatching(beyond, fogged, clear, fog, whole, &miss), (int)beyond.size()) << miss;
    // On the ramp: its share of the way from the start to the end.
    miss.clear();
    EXPECT_EQ(CountMatching(ramp, fogged, clear, fog, byDepth, &miss), (int)ramp.size()) << miss;
    // Well inside the start: the road as it is without fog.
    miss.clear();
    EXPECT_EQ(CountMatching(inside, fogged, clear, fog, none, &miss), (int)inside.size()) << miss;

    // The check tells a wrong fog: the colour not scaled by 0.75, a strength of 0.3, the ramp
    // starting at 0, or the near road fogged fully each leave at most one pixel in ten matching.
    ExpectedFog unscaled = fog, weaker = fog;
    for (int i = 0; i < 3; i++) unscaled.Colour[i] = fog.RecordColour[i];
    weaker.Strength = 0.3f;
    EXPECT_LT(CountMatching(beyond, fogged, clear, unscaled, whole, nullptr) * 10, (int)beyond.size());
    EXPECT_LT(CountMatching(beyond, fogged, clear, weaker, whole, nullptr) * 10, (int)beyond.size());
    auto fromZero = [](const RoadPixel &r) {
        return std::clamp(0.5f * (r.MinDepth + r.MaxDepth) / 250.0f, 0.0f, 1.0f);
    };
    EXPECT_LT(CountMatching(ramp, fogged, clear, fog, fromZero, nullptr) * 10, (int)ramp.size());
    EXPECT_LT(CountMatching(inside, fogged, clear, fog, whole, nullptr) * 10, (int)inside.size());

    // The run with the fixed camera plays back in step on the recording device without it.
    ExpectPlaybackInStep("FoggyJoylog.jlg", kExitFrames, kBoundMs);
}
} // namespace
