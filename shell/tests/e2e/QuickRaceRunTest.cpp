// A quick race from the main menu, end to end, on the built program and the demo data with an
// empty data home: the demo front end's script ("DemoFrontEnd.inputscript") passes the boot
// screens and the splash, takes the quick race, the circuit's listed track, two laps and three
// opponents, the first car on automatic, races to the finish, quits the post-race menu for the main
// menu, types Q and accepts; the marketing screen ends the run by itself, before the frame bound.
// The whole run goes on the recording device, with the shots taken: the screens come in order
// (their "fe:" signals), four racers are ranked, and the run, recorded with its shots, plays back in
// step without them and without the script (every frame's world hash and front-end checksum
// matching, the typed Q taken from the log): the shots move nothing of the run. Drawn on the GL
// device under the software rasteriser up to the race's loading screen, the shots of the main menu, the track select, the car select and the loading
// screen match their references (shell/tests/data, compared as the renderer's references are;
// VX_WRITE_REFERENCES writes them anew) and each passes checks computed from the data: the main
// menu's strip shows the quick race's icon on its centre, the track select the circuit's window of
// its map texture, the car select the chosen car in its ride's paint within its box projected with
// the shot's camera (and not on the disc below it), the loading screen its caption and, for a quick race, no tip; that run, recorded,
// plays back in step on the recording device without its shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/RunEnd.h"
#include "shell/tests/e2e/ShotLog.h"
#include "shell/tests/e2e/ShotPaint.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoFrontEndScript.h"
#include "tools/DemoTrackMap.h"
#include "tools/FEngPackageWriter.h"
#include "tools/ImageFile.h"

namespace
{
// A bound the whole run ends well before (about 19,000 frames); the drawn run ends after the race's
// loading screen (the boot screens take about 2830 frames, the set-up about 1150 more).
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=30000";
const char *const kDrawnFrames = "VX_EXIT_AFTER_FRAMES=4050";
// The boot screens and the set-up drawn under the software rasteriser on a busy machine take
// minutes.
const int kBoundMs = 900000;

// The main menu with the quick race focused (the strip steps right 60 frames after the menu's
// signal and has eased to its place 50 frames later), the track select and the car select when
// they have come in, and the race's loading screen with its tip (the tips' second show: the first
// is the front end's load at the start).
const ReferenceShot kShots[] = {
    {"menu:110", "quickrace-menu"},
    {"fe:UI_QRTrackSelect.fng:100", "quickrace-track-select"},
    {"carselect:80", "quickrace-car-select"},
    {"fe:Loading_Tips.fng#2:16", "quickrace-loading"},
};
const int kShotCount = (int)(sizeof(kShots) / sizeof(kShots[0]));

// The lines of a run's output that start with a prefix, the prefix taken off.
std::vector<std::string> LinesAfter(const std::string &output, const std::string &prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Whether want appears in have in order (other entries may stand between).
bool InOrder(const std::vector<std::string> &have, const std::vector<std::string> &want)
{
    size_t at = 0;
    for (const std::string &h : have)
        if (at < want.size() && h == want[at]) at++;
    return at == want.size();
}

struct Rgb
{
    int R, G, B;
};

// The main menu's option (1-based) whose icon colour the pixel shows, 0 for none: its channels in
// the proportions of the package's icon colour.
int IconAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + (size_t)x) * 4];
    const Rgb c = {p[0], p[1], p[2]};
    const int top = std::max(c.R, std::max(c.G, c.B));
    if (top < 64) return 0;
    for (int i = 0; i < DEMO_MAIN_MENU_CHOICES; i++)
    {
        const uint32_t argb = kDemoMainMenuIconColours[i];
        const Rgb k = {(int)(argb >> 16 & 0xFF), (int)(argb >> 8 & 0xFF), (int)(argb & 0xFF)};
        const double s = (double)top / std::max(k.R, std::max(k.G, k.B));
        if (std::abs(c.R - k.R * s) <= 10 && std::abs(c.G - k.G * s) <= 10 && std::abs(c.B - k.B * s) <= 10)
            return i + 1;
    }
    return 0;
}

