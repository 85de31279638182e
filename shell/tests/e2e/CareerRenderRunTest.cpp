// The demo career's screens drawn on the GL device under the software rasteriser. The first career
// run ("DemoCareer.inputscript", on the recording device) wins the first circuit event and saves;
// the second ("DemoCareerCheck.inputscript") loads the save and is drawn: its shots of the in-game
// world map, the career status's statistics page and the crib before and after its save equal
// their references
// (shell/tests/data, compared as the renderer's references are; VX_WRITE_REFERENCES writes them
// anew) and pass checks computed from the data: on the world map each career marker the run puts
// up shows its category's indicator where its zone projects onto the map, the won event's zone has
// no indicator, the first marker on the map is selected (the pulse round it) and the player's
// arrow is where the car is; the status page's cash and circuit wins rows read what the save
// holds, each figure drawn in its value box, and its scroll bars show their colour; the crib's car
// stands over the disc and its body shows its paint; no shot is nine tenths one colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "fe/race/worldmap/WorldMap.h"
#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/CareerSaveReader.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotColours.h"
#include "shell/tests/e2e/ShotLog.h"
#include "shell/tests/e2e/ShotPaint.h"
#include "tools/DemoCareerScript.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoHudData.h"
#include "tools/DemoTrack.h"
#include "tools/DemoTrackMap.h"
#include "tools/FEngPackageWriter.h"
#include "tools/ImageFile.h"
#include "tools/TrackDataWriter.h"

namespace
{

const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=60000";
const int kBoundMs = 900000;

// The world map when it has come in (back closes it 200 frames after its signal), the statistics
// page scrolled to the circuit wins (scrolled 100 and 160 frames after the status's signal, closed
// at 400), the crib (its strip steps on 200 frames after its signal) and the crib again once its
// save (at 500) has run (Q asks to quit at 700).
const ReferenceShot kShots[] = {
    {"fe:UI_InGame_WorldMap.fng:150", "career-worldmap"},
    {"fe:UI_Status_Master.fng:300", "career-status"},
    {"fe:UI_CareerCrib.fng:150", "career-crib"},
    {"fe:UI_CareerCrib.fng:650", "career-crib-saved"},
};
const int kShotCount = (int)(sizeof(kShots) / sizeof(kShots[0]));

// An object of a package description by name: its centre on the 640 x 480 screen, its size and
// its colour (red, green, blue).
struct PlacedObject
{
    float X = 0.0f, Y = 0.0f, W = 0.0f, H = 0.0f;
    int Colour[3] = {};
};

float StartFloat(const FEngObjectDesc &o, size_t word)
{
    float f = 0.0f;
    std::memcpy(&f, &o.Start[word], sizeof(f));
    return f;
}

bool FindPlaced(const FEngPackageDesc &desc, const std::string &name, PlacedObject *out)
{
    for (const FEngObjectDesc &o : desc.Objects)
        if (o.Name == name && o.Start.size() > 15)
        {
            out->X = 320.0f + StartFloat(o, 7);
            out->Y = 240.0f + StartFloat(o, 8);
            out->W = StartFloat(o, 14);
            out->H = StartFloat(o, 15);
            // The start's colour words run blue, green, red, alpha.
            for (int k = 0; k < 3; k++) out->Colour[k] = (int)o.Start[(size_t)(2 - k)];
            return true;
        }
    return false;
}

// Where a place in the world lies on the whole city's map (the map image's window of the track's
// map placement, the view that opens first).
void ProjectOnMap(const PlacedObject &image, float x, float y, float *sx, float *sy)
{
    const DemoTrackMapPlacement map = GetDemoTrackMapPlacement();
    const float u = (x - map.OriginX) / map.Size - 0.5f, v = (map.OriginY - y) / map.Size - 0.5f;
    *sx = image.X + u * image.W;
    *sy = image.Y + v * image.H;
}

// Pixels within a square of half side r round (x, y) whose colour is within a tolerance of a
// colour.
int PixelsOfColour(const ImageData &image, float x, float y, int r, const int colour[3], int tolerance)
{
    int n = 0;
    for (int py = (int)y - r; py <= (int)y + r; py++)
        for (int px = (int)x - r; px <= (int)x + r; px++)
        {
            if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
            const uint8_t *p = ShotPixel(image, px, py);
            bool near = true;
            for (int k = 0; k < 3; k++) near = near && std::abs((int)p[k] - colour[k]) <= tolerance;
            n += near ? 1 : 0;
        }
    return n;
}

// Pixels of the selection's pulse (its half-white square over the dark map: light, grey) in the
// ring between the half sides inner and outer round (x, y), where a marker's indicator does not
// reach.
int PulsePixelsAround(const ImageData &image, float x, float y, int inner, int outer)
{
    int n = 0;
    for (int py = (int)y - outer; py <= (int)y + outer; py++)
        for (int px = (int)x - outer; px <= (int)x + outer; px++)
        {
            if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
            if (std::abs(px - (int)x) <= inner && std::abs(py - (int)y) <= inner) continue;
            const uint8_t *p = ShotPixel(image, px, py);
            const int lo = std::min({(int)p[0], (int)p[1], (int)p[2]}), hi = std::max({(int)p[0], (int)p[1], (int)p[2]});
            n += lo > 100 && hi - lo < 24 ? 1 : 0;
        }
    return n;
}

// The share of the points along an object's middle line (across for a wide one, down for a tall
// one) that show its colour: a plain image drawn without its texture shows black instead.
float ShareShowingItsColour(const ImageData &image, const PlacedObject &o)
{
    const bool tall = o.H > o.W;
    const int steps = 40;
    int shown = 0;
    for (int i = 0; i < steps; i++)
    {
        const float t = ((float)i + 0.5f) / (float)steps - 0.5f;
        const float x = tall ? o.X : o.X + t * o.W, y = tall ? o.Y + t * o.H : o.Y;
        shown += PixelsOfColour(image, x, y, 0, o.Colour, 24);
    }
    return (float)shown / (float)steps;
}

// Light pixels (the page's white text) in a box.
int LightPixelsIn(const ImageData &image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min((int)image.Height - 1, y1); y++)
        for (int x = std::max(0, x0); x <= std::min((int)image.Width - 1, x1); x++)
        {
            const uint8_t *p = ShotPixel(image, x, y);
            n += p[0] + p[1] + p[2] > 450 ? 1 : 0;
        }
    return n;
}

