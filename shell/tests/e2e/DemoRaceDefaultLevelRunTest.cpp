// The demo race at the render level a first run chooses on the reference machine (level 2: car
// shadows and headlights, the crowd, light glows, no fog, rain or reflections), drawn by the GL
// device under the software rasteriser on the virtual clock, as scripts/run-game.sh runs it, with
// the options that run saves pinned in its settings file (shell/tests/data).
//
// The race: screenshots of the countdown, the grid, mid-lap, the split at the start of lap 2, the
// finish and the race-over message match their references (VX_WRITE_REFERENCES writes them anew);
// in the chase shots the player's brake lights glow where the run's logged lamp markers stand, seen
// through the logged camera with the test's own projection, and the same check finds no glow in a
// run with the glows off; the run plays back in step on the recording device.
//
// The mirror: the player on pole holds still and takes the bumper camera, so the rear-view mirror
// is on; the cars behind are found in it where the mirror's camera projects their logged boxes (the
// pixels that differ from a run with no other car on the grid), the mirror shown left and right
// reversed, and not where an unreversed mirror would show them; above its camera's horizon it shows
// the sky, not black; its shot matches its reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RenderSettingsFile.h"
#include "shell/tests/e2e/ShotLog.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/ImageFile.h"

namespace
{
namespace fs = std::filesystem;

// The demo race's shots (as the demo race's references take them): the countdown's "2", the grid
// after the start, mid-lap, the split at the start of lap 2, the line and the race-over message.
const int kRaceShots[] = {150, 420, 2600, 6080, 11370, 11395};
const char *const kRaceShotNames[] = {"defaultlevel-countdown", "defaultlevel-grid",   "defaultlevel-midlap",
                                      "defaultlevel-lap2split", "defaultlevel-finish", "defaultlevel-raceover"};
const int kRaceShotCount = 6;
// The chase camera shows the player's car from behind in these (the first four).
const int kGlowShotCount = 4;
// The glows-off run stops after the split at the start of lap 2.
const int kGlowsOffShotCount = 4;
const char *const kGlowsOffExitFrames = "VX_EXIT_AFTER_FRAMES=6100";
// A whole race drawn by the software rasteriser takes about a minute on a quiet machine and several on a busy one.
const int kBoundMs = 900000;

// The mirror's shots: the race starts about frame 290 and the mirror is on about frame 330.
const int kMirrorShots[] = {360, 390};
const int kMirrorShotCount = 2;

std::vector<std::string> GlRun(std::vector<std::string> env)
{
    for (const char *e : {"VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1",
                          "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"})
        env.push_back(e);
    return env;
}

std::string ShotFrames(const int *frames, int count)
{
    std::string s = "VX_SCREENSHOT_FRAMES=";
    for (int i = 0; i < count; i++) s += (i > 0 ? "," : "") + std::to_string(frames[i]);
    return s;
}

// The screenshot files of a run, numbered from 000 in the order of the shots.
std::string ShotFile(int i)
{
    char name[16];
    std::snprintf(name, sizeof(name), "qrvh2%03d.tga", i);
    return name;
}

struct Rgb
{
    int R, G, B;
};

Rgb PixelAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    return {p[0], p[1], p[2]};
}

// ---------------------------------------------------------------------------
// Glows

// A brake light's glow within 3 pixels of where the light projects, against the same frame drawn
// without glows (the race runs the same; only what is drawn differs): the flare adds its light over
// the car and the road (about 170 of red and half that of green and blue at its middle, less where
// the red is full), so a pixel there is brighter by 90 or more summed over its channels and stays
// red (its red 140 or more and 40 above its green), which a painted body or the road alone is not.
bool GlowsAt(const ImageData &image, const ImageData &without, float x, float y)
{
    for (int py = (int)y - 3; py <= (int)y + 3; py++)
        for (int px = (int)x - 3; px <= (int)x + 3; px++)
        {
            if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
            const Rgb c = PixelAt(image, px, py), o = PixelAt(without, px, py);
            const int added = (c.R - o.R) + (c.G - o.G) + (c.B - o.B);
            if (added >= 90 && c.R >= 140 && c.R - c.G >= 40) return true;
        }
    return false;
}