// The track select's map as its data gives it: the listed circuit's window of the map texture
// ("TRACKMAP<n>", drawn by the demo's map writer) stretched over the map object's 224-unit square
// centred at (-150, 70). Each sample pixel well inside one kind of texel (its texel and the eight
// around it alike) must show that kind: the road's light grey or the darker ground over the
// panel. Counts the road and ground samples and those of each that agree.
struct MapSamples
{
    int Road = 0, Ground = 0, RoadAgree = 0, GroundAgree = 0;
};
MapSamples CompareTrackMap(const ImageData &image)
{
    const std::vector<uint32_t> texels = DrawDemoMinimapTexels();
    float left = 0.0f, top = 0.0f, size = 0.0f;
    GetDemoCourseMapWindow(&left, &top, &size);
    const int side = DEMO_MAP_TEXELS;
    const float square = 224.0f, x0 = 320.0f - 150.0f - square / 2, y0 = 240.0f + 70.0f - square / 2;
    auto isRoad = [&](int tx, int ty) {
        const uint32_t t = texels[(size_t)ty * side + tx];
        return (t >> 24) == 0xFF && (t >> 16 & 0xFF) > 0x80;
    };
    MapSamples m;
    for (int y = 4; y < (int)square - 4; y += 3)
        for (int x = 4; x < (int)square - 4; x += 3)
        {
            const float u = (left + (x + 0.5f) / square * size) / TRACK_MAP_WINDOW_UNITS * side;
            const float v = (top + (y + 0.5f) / square * size) / TRACK_MAP_WINDOW_UNITS * side;
            const int tx = (int)u, ty = (int)v;
            if (tx < 1 || ty < 1 || tx >= side - 1 || ty >= side - 1) continue;
            const bool road = isRoad(tx, ty);
            bool alike = true;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) alike = alike && isRoad(tx + dx, ty + dy) == road;
            if (!alike) continue;
            const uint8_t *p = &image.Rgba[((size_t)(y0 + y) * image.Width + (size_t)(x0 + x)) * 4];
            const bool light = p[0] + p[1] + p[2] > 3 * 128;
            (road ? m.Road : m.Ground)++;
            (road ? m.RoadAgree : m.GroundAgree) += light == road ? 1 : 0;
        }
    return m;
}

// An object's place in a demo package (its start block's x and y, from the screen's centre).
bool ObjectPlace(const char *package, const char *name, float *x, float *y)
{
    const FEngPackageDesc desc = DemoFrontEndPackageDesc(package);
    for (const FEngObjectDesc &o : desc.Objects)
        if (o.Name == name && o.Start.size() > 8)
        {
            std::memcpy(x, &o.Start[7], 4);
            std::memcpy(y, &o.Start[8], 4);
            return true;
        }
    return false;
}

// Light pixels (text) in a band of rows around a screen row, within half a width of a column.
int LightPixels(const ImageData &image, int cx, int cy, int halfWidth, int halfHeight)
{
    int n = 0;
    for (int y = std::max(0, cy - halfHeight); y <= std::min((int)image.Height - 1, cy + halfHeight); y++)
        for (int x = std::max(0, cx - halfWidth); x <= std::min((int)image.Width - 1, cx + halfWidth); x++)
        {
            const uint8_t *p = &image.Rgba[((size_t)y * image.Width + (size_t)x) * 4];
            n += p[0] + p[1] + p[2] > 300 ? 1 : 0;
        }
    return n;
}

class QuickRaceRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("quickrace"); }
};