// The markers the run last put up before a line: (zone key, icon type) from its "CAREER: marker
// zone" lines.
std::vector<std::pair<uint32_t, int>> MarkersBefore(const std::string &out, const std::string &before)
{
    std::vector<std::pair<uint32_t, int>> markers;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.find(before) != std::string::npos) break;
        unsigned zone = 0, key = 0;
        int icon = 0, count = 0;
        if (std::sscanf(line.c_str(), "CAREER: markers %d", &count) == 1)
            markers.clear();
        else if (std::sscanf(line.c_str(), "CAREER: marker zone 0x%x key 0x%x icon %d", &zone, &key, &icon) == 3)
            markers.push_back({zone, icon});
    }
    return markers;
}

// The centre of a free-roam zone's box; false for a zone free roam does not have.
bool ZoneCentre(uint32_t key, float *x, float *y)
{
    for (const PathZoneDesc &zone : GetDemoFreeRoamZones())
    {
        if (zone.Key != key) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const bVector2 &p : zone.Polygon)
        {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        *x = (x0 + x1) * 0.5f;
        *y = (y0 + y1) * 0.5f;
        return true;
    }
    return false;
}

class CareerRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("career-render"); }

    std::string SavePath() const { return Runner.Base + "/home/vexorun/QRV Halvenmoor 2 Demo/DemoSave"; }

};