// True when another car the view draws covers the point (depth along the view) with its projected
// box and stands nearer the camera than it.
bool HiddenByAnotherCar(const ShotLog &s, int car, float x, float y, float depth)
{
    std::vector<ShotCar> drawn = s.Racers;
    drawn.insert(drawn.end(), s.Traffic.begin(), s.Traffic.end());
    for (const ShotCar &c : drawn)
    {
        if (c.Index == car) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, nearest = 1e9f;
        bool inFront = true;
        for (int corner = 0; corner < 8 && inFront; corner++)
        {
            float w[3], cx = 0, cy = 0, d = 0;
            c.Corner(corner, w);
            inFront = ProjectToShot(s.Camera, w, &cx, &cy, &d);
            if (!inFront) break;
            x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
            nearest = std::min(nearest, d);
        }
        if (inFront && nearest < depth - 0.5f && x >= x0 - 3 && x <= x1 + 3 && y >= y0 - 3 && y <= y1 + 3) return true;
    }
    return false;
}

// The player's brake lamps that the shot shows unhidden (on the screen, clear of the HUD and of
// nearer cars), and at how many of them a glow is drawn: where the lamp's marker in the car's model
// projects, not where the glow's own record puts it.
struct GlowCount
{
    int Seen = 0, Glowing = 0;
};

GlowCount CountPlayerBrakeGlows(const ImageData &image, const ImageData &without, const ShotLog &s)
{
    GlowCount n;
    for (const ShotGlow &g : s.Lamps)
    {
        float x, y, depth;
        if (g.Car != s.PlayerCar || g.Brake == 0 || !ProjectToShot(s.Camera, g.At, &x, &y, &depth)) continue;
        if (x < 4 || y < 4 || x >= image.Width - 4 || y >= image.Height - 4 || UnderHud(image, (int)x, (int)y)) continue;
        if (HiddenByAnotherCar(s, g.Car, x, y, depth)) continue;
        n.Seen++;
        n.Glowing += GlowsAt(image, without, x, y) ? 1 : 0;
    }
    return n;
}

class DemoRaceDefaultLevelRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("defaultlevel"); }

    // The shots of the last run, read and then removed (the next run numbers its own from 000).
    void TakeShots(int count, std::vector<ImageData> *shots, const std::string &out)
    {
        shots->assign(count, ImageData());
        std::string error;
        for (int i = 0; i < count; i++)
        {
            const std::string path = Data(ShotFile(i).c_str());
            ASSERT_TRUE(fs::exists(path)) << path << "\n" << out;
            ASSERT_TRUE(ReadImageFile(path.c_str(), &(*shots)[i], &error)) << error;
            fs::remove(path);
        }
    }
};