TEST_F(QuickRaceRunTest, AQuickRaceFromTheMainMenuRunsToTheFinishAndTheQuitEndsTheRun)
{
    namespace fs = std::filesystem;
    // The data home is empty: no save, defaults. The whole run takes the render options detected on
    // the recording device, the ones the race's recorded lines were driven with (the performance
    // level changes the race's world).
    fs::create_directories(Runner.Base + "/emptyhome");
    const std::string home = "XDG_DATA_HOME=" + Runner.Base + "/emptyhome";
    const std::string script = "VX_INPUT_SCRIPT=" + Data("DemoFrontEnd.inputscript");
    std::string shots = "VX_SCREENSHOT_AFTER=";
    for (const ReferenceShot &s : kShots) shots += std::string(s.After) + ",";

    // The whole run on the recording device, recorded, with the shots.
    int code = -1;
    const std::string recorded = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, shots, script, home,
                                      "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"},
                                     "record", &code, kBoundMs);
    ASSERT_EQ(code, 0) << recorded;
    // The marketing screen ended the run, not the frame bound.
    EXPECT_NE(recorded.find("step GameFlowExitDemoMarketing"), std::string::npos) << recorded;
    ExpectEndedByItsScript(recorded, kExitFrames);
    EXPECT_NE(recorded.find("MAIN MENU: accepted option 2"), std::string::npos) << recorded;

    // The screens in their order: the menu, the quick race's set-up and its transmission question,
    // the loading screen, the race, its results and post-race menu with the quit question, the
    // front end's loading, the menu again, its quit question, the marketing screen.
    const std::vector<std::string> signals = LinesAfter(recorded, "SIGNAL fe:");
    const std::vector<std::string> order = {
        "HV_LS_Splash.fng",        "UI_Main.fng",         "UI_QRModeSelect.fng",     "UI_QRTrackSelect.fng",
        "UI_QRModeOptions.fng",    "UI_QRCarSelect.fng",  "GenericDialog_SMALL.fng", "PC_Loading.fng",
        "Loading_Tips.fng",        "HUD_SingleRace.fng",  "UI_PostRaceResults.fng",  "UI_PostRace.fng",
        "UI_InGameDialog.fng",     "PC_Loading.fng",      "UI_Main.fng",             "GenericDialog_SMALL.fng",
        "LS_Demo_Marketing.fng",
    };
    EXPECT_TRUE(InOrder(signals, order)) << recorded;
    ASSERT_FALSE(signals.empty());
    EXPECT_EQ(signals.back(), "LS_Demo_Marketing.fng");

    // Four racers, the human and three opponents, ranked 1 to 4 on the results, each having
    // finished the two laps.
    std::vector<int> places;
    bool player = false;
    for (const std::string &line : LinesAfter(recorded, "POSTRACE: "))
    {
        int place = 0, name = 0;
        const size_t finished = line.find(" finished");
        if (std::sscanf(line.c_str(), " %d %n", &place, &name) != 1 || finished == std::string::npos) continue;
        const size_t lapsAt = line.rfind(' ', finished - 1);
        EXPECT_EQ(std::atoi(line.c_str() + lapsAt + 1), kDemoFrontEndRaceLaps) << line;
        places.push_back(place);
        player = player || line.find("PLAYER 1") != std::string::npos;
    }
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3, 4})) << recorded;
    EXPECT_TRUE(player) << recorded;
    // Each shot was taken once.
    int taken = 0;
    for (const std::string &line : LinesAfter(recorded, "shot "))
        taken += line.find(": after ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(taken, kShotCount) << recorded;

    // Played back without the shots and without the script: every frame's checksums match to the
    // log's end. The typed Q is in the log with the frame's pad events.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string played = Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
                                    home},
                                   "playback", &code, kBoundMs);
    EXPECT_EQ(code, 0) << played;
    ExpectEndedByItsScript(played, kExitFrames);
    EXPECT_NE(played.find("joylog: playback in step"), std::string::npos) << played;
    EXPECT_NE(played.find("to the end of the log"), std::string::npos) << played;
    EXPECT_EQ(LinesAfter(played, "SIGNAL fe:"), signals);
    fs::remove(Data("ReplayJoylog.jlg"));
    for (int i = 0; i < kShotCount; i++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "qrvh%u.tga", 2000u + (uint32_t)i);
        fs::remove(Data(name));
    }

    // Drawn on GL up to the race's loading screen, the render options pinned, not detected: the
    // shots equal their references.
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini", fs::copy_options::overwrite_existing);
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kDrawnFrames, shots, script, home, "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;
    for (int i = 0; i < kShotCount; i++)
    {
        SCOPED_TRACE(kShots[i].Name);
        char name[32];
        std::snprintf(name, sizeof(name), "qrvh%u.tga", 2000u + (uint32_t)i);
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(Data(name).c_str(), &image, &error)) << error << "\n" << drawn;
        ASSERT_EQ(image.Width, 640u);
        ASSERT_EQ(image.Height, 480u);
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, image, kShots[i].Name);
    }
    // The main menu's strip shows the quick race's icon (option 2) on its centre (the template at
    // (0, -40) of the 640 x 480 screen, its icons lowered by a tenth of their height), free roam's
    // one slot (136 pixels) left of it and the career's right of it.
    ImageData menu;
    std::string error;
    ASSERT_TRUE(ReadImageFile(Data("qrvh2000.tga").c_str(), &menu, &error)) << error;
    EXPECT_EQ(IconAt(menu, 320, 210), 2);
    EXPECT_EQ(IconAt(menu, 320 - 136, 210), 1);
    EXPECT_EQ(IconAt(menu, 320 + 136, 210), 3);

    // The track select shows the listed circuit's map: its window of the map texture, texel by
    // texel, in the map object's square (the road light, the ground dark).
    ImageData trackSelect;
    ASSERT_TRUE(ReadImageFile(Data("qrvh2001.tga").c_str(), &trackSelect, &error)) << error;
    const MapSamples map = CompareTrackMap(trackSelect);
    EXPECT_GE(map.Road, 100) << "the circuit crosses the window";
    EXPECT_GE(map.RoadAgree, map.Road * 9 / 10);
    EXPECT_GE(map.GroundAgree, map.Ground * 98 / 100);

    // The car select shows the chosen car painted from its ride over the garage's disc: its box,
    // projected with the shot's camera, takes the ride's paint; the disc and floor below it do not.
    ImageData carSelect;
    ASSERT_TRUE(ReadImageFile(Data("qrvh2002.tga").c_str(), &carSelect, &error)) << error;
    const std::map<int, ShotLog> logs = ReadShotLogs(drawn);
    const int carFrame = ShotFrameAfterSignal(drawn, "carselect", 80);
    ASSERT_TRUE(logs.count(carFrame)) << drawn;
    const ShotLog &carShot = logs.at(carFrame);
    ASSERT_TRUE(carShot.HasCamera);
    // The chosen car stands on the front disc: the showroom car nearest the camera.
    ASSERT_FALSE(carShot.Showroom.empty()) << drawn;
    const ShotCar *nearest = NearestShowroomCar(carShot);
    ASSERT_NE(nearest, nullptr);
    // Its render box reaches below the wheels; the car stands on them at its own ground (z 0), on
    // the disc.
    ShotCar shown = *nearest;
    shown.Min[2] = std::max(shown.Min[2], 0.0f);
    float hue, saturation, value;
    ShotHsv(shown.Paint[0], shown.Paint[1], shown.Paint[2], &hue, &saturation, &value);
    ASSERT_GE(saturation, 0.5f) << "the car's paint has a hue to look for";
    ShotRect box;
    ASSERT_TRUE(ProjectShotCar(carShot.Camera, shown, carSelect, &box));
    EXPECT_GE(box.Area(), 640 * 480 / 20) << "the car stands large in the middle";
    float discX = 0.0f, discY = 0.0f, depth = 0.0f;
    ASSERT_TRUE(ProjectToShot(carShot.Camera, shown.Position, &discX, &discY, &depth));
    EXPECT_TRUE(discX > box.X0 && discX < box.X1 && discY > (box.Y0 + box.Y1) / 2 && discY <= box.Y1)
        << "the disc under the car's middle, in the box's lower half: " << discX << " " << discY;
    const int below = std::min((int)carSelect.Height - 1, box.Y1 + (box.Y1 - box.Y0) / 2);
    const ShotRect floor = {box.X0, std::min(box.Y1 + 1, below), box.X1, below};
    std::printf("car select: %.1f%% of the car's box (%d %d %d %d) and %.1f%% of the floor below it take its paint's "
                "hue (%d %d %d)\n",
                ShotPaintShare(carSelect, box, shown.Paint) * 100.0f, box.X0, box.Y0, box.X1, box.Y1,
                ShotPaintShare(carSelect, floor, shown.Paint) * 100.0f, shown.Paint[0], shown.Paint[1], shown.Paint[2]);
    EXPECT_GE(ShotPaintShare(carSelect, box, shown.Paint), 0.25f);
    EXPECT_LE(ShotPaintShare(carSelect, floor, shown.Paint), 0.02f);
    // The check tells the ride's paint from others in this very shot: read for the paint's hue
    // turned a third and two thirds of the way round (its channels rotated), the car's box falls
    // short of the share the ride's paint needs.
    for (int turn = 1; turn <= 2; turn++)
    {
        const int other[3] = {shown.Paint[(3 - turn) % 3], shown.Paint[(4 - turn) % 3], shown.Paint[(5 - turn) % 3]};
        EXPECT_LT(ShotPaintShare(carSelect, box, other), 0.25f)
            << "the box also takes the hue of paint " << other[0] << " " << other[1] << " " << other[2];
    }

    // The loading screen shows its caption where the package puts it. A quick race fits none of
    // the tips' situations (they are the career's, free roam's and online play's), so the tip's
    // title and text stay hidden.
    ImageData loading;
    ASSERT_TRUE(ReadImageFile(Data("qrvh2003.tga").c_str(), &loading, &error)) << error;
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(ObjectPlace("PC_Loading.fng", "LOADING", &x, &y));
    EXPECT_GE(LightPixels(loading, 320 + (int)x, 240 + (int)y, 60, 12), 40) << "the caption";
    for (const char *tip : {"TIP_TITLE", "TIP_TEXT"})
    {
        ASSERT_TRUE(ObjectPlace("Loading_Tips.fng", tip, &x, &y)) << tip;
        EXPECT_EQ(LightPixels(loading, 320 + (int)x, 240 + (int)y, 300, 14), 0) << tip;
    }

    // The drawn run, its shots taken on GL during the menus and the loading, plays back in step on
    // the recording device without them.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string replayed = Run({"VX_JOYLOG=1", kDrawnFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
                                      home},
                                     "glplayback", &code, kBoundMs);
    EXPECT_EQ(code, 0) << replayed;
    EXPECT_NE(replayed.find("joylog: playback in step"), std::string::npos) << replayed;
    EXPECT_NE(replayed.find("to the end of the log"), std::string::npos) << replayed;
}
} // namespace