TEST_F(CareerRenderRunTest, TheLoadedCareersWorldMapStatusAndCribShowWhatTheSaveHolds)
{
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    int code = -1;
    const std::string first = Run({"VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record",
                                   "VX_INPUT_SCRIPT=DemoCareer.inputscript"},
                                  "career", &code, kBoundMs);
    ASSERT_EQ(code, 0) << first;
    const std::vector<uint8_t> save = ReadFileBytes(SavePath());
    ASSERT_EQ(save.size(), kCareerSaveSize) << SavePath();
    const DemoCareerFacts facts = ReadDemoCareerFacts();
    const int cash = ReadSaved<int32_t>(save, kCareerBlock + kCareerCash);
    const int circuitWins = SavedCircuitWins(save, facts);
    ASSERT_GT(cash, 0);
    ASSERT_EQ(circuitWins, 1);

    // The second run drawn, the render options pinned.
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini", fs::copy_options::overwrite_existing);
    std::string shots = "VX_SCREENSHOT_AFTER=";
    for (const ReferenceShot &s : kShots) shots += std::string(s.After) + ",";
    const std::string out =
        Run({"VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1",
             "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen", shots, "VX_INPUT_SCRIPT=DemoCareerCheck.inputscript"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << out;
    std::vector<ImageData> images;
    for (int i = 0; i < kShotCount; i++)
    {
        SCOPED_TRACE(kShots[i].Name);
        images.push_back(ReadShot(i));
        ASSERT_EQ(images.back().Width, 640u);
        ASSERT_EQ(images.back().Height, 480u);
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, images.back(), kShots[i].Name);
        // A screen is shown: no colour fills nine tenths of it (the help bar and the banner left out).
        EXPECT_LT(ShotCommonestColourShare(images.back(), ShotOverlayAreas()), 0.9);
    }
    const std::map<int, ShotLog> logs = ReadShotLogs(out);

    // The world map: every marker up shows its category's indicator where its zone projects, the
    // won event's zone shows none, and the player's arrow stands where the car is.
    {
        SCOPED_TRACE("world map");
        const ImageData &map = images[0];
        const FEngPackageDesc desc = DemoInGameWorldMapPackage("UI_InGame_WorldMap.fng");
        PlacedObject image;
        ASSERT_TRUE(FindPlaced(desc, "Track2000_map", &image));
        const auto markers = MarkersBefore(out, "SIGNAL fe:UI_InGame_WorldMap.fng");
        ASSERT_FALSE(markers.empty()) << out;
        int inside = 0;
        // Where the markers on the map show, in the map's order (the career's).
        std::vector<std::pair<float, float>> onMap;
        for (const auto &[zone, icon] : markers)
        {
            const int category = WorldMapLegendGroup(icon);
            ASSERT_GE(category, 0) << "icon " << icon;
            PlacedObject indicator;
            ASSERT_TRUE(FindPlaced(desc, std::string(WorldMapIndicatorPrefix(category)) + "1", &indicator));
            float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f;
            ASSERT_TRUE(ZoneCentre(zone, &x, &y)) << std::hex << zone;
            ProjectOnMap(image, x, y, &sx, &sy);
            const bool within = std::fabs(sx - image.X) < image.W * 0.5f - 8 && std::fabs(sy - image.Y) < image.H * 0.5f - 8;
            const int shown = PixelsOfColour(map, sx, sy, 3, indicator.Colour, 24);
            std::printf("world map: marker zone 0x%08X icon %d category %d at (%.1f, %.1f) shows at (%.1f, %.1f): %d "
                        "pixels of its colour\n",
                        zone, icon, category, x, y, sx, sy, shown);
            // A marker that cannot be selected (a shop still closed) is not on the map.
            if (within && shown > 0)
            {
                inside++;
                onMap.push_back({sx, sy});
            }
            EXPECT_TRUE(shown == 0 || shown >= 20) << "zone 0x" << std::hex << zone << " at " << sx << " " << sy;
        }
        EXPECT_GE(inside, 1) << "markers on the map, each where its zone projects";
        // A loaded career has no navigation target (its intro does not run again and point at the
        // first story event): the first marker on the map is selected and the pulse's square shows
        // round it (the 22 px square past the 11 px indicator), round no other.
        ASSERT_GE(onMap.size(), 2u) << out;
        for (size_t i = 0; i < onMap.size(); i++)
        {
            const int pulse = PulsePixelsAround(map, onMap[i].first, onMap[i].second, 7, 10);
            std::printf("world map: marker %zu on the map at (%.1f, %.1f): %d pixels of the pulse round it\n", i,
                        onMap[i].first, onMap[i].second, pulse);
            if (i == 0)
                EXPECT_GE(pulse, 80) << "the selected marker's pulse";
            else
                EXPECT_EQ(pulse, 0) << "marker " << i << " is not selected";
        }
        PlacedObject circuit;
        ASSERT_TRUE(FindPlaced(desc, std::string(WorldMapIndicatorPrefix(0)) + "1", &circuit));
        float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f;
        ASSERT_TRUE(ZoneCentre(bStringHash(kDemoCareerEventZone), &x, &y));
        ProjectOnMap(image, x, y, &sx, &sy);
        EXPECT_EQ(PixelsOfColour(map, sx, sy, 7, circuit.Colour, 24), 0) << "the won event's zone at " << sx << " " << sy;

        const int frame = ShotFrameAfterSignal(out, "fe:UI_InGame_WorldMap.fng", 150);
        ASSERT_TRUE(logs.count(frame)) << out;
        const ShotLog &shot = logs.at(frame);
        ASSERT_GE(shot.PlayerCar, 0) << out;
        PlacedObject arrow;
        ASSERT_TRUE(FindPlaced(desc, "PlayerIndicator", &arrow));
        ProjectOnMap(image, shot.Player[0], shot.Player[1], &sx, &sy);
        const int player = PixelsOfColour(map, sx, sy, 3, arrow.Colour, 24);
        std::printf("world map: the player at (%.1f, %.1f) shows at (%.1f, %.1f): %d pixels of the arrow's colour\n",
                    shot.Player[0], shot.Player[1], sx, sy, player);
        EXPECT_GE(player, 20);
    }

    // The statistics page scrolled by two rows: the cash on the top row, the circuit wins on the
    // bottom one, each reading what the save holds and drawn in its value box.
    {
        SCOPED_TRACE("status");
        std::string shown;
        ASSERT_TRUE(LastStatusRowValue(out, "CASH", &shown)) << out;
        EXPECT_EQ(StatusFigure(shown), cash) << shown;
        ASSERT_TRUE(LastStatusRowValue(out, "CIRCUIT", &shown)) << out;
        EXPECT_EQ(StatusFigure(shown), circuitWins) << shown;
        const FEngPackageDesc desc = DemoFrontEndPackageDesc("UI_Status_Career.fng");
        // The value objects of the visible rows, top to bottom; the page shows rows 2 to 8.
        std::vector<PlacedObject> values;
        for (const FEngObjectDesc &o : desc.Objects)
            if (o.Name == "ROW_VALUE")
            {
                PlacedObject v;
                v.X = 320.0f + StartFloat(o, 7);
                v.Y = 240.0f + StartFloat(o, 8);
                values.push_back(v);
            }
        ASSERT_EQ(values.size(), 7u);
        const ImageData &status = images[1];
        const PlacedObject &cashBox = values.front(), &winsBox = values.back();
        const int cashInk = LightPixelsIn(status, (int)cashBox.X - 4, (int)cashBox.Y - 2, (int)cashBox.X + 60,
                                          (int)cashBox.Y + 18);
        const int winsInk = LightPixelsIn(status, (int)winsBox.X - 4, (int)winsBox.Y - 2, (int)winsBox.X + 14,
                                          (int)winsBox.Y + 18);
        const int pastWins = LightPixelsIn(status, (int)winsBox.X + 16, (int)winsBox.Y - 2, (int)winsBox.X + 60,
                                           (int)winsBox.Y + 18);
        std::printf("status: cash \"%d\" %d light pixels at (%.0f, %.0f), circuit wins %d: %d in the digit's box at "
                    "(%.0f, %.0f), %d after it\n",
                    cash, cashInk, cashBox.X, cashBox.Y, circuitWins, winsInk, winsBox.X, winsBox.Y, pastWins);
        EXPECT_GE(cashInk, 20);
        EXPECT_GE(winsInk, 8) << "the wins digit";
        EXPECT_EQ(pastWins, 0) << "one digit";
        // The scroll bars of the frame's tabs and of the page's rows show their colour (the plain
        // white texture is resident in the game; the bars drew black while it was not), their
        // handles covering a little of them.
        PlacedObject tabs, rows;
        ASSERT_TRUE(FindPlaced(DemoFrontEndPackageDesc("UI_Status_Master.fng"), "ScrollBar_Backing", &tabs));
        ASSERT_TRUE(FindPlaced(desc, "SideScrollBar_Backing", &rows));
        const float tabsShown = ShareShowingItsColour(status, tabs), rowsShown = ShareShowingItsColour(status, rows);
        std::printf("status: the tabs' scroll bar shows its colour along %.0f%%, the rows' along %.0f%%\n",
                    tabsShown * 100.0f, rowsShown * 100.0f);
        EXPECT_GE(tabsShown, 0.75f);
        EXPECT_GE(rowsShown, 0.75f);
    }

    // The crib: its car, projected with the shot's camera, stands over the disc.
    {
        SCOPED_TRACE("crib");
        const int frame = ShotFrameAfterSignal(out, "fe:UI_CareerCrib.fng", 150);
        ASSERT_TRUE(logs.count(frame)) << out;
        const ShotLog &shot = logs.at(frame);
        const ShotCar *car = NearestShowroomCar(shot);
        ASSERT_NE(car, nullptr) << "the crib's car is drawn\n" << out;
        ShotCar shown = *car;
        shown.Min[2] = std::max(shown.Min[2], 0.0f);
        ShotRect box;
        ASSERT_TRUE(ProjectShotCar(shot.Camera, shown, images[2], &box));
        float discX = 0.0f, discY = 0.0f, depth = 0.0f;
        ASSERT_TRUE(ProjectToShot(shot.Camera, shown.Position, &discX, &discY, &depth));
        EXPECT_TRUE(discX > box.X0 && discX < box.X1 && discY > (box.Y0 + box.Y1) / 2 && discY <= box.Y1)
            << "the disc under the car's middle: " << discX << " " << discY;
        const float share = ShotPaintShare(images[2], box, shown.Paint);
        std::printf("crib: %.1f%% of the car's box (%d %d %d %d) takes its paint (%d %d %d)\n", share * 100.0f, box.X0,
                    box.Y0, box.X1, box.Y1, shown.Paint[0], shown.Paint[1], shown.Paint[2]);
        // The car is lit by the crib's light and stands above the menu's band along the screen's
        // foot, most of its body showing its paint (29 % measured; a car drawn black shows none of
        // it, one behind the menu a few per cent).
        EXPECT_GE(share, 0.2f) << "the crib's car shows its paint";
    }
}

} // namespace