TEST_F(DemoRaceDefaultLevelRunTest, TheRaceMatchesItsReferencesAndThePlayersBrakeLightsGlow)
{
    ASSERT_TRUE(WriteDefaultLevelRenderSettings(Runner.Base, "g_LightGlowEnable", true));
    const std::string script = "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript");
    int code = -1;
    const std::string drawn =
        Run(GlRun({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6",
                   "VX_EXIT_AFTER_FRAMES=16000", ShotFrames(kRaceShots, kRaceShotCount), script}),
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;
    ASSERT_NE(drawn.find("HUD 1: RaceOverMessage "), std::string::npos) << drawn;
    std::vector<ImageData> shots;
    TakeShots(kRaceShotCount, &shots, drawn);
    if (HasFatalFailure()) return;
    for (int i = 0; i < kRaceShotCount; i++) ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, shots[i], kRaceShotNames[i]);

    std::map<int, ShotLog> logs = ReadShotLogs(drawn);

    // The run recorded on GL plays back in step on the recording device.
    const std::string result = drawn.substr(drawn.find("HUD 1: RaceOverMessage "),
                                            drawn.find('\n', drawn.find("HUD 1: RaceOverMessage ")) -
                                                drawn.find("HUD 1: RaceOverMessage "));
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string played = Run({"VX_JOYLOG=1", "VX_EXIT_AFTER_FRAMES=16000", "VX_VIRTUAL_CLOCK=100",
                                    "VX_RENDER_DEVICE=record"},
                                   "record", &code, kBoundMs);
    EXPECT_EQ(code, 0) << played;
    EXPECT_NE(played.find(result), std::string::npos) << result << "\n" << played;
    EXPECT_NE(played.find("joylog: playback in step"), std::string::npos) << played;
    EXPECT_NE(played.find("to the end of the log"), std::string::npos) << played;
    fs::remove(Data("ReplayJoylog.jlg"));

    // The same race with the glows off: against it, the player's brake lights glow in each chase
    // shot; and the check, asked the other way round, finds no glow the glows-off shots add.
    ASSERT_TRUE(WriteDefaultLevelRenderSettings(Runner.Base, "g_LightGlowEnable", false));
    const std::string dark = Run(GlRun({"VX_JOYLOG=0", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6",
                                        kGlowsOffExitFrames, ShotFrames(kRaceShots, kGlowsOffShotCount), script}),
                                 "glowsoff", &code, kBoundMs);
    ASSERT_EQ(code, 0) << dark;
    std::vector<ImageData> darkShots;
    TakeShots(kGlowsOffShotCount, &darkShots, dark);
    if (HasFatalFailure()) return;
    const std::map<int, ShotLog> darkLogs = ReadShotLogs(dark);
    for (int i = 0; i < kGlowShotCount; i++)
    {
        const ShotLog &s = logs[kRaceShots[i]];
        ASSERT_TRUE(s.HasCamera) << kRaceShots[i];
        const GlowCount n = CountPlayerBrakeGlows(shots[i], darkShots[i], s);
        // Two, or three when braking (the centre light too, which the body's rear window may hide:
        // its glow is drawn behind the glass).
        EXPECT_GE(n.Seen, 2) << kRaceShots[i];
        EXPECT_GE(n.Glowing, 2) << kRaceShots[i];
        EXPECT_LE(n.Glowing, n.Seen) << kRaceShots[i];
        const auto darkLog = darkLogs.find(kRaceShots[i]);
        ASSERT_NE(darkLog, darkLogs.end()) << kRaceShots[i];
        const GlowCount none = CountPlayerBrakeGlows(darkShots[i], shots[i], darkLog->second);
        EXPECT_GE(none.Seen, 2) << kRaceShots[i];
        EXPECT_EQ(none.Glowing, 0) << "no glow where the lights are, with the glows off: " << kRaceShots[i];
    }
}

// ---------------------------------------------------------------------------
// Shadows

// The chase shots the shadows are looked at in (the countdown, the grid and mid-lap); the runs stop
// after the last of them.
const int kShadowShotCount = 3;
const char *const kShadowExitFrames = "VX_EXIT_AFTER_FRAMES=2700";

// The share of the light a shot takes away about a screen point against the same frame drawn
// without the projected shadows (the ground grids still drawn): 1 - the three channels together
// over those of the other frame, over the 3 x 3 pixels about it. A black shadow drawn with alpha a
// takes away a whatever the grid under it left.
float DarkeningAt(const ImageData &image, const ImageData &without, float x, float y)
{
    float drawn = 0.0f, other = 0.0f;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
        {
            const Rgb c = PixelAt(image, (int)x + dx, (int)y + dy), o = PixelAt(without, (int)x + dx, (int)y + dy);
            drawn += (float)(c.R + c.G + c.B);
            other += (float)(o.R + o.G + o.B);
        }
    return other > 0.0f ? 1.0f - drawn / other : 0.0f;
}

