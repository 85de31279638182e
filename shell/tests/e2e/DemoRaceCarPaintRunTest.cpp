// The demo race's cars as a player sees them, drawn by the GL device under the software rasteriser
// with car lighting and car shadows on: on the grid and just after the start, the run prints the
// first player view's camera and every racer the view draws (rotation, position, box and the colour
// of its ride's paint), and the race names the paint part of the player's ride. The test projects
// each racer's box with its own camera maths and checks
// - the player's car is painted: its paint's colour is read from the paint part in the demo's car
//   data (the part the race names), the run's shot lines give that colour, and a good share of the
//   pixels in its projected box take its hue within a tolerance (the lighting changes a colour's
//   brightness, not its hue), while the road around it has next to none of them: a car drawn grey
//   or without its paint fails;
// - no racer shows a marker-coloured pixel (a pure red, green, blue, magenta, cyan or yellow texel
//   of the skin's swatch markers under the light), and the marker check finds a handful of marker
//   texels drawn onto the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "cars/parts/CarPart.h"
#include "cars/parts/CarPartDatabase.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotLog.h"
#include "shell/tests/e2e/ShotPaint.h"
#include "tools/DemoData.h"
#include "tools/ImageFile.h"

namespace
{
namespace fs = std::filesystem;

// Frames of 1/100 s from the boot: on the grid before the start (it comes at frame 290) and as the
// cars pull away, the player's car (last on the grid) close in front of its chase camera.
const int kFrames[] = {280, 420};
const int kShots = sizeof(kFrames) / sizeof(kFrames[0]);
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=430";
const int kBoundMs = 600000;

using RacerState = ShotCar;


using Rect = ShotRect;

const uint8_t *Pixel(const ImageData &image, int x, int y) { return ShotPixel(image, x, y); }

// A coloured swatch marker's texel under the light: one or two channels at full strength, the
// others at nothing (within 8 levels), its strongest channel bright enough to be seen. (The white
// marker is a grey under the light, as the road, the walls and the gantry are: it is told by the
// car tests that paint the swatches, not here.)
bool IsMarkerColoured(const uint8_t *p)
{
    const int hi = std::max({(int)p[0], (int)p[1], (int)p[2]});
    const int lo = std::min({(int)p[0], (int)p[1], (int)p[2]});
    if (hi < 96 || lo > 8) return false;
    for (int c = 0; c < 3; c++)
        if (p[c] > 8 && p[c] * 10 < hi * 9) return false;
    return true;
}

int MarkerPixels(const ImageData &image, const Rect &r)
{
    int n = 0;
    for (int y = r.Y0; y <= r.Y1; y++)
        for (int x = r.X0; x <= r.X1; x++) n += IsMarkerColoured(Pixel(image, x, y)) ? 1 : 0;
    return n;
}

// The road beside a rectangle: the strips of its own size left and right of it (within the screen).
std::vector<Rect> Beside(const ImageData &image, const Rect &r)
{
    std::vector<Rect> out;
    const int w = r.X1 - r.X0 + 1;
    if (r.X0 - w >= 0) out.push_back({r.X0 - w, r.Y0, r.X0 - 1, r.Y1});
    if (r.X1 + w < (int)image.Width) out.push_back({r.X1 + 1, r.Y0, r.X1 + w, r.Y1});
    return out;
}

// The painted check of a shot's player car: at least a quarter of its box's pixels take the
// paint's hue (the body fills most of the box; glass, wheels, lights and the road seen past its
// corners take the rest), against at most a fiftieth of the road's beside it.
struct PaintReading
{
    float Car = 0.0f, Road = 1.0f;
    bool Painted() const { return Car >= 0.25f && Road <= 0.02f; }
};

PaintReading ReadPaint(const ImageData &image, const Rect &car, const int paint[3])
{
    PaintReading r;
    r.Car = ShotPaintShare(image, car, paint);
    r.Road = 0.0f;
    for (const Rect &b : Beside(image, car)) r.Road = std::max(r.Road, ShotPaintShare(image, b, paint));
    return r;
}

// The paint part the race names for its human car ("RACE: human car N: type T paint 0xKEY"); 0 when
// the run names none.
uint32_t PlayerPaintKey(const std::string &out)
{
    const size_t at = out.find("RACE: human car ");
    int car = 0, type = 0;
    unsigned key = 0;
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "RACE: human car %d: type %d paint 0x%X", &car, &type, &key) != 3)
        return 0;
    return key;
}

// The colour (red, green, blue) of a paint part as the demo's car data describes it: the car chunks
// loaded for the look-up and unloaded again. False when no part has the key.
bool DemoPaintColour(uint32_t key, int rgb[3])
{
    const std::vector<uint8_t> chunks = BuildDemoCarChunks();
    uint8_t *buffer = (uint8_t *)bMalloc((int)chunks.size(), ALLOC_ALIGN(128));
    if (buffer == nullptr) return false;
    std::memcpy(buffer, chunks.data(), chunks.size());
    uint8_t *end = buffer + chunks.size();
    for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < end; c = c->GetNext())
        if (c->GetID() != 0) LoadCarPartChunks(c);
    bool found = false;
    for (int i = 0; i < TheCarPartDatabase.GetNumParts() && !found; i++)
    {
        const CarPart *part = TheCarPartDatabase.GetPartByIndex(i);
        if (part == nullptr || part->GetKey() != key) continue;
        const char *channels[3] = {"RED", "GREEN", "BLUE"};
        for (int k = 0; k < 3; k++) rgb[k] = (int)(part->GetAttribute(bStringHash(channels[k]), 0) & 0xFF);
        found = true;
    }
    for (bChunk *c = (bChunk *)buffer; (uint8_t *)c < end; c = c->GetNext())
        if (c->GetID() != 0) UnloadCarPartChunks(c);
    bFree(buffer);
    return found;
}

class DemoRaceCarPaintRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demopaint"); }
};

TEST_F(DemoRaceCarPaintRunTest, TheCarsArePaintedFromTheirRidesAndNoMarkerTexelShows)
{
    // The race's pinned render options with car lighting and car shadows on, as a default run has them.
    fs::create_directories(Runner.Base + "/config/vexorun");
    std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini");
    std::stringstream settings;
    settings << in.rdbuf();
    std::string text = settings.str();
    for (const char *key : {"g_CarShadowEnable=", "g_CarLightingEnable="})
    {
        const size_t at = text.find(std::string(key) + "0");
        ASSERT_NE(at, std::string::npos) << key;
        text[at + std::string(key).size()] = '1';
    }
    std::ofstream(Runner.Base + "/config/vexorun/settings.ini") << text;

    std::string frames = "VX_SCREENSHOT_FRAMES=";
    for (int i = 0; i < kShots; i++) frames += (i ? "," : "") + std::to_string(kFrames[i]);
    int code = -1;
    const std::string out =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, frames,
             "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << out;
    const std::map<int, ShotLog> shots = ReadShotLogs(out);

    // The player's paint from the car data: a colour with a hue to look for.
    const uint32_t paintKey = PlayerPaintKey(out);
    ASSERT_NE(paintKey, 0u) << "the race names the player's paint part\n" << out;
    int paint[3] = {-1, -1, -1};
    ASSERT_TRUE(DemoPaintColour(paintKey, paint)) << "paint part " << std::hex << paintKey;
    float ph, ps, pv;
    ShotHsv(paint[0], paint[1], paint[2], &ph, &ps, &pv);
    ASSERT_GE(ps, 0.5f) << "the player's paint has a hue to look for: " << paint[0] << " " << paint[1] << " "
                        << paint[2];

    int markerChecked = 0;
    for (int i = 0; i < kShots; i++)
    {
        char file[32];
        std::snprintf(file, sizeof(file), "qrvh%04d.tga", 2000 + i);
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(Data(file).c_str(), &image, &error)) << file << ": " << error;
        ASSERT_TRUE(shots.count(kFrames[i])) << kFrames[i] << "\n" << out;
        const ShotLog &s = shots.at(kFrames[i]);
        ASSERT_TRUE(s.HasCamera) << kFrames[i];
        ASSERT_GE(s.PlayerCar, 0) << kFrames[i];

        bool sawPlayer = false;
        for (const RacerState &t : s.Racers)
        {
            Rect r;
            if (!ProjectShotCar(s.Camera, t, image, &r)) continue;
            // No marker texel on any racer, seen from near or far.
            EXPECT_EQ(MarkerPixels(image, r), 0) << "racer " << t.Index << " at frame " << kFrames[i] << " box " << r.X0
                                                 << " " << r.Y0 << " " << r.X1 << " " << r.Y1;
            markerChecked++;
            if (t.Index != s.PlayerCar) continue;
            sawPlayer = true;

            EXPECT_EQ(std::vector<int>(t.Paint, t.Paint + 3), std::vector<int>(paint, paint + 3))
                << "the shot gives the paint part's colour at frame " << kFrames[i];
            const PaintReading painted = ReadPaint(image, r, paint);
            std::printf("frame %d: %.1f%% of the player's car box and %.1f%% of the road beside it take its paint's hue\n",
                        kFrames[i], painted.Car * 100.0f, painted.Road * 100.0f);
            EXPECT_TRUE(painted.Painted()) << "frame " << kFrames[i] << ": " << painted.Car * 100.0f
                                           << "% of the car's box and " << painted.Road * 100.0f
                                           << "% of the road beside it take the paint's hue";

            // The marker check finds the six coloured markers drawn at three quarters' light in the
            // box's middle.
            ImageData specked = image;
            const int markers[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
            for (int k = 0; k < 6; k++)
            {
                uint8_t *p = &specked.Rgba[((size_t)((r.Y0 + r.Y1) / 2) * specked.Width + (r.X0 + r.X1) / 2 - 3 + k) * 4];
                for (int c = 0; c < 3; c++) p[c] = (uint8_t)(markers[k][c] * 191);
            }
            EXPECT_EQ(MarkerPixels(specked, r), 6) << "marker texels on the car are found";
        }
        EXPECT_TRUE(sawPlayer) << "the player's car is in the shot at frame " << kFrames[i];
    }
    EXPECT_GT(markerChecked, kShots) << "racers other than the player's are looked at";
}
} // namespace