// Whether a world point (x, y) lies within a car's shadow grown by its rim: its outline (convex, in
// order round it) scaled about the centre by the rim's scale.
bool WithinShadowAndRim(const ShotShadow &w, float x, float y)
{
    const size_t n = w.Outline.size();
    if (n < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < n; i++)
    {
        const auto &a = w.Outline[i], &b = w.Outline[(i + 1) % n];
        const float ax = w.Centre[0] + (a[0] - w.Centre[0]) * w.Rim, ay = w.Centre[1] + (a[1] - w.Centre[1]) * w.Rim;
        const float bx = w.Centre[0] + (b[0] - w.Centre[0]) * w.Rim, by = w.Centre[1] + (b[1] - w.Centre[1]) * w.Rim;
        const float cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        const int s = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// Walks across a car's shadow rim: out from the middle of each edge of its thrown outline to the
// rim's edge (that middle scaled about the centre by the rim's scale), the share of the light
// taken away at a fifth, half and four fifths of the way. Only where the shot shows all three: on the
// screen, clear of the HUD, of nearer cars and of the other cars' shadows, and at least 6 pixels
// from the first to the last.
std::vector<std::array<float, 3>> RimWalks(const ImageData &image, const ImageData &without, const ShotLog &s,
                                           const ShotShadow &w)
{
    std::vector<std::array<float, 3>> walks;
    const size_t n = w.Outline.size();
    for (size_t e = 0; n >= 3 && e < n; e++)
    {
        const auto &a = w.Outline[e], &b = w.Outline[(e + 1) % n];
        const float mx = (a[0] + b[0]) * 0.5f, my = (a[1] + b[1]) * 0.5f, mz = (a[2] + b[2]) * 0.5f;
        const float t[3] = {0.2f, 0.5f, 0.8f};
        float sx[3], sy[3];
        bool shown = true;
        for (int k = 0; k < 3 && shown; k++)
        {
            const float f = 1.0f + (w.Rim - 1.0f) * t[k];
            const float p[3] = {w.Centre[0] + (mx - w.Centre[0]) * f, w.Centre[1] + (my - w.Centre[1]) * f, mz};
            float depth = 0.0f;
            shown = ProjectToShot(s.Camera, p, &sx[k], &sy[k], &depth) && sx[k] >= 4 && sy[k] >= 4 &&
                    sx[k] < image.Width - 4 && sy[k] < image.Height - 4 && !UnderHud(image, (int)sx[k], (int)sy[k]) &&
                    !HiddenByAnotherCar(s, -1, sx[k], sy[k], depth);
            for (const ShotShadow &other : s.Shadows)
                shown = shown && (other.Car == w.Car || !WithinShadowAndRim(other, p[0], p[1]));
        }
        if (!shown || std::hypot(sx[2] - sx[0], sy[2] - sy[0]) < 6.0f) continue;
        walks.push_back({DarkeningAt(image, without, sx[0], sy[0]), DarkeningAt(image, without, sx[1], sy[1]),
                         DarkeningAt(image, without, sx[2], sy[2])});
    }
    return walks;
}

// A soft rim: clearly some light taken away a fifth of the way out, less at half and hardly any at
// four fifths. A shadow that ends at its outline, or one as dark across the rim as within, is refused.
::testing::AssertionResult RimFadesOut(const std::array<float, 3> &d)
{
    if (d[1] >= 0.02f && d[0] > d[1] + 0.02f && d[1] > d[2] + 0.01f && d[2] >= -0.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "light taken away across the rim " << d[0] << ", " << d[1] << ", " << d[2];
}

// In the chase shots the player's car casts its projected shadow, and across the shadow's rim it
// takes away less and less of the light out to nothing, against the same race drawn with the
// ground grids alone (so what the grid under the car darkens is no rim).
TEST_F(DemoRaceDefaultLevelRunTest, ThePlayersShadowFadesOutAcrossItsRimInTheChaseShots)
{
    // The race to the last of the shots with the car shadow option at a value: its output and shots.
    auto race = [&](int shadowOption, const char *name, std::vector<ImageData> *shots) {
        EXPECT_TRUE(WriteDefaultLevelRenderSetting(Runner.Base, "g_CarShadowEnable", shadowOption));
        int code = -1;
        const std::string out = Run(GlRun({"VX_JOYLOG=0", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5",
                                           "VX_BOOT_GRID_SLOT=6", kShadowExitFrames,
                                           ShotFrames(kRaceShots, kShadowShotCount),
                                           "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript")}),
                                    name, &code, kBoundMs);
        EXPECT_EQ(code, 0) << out;
        TakeShots(kShadowShotCount, shots, out);
        return out;
    };
    std::vector<ImageData> shots, plainShots;
    const std::string shaded = race(2, "shadows", &shots);
    if (HasFailure()) return;
    const std::string plain = race(1, "gridonly", &plainShots);
    if (HasFailure()) return;

    std::map<int, ShotLog> logs = ReadShotLogs(shaded), plainLogs = ReadShotLogs(plain);
    for (int i = 0; i < kShadowShotCount; i++)
    {
        const int frame = kRaceShots[i];
        const ShotLog &s = logs[frame];
        ASSERT_TRUE(s.HasCamera && s.PlayerCar >= 0) << frame;
        EXPECT_TRUE(plainLogs[frame].Shadows.empty()) << "no projected shadow drawn with the grids alone: " << frame;
        const ShotShadow *own = nullptr;
        for (const ShotShadow &w : s.Shadows)
            if (w.Car == s.PlayerCar) own = &w;
        ASSERT_NE(own, nullptr) << "the player's car casts its shadow at " << frame;
        ASSERT_GE(own->Outline.size(), 3u) << frame;
        EXPECT_GT(own->Rim, 1.0f) << frame;
        const std::vector<std::array<float, 3>> walks = RimWalks(shots[i], plainShots[i], s, *own);
        EXPECT_GE(walks.size(), 1u) << "a stretch of the rim the chase camera shows at " << frame;
        for (const auto &d : walks) EXPECT_TRUE(RimFadesOut(d)) << frame;
    }
}

// ---------------------------------------------------------------------------
// The mirror

// The mirror's inside on the screen: its rectangle at the top of the screen less its frame and a
// pixel for the filtering at the frame's edge.
struct Rect
{
    float X0, Y0, X1, Y1;
    bool Within(const Rect &r) const { return X0 >= r.X0 && Y0 >= r.Y0 && X1 <= r.X1 && Y1 <= r.Y1; }
    bool Overlaps(const Rect &r) const { return X0 < r.X1 && r.X0 < X1 && Y0 < r.Y1 && r.Y0 < Y1; }
};

Rect MirrorInside(const ImageData &image)
{
    const float k = image.Width / 640.0f, inset = kDemoMirrorFrame + 1.0f;
    return {(200.0f + inset) * k, (15.0f + inset) * k, (440.0f - inset) * k, (95.0f - inset) * k};
}

// The screen rectangle of a car's box in the mirror, reversed or not; false when a corner lies
// outside the mirror camera's clip range (0.75 to 192).
bool ProjectCarToMirror(const ShotLog &s, const ShotCar &c, int width, bool reversed, Rect *r)
{
    *r = {1e9f, 1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 8; corner++)
    {
        float w[3], x, y, depth;
        c.Corner(corner, w);
        if (!ProjectToMirror(s.Mirror, w, width, reversed, &x, &y, &depth) || depth < 0.75f || depth > 192.0f)
            return false;
        r->X0 = std::min(r->X0, x), r->X1 = std::max(r->X1, x), r->Y0 = std::min(r->Y0, y), r->Y1 = std::max(r->Y1, y);
    }
    return true;
}

// The share of a rectangle's pixels at which two shots differ (a channel by more than 24).
float DifferingShare(const ImageData &a, const ImageData &b, const Rect &r)
{
    int n = 0, differing = 0;
    for (int y = (int)std::floor(r.Y0); y < (int)std::ceil(r.Y1); y++)
        for (int x = (int)std::floor(r.X0); x < (int)std::ceil(r.X1); x++)
        {
            const Rgb p = PixelAt(a, x, y), q = PixelAt(b, x, y);
            n++;
            if (std::abs(p.R - q.R) > 24 || std::abs(p.G - q.G) > 24 || std::abs(p.B - q.B) > 24) differing++;
        }
    return n > 0 ? (float)differing / (float)n : 0.0f;
}

// The mirror's rows between its camera's horizon and its inside's edge on the sky's side: false
// when the horizon lies outside the mirror (nothing of the sky to see).
bool MirrorSkyRows(const ShotLog &s, const ImageData &image, const Rect &inside, int *from, int *to)
{
    float eye[3];
    ShotCameraEye(s.Mirror, eye);
    // The horizontal direction the mirror looks along: the one whose far point lies deepest.
    float best = -1e9f, h[3] = {};
    for (int a = 0; a < 360; a++)
    {
        const float c = std::cos(a * 0.0174533f), n = std::sin(a * 0.0174533f);
        const float far[3] = {eye[0] + 1000.0f * c, eye[1] + 1000.0f * n, eye[2]};
        float x, y, depth;
        if (ProjectToMirror(s.Mirror, far, (int)image.Width, true, &x, &y, &depth) && depth > best)
            best = depth, h[0] = c, h[1] = n;
    }
    const float far[3] = {eye[0] + 1000.0f * h[0], eye[1] + 1000.0f * h[1], eye[2]};
    const float high[3] = {far[0], far[1], far[2] + 200.0f};
    float x, horizon, skyward, depth;
    if (!ProjectToMirror(s.Mirror, far, (int)image.Width, true, &x, &horizon, &depth) ||
        !ProjectToMirror(s.Mirror, high, (int)image.Width, true, &x, &skyward, &depth))
        return false;
    if (horizon <= inside.Y0 + 4.0f || horizon >= inside.Y1 - 4.0f) return false;
    // A few rows clear of the horizon, where distant scenery may stand.
    if (skyward < horizon)
        *from = (int)std::ceil(inside.Y0), *to = (int)horizon - 3;
    else
        *from = (int)horizon + 3, *to = (int)std::floor(inside.Y1);
    return *to > *from;
}

// The share of a rectangle's pixels (rows from..to) that are black (every channel under 12).
float BlackShare(const ImageData &image, const Rect &r, int from, int to)
{
    int n = 0, black = 0;
    for (int y = from; y < to; y++)
        for (int x = (int)std::ceil(r.X0); x < (int)std::floor(r.X1); x++)
        {
            const Rgb p = PixelAt(image, x, y);
            n++;
            black += p.R < 12 && p.G < 12 && p.B < 12 ? 1 : 0;
        }
    return n > 0 ? (float)black / (float)n : 1.0f;
}

TEST_F(DemoRaceDefaultLevelRunTest, TheMirrorShowsTheCarsBehindWhereItsCameraProjectsThem)
{
    ASSERT_TRUE(WriteDefaultLevelRenderSettings(Runner.Base, "g_LightGlowEnable", true));
    // The pad takes the next camera during the countdown (the bumper's: an in-car view, so the
    // mirror is drawn once the race is on) and leaves the car standing on the grid.
    {
        std::ofstream script(Data("Mirror.inputscript"));
        script << "device gamepad 046D C216\n150 0 button 3 1\n152 0 button 3 0\n";
    }
    const std::string frames = ShotFrames(kMirrorShots, kMirrorShotCount);
    const std::string script = "VX_INPUT_SCRIPT=" + Data("Mirror.inputscript");
    int code = -1;
    const std::string full = Run(GlRun({"VX_JOYLOG=0", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=1",
                                        "VX_EXIT_AFTER_FRAMES=420", frames, script}),
                                 "mirror", &code, kBoundMs);
    ASSERT_EQ(code, 0) << full;
    std::vector<ImageData> shots;
    TakeShots(kMirrorShotCount, &shots, full);
    if (HasFatalFailure()) return;
    ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, shots[kMirrorShotCount - 1], "defaultlevel-mirror");
    // The same with the player alone on the grid: the mirror shows the course without the cars.
    const std::string alone = Run(GlRun({"VX_JOYLOG=0", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=0",
                                         "VX_BOOT_GRID_SLOT=1", "VX_EXIT_AFTER_FRAMES=420", frames, script}),
                                  "alone", &code, kBoundMs);
    ASSERT_EQ(code, 0) << alone;
    std::vector<ImageData> empty;
    TakeShots(kMirrorShotCount, &empty, alone);
    if (HasFatalFailure()) return;

    std::map<int, ShotLog> logs = ReadShotLogs(full), aloneLogs = ReadShotLogs(alone);
    int found = 0, refused = 0, skyShots = 0;
    for (int i = 0; i < kMirrorShotCount; i++)
    {
        const int frame = kMirrorShots[i];
        const ShotLog &s = logs[frame];
        ASSERT_TRUE(s.HasMirror) << "the mirror is drawn at " << frame << "\n" << full;
        ASSERT_TRUE(aloneLogs[frame].HasMirror) << frame;
        ASSERT_TRUE(s.HasCamera && s.PlayerCar >= 0) << frame;
        // Both runs see through the same mirror camera, so the pixels that differ are the cars'.
        for (int k = 0; k < 16; k++)
            ASSERT_NEAR(s.Mirror.Matrix[k], aloneLogs[frame].Mirror.Matrix[k], 1e-4f) << frame << " " << k;
        // The mirror's camera stands on the player's car, half a metre up, and looks the other way
        // from the bumper camera.
        float eye[3], bumper[3];
        ShotCameraEye(s.Mirror, eye);
        ShotCameraEye(s.Camera, bumper);
        EXPECT_NEAR(std::hypot(eye[0] - s.Player[0], eye[1] - s.Player[1]), 0.0f, 0.5f) << frame;
        EXPECT_NEAR(eye[2] - s.Player[2], 0.5f, 0.1f) << frame;
        const float *m = s.Mirror.Matrix, *c = s.Camera.Matrix;
        EXPECT_LT(m[2] * c[2] + m[6] * c[6] + m[10] * c[10], -0.95f) << "the mirror looks back: " << frame;

        const Rect inside = MirrorInside(shots[i]);
        int foundInShot = 0;
        std::vector<Rect> places;
        for (const ShotCar &car : s.InMirror)
        {
            Rect r;
            if (ProjectCarToMirror(s, car, (int)shots[i].Width, true, &r) && r.Within(inside)) places.push_back(r);
        }
        for (const ShotCar &car : s.InMirror)
        {
            // A car far down the road, under 3 pixels either way, is not told apart.
            Rect r, wrong;
            if (!ProjectCarToMirror(s, car, (int)shots[i].Width, true, &r) || !r.Within(inside)) continue;
            if (r.X1 - r.X0 < 3.0f || r.Y1 - r.Y0 < 3.0f) continue;
            const float share = DifferingShare(shots[i], empty[i], r);
            EXPECT_GE(share, 0.5f) << "car " << car.Index << " in the mirror at " << frame;
            found += share >= 0.5f ? 1 : 0;
            foundInShot += share >= 0.5f ? 1 : 0;
            // Where an unreversed mirror would show the car, when no car is shown there.
            if (!ProjectCarToMirror(s, car, (int)shots[i].Width, false, &wrong) || !wrong.Within(inside)) continue;
            bool free = true;
            for (const Rect &p : places) free = free && !p.Overlaps(wrong);
            if (!free) continue;
            EXPECT_LT(DifferingShare(shots[i], empty[i], wrong), 0.1f) << "car " << car.Index << " unreversed at " << frame;
            refused++;
        }
        EXPECT_GE(foundInShot, 1) << "a car behind on the grid at " << frame;
        // Above the horizon the mirror shows the sky, not the black it was cleared to.
        int from = 0, to = 0;
        if (MirrorSkyRows(s, shots[i], inside, &from, &to))
        {
            skyShots++;
            EXPECT_LT(BlackShare(shots[i], inside, from, to), 0.5f) << "the sky in the mirror at " << frame << ", rows "
                                                                    << from << ".." << to;
        }
    }
    EXPECT_GE(skyShots, 1) << "the mirror's horizon in a shot";
    EXPECT_GE(found, kMirrorShotCount);
    EXPECT_GE(refused, 1) << "a car beside the player's line, unreversed";
}
}  // namespace
