// The traffic of the demo race as the GL device draws it through the player's chase camera: the
// scripted car comes up behind the race's traffic and passes it. The run takes a shot every second
// through the race and prints at each the first player view's camera (view matrix, field of view,
// screen) and every traffic car the view draws (rotation and position); the shots checked are the
// ones whose logged places put a traffic car near the camera and in view. The test places the demo
// traffic body's box (as the demo data writes it) there, projects it with its own camera math and
// checks that the car's silhouette lies in that box: its body, in the hue of the paint its ride
// gives it (as the run prints it) and its glass, fills part of the box, and around the box nothing
// of it shows. The same check must refuse the box moved 1 m sideways or up.
// The test's projection is checked first on the player's own car, whose centre must fall on its body
// (its paint or its dark glass).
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

#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotLog.h"
#include "tools/DemoCarBodies.h"
#include "tools/ImageFile.h"

namespace
{
namespace fs = std::filesystem;

// Frames of 1/100 s from the boot: a shot every second from the start of the race to the finish of
// the scripted car's two laps (about frame 11370).
const int kFirstShot = 500;
const int kShotEvery = 100;
const int kShots = 109;
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=11320";
const int kBoundMs = 900000;
// A traffic car counts as near when its box's nearest corner is this close to the camera (m).
const float kNear = 40.0f;
// A traffic car alongside a racer, this close to it (m, centre to centre), hides it or is hidden by
// it from the chase camera, and is left out.
const float kAlongside = 4.0f;

bool AlongsideRacer(const ShotLog &s, const ShotCar &t)
{
    for (const auto &r : s.Cars)
        if (std::hypot(r[0] - t.Position[0], r[1] - t.Position[1]) < kAlongside) return true;
    return false;
}

using TrafficState = ShotCar; // its box is its physics box, which is not what is drawn

// Player 0's paint, as its racer line gives it; -1s when the shot has none.
std::array<int, 3> PlayerPaint(const ShotLog &s)
{
    for (const ShotCar &r : s.Racers)
        if (r.Index == s.PlayerCar) return {r.Paint[0], r.Paint[1], r.Paint[2]};
    return {-1, -1, -1};
}

struct Box
{
    float X0 = 1e9f, Y0 = 1e9f, X1 = -1e9f, Y1 = -1e9f;
    bool Contains(float x, float y) const { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }
    bool OnScreen(const ImageData &image) const
    {
        return X0 >= 0.0f && Y0 >= 0.0f && X1 < (float)image.Width && Y1 < (float)image.Height;
    }
};

// The screen box of the demo traffic body placed at a traffic car's logged place, its model moved
// by shift (in the car's own axes), grown by 2 pixels on each side for the edges' rasterising;
// false when a corner lies behind the camera.
bool ProjectTraffic(const ShotLog &s, const TrafficState &t, const float shift[3], Box *box, float *nearest)
{
    *nearest = 1e9f;
    for (int corner = 0; corner < 8; corner++)
    {
        float local[3];
        for (int a = 0; a < 3; a++)
            local[a] = ((corner >> a) & 1 ? DEMO_TRAFFIC_BODY_MAX[a] : DEMO_TRAFFIC_BODY_MIN[a]) + shift[a];
        float world[3];
        for (int i = 0; i < 3; i++)
            world[i] = t.Position[i] + local[0] * t.Rows[i] + local[1] * t.Rows[3 + i] + local[2] * t.Rows[6 + i];
        float x, y, depth;
        if (!ProjectToShot(s.Camera, world, &x, &y, &depth)) return false;
        box->X0 = std::min(box->X0, x), box->X1 = std::max(box->X1, x);
        box->Y0 = std::min(box->Y0, y), box->Y1 = std::max(box->Y1, y);
        *nearest = std::min(*nearest, depth);
    }
    box->X0 -= 2.0f, box->Y0 -= 2.0f, box->X1 += 2.0f, box->Y1 += 2.0f;
    return true;
}

// The screen box of the player's drawn body, grown by 2 pixels on each side for the edges'
// rasterising: the lower body (the ground to its highest top edge, nose to tail) and the roof of
// every racer body shape, as the log does not name the player's car type; empty when a point lies
// behind the camera. (Its logged box, the physics box raised to a roof, reaches well above the
// drawn roof from the chase camera, over the road ahead where the traffic stands.)
const char *const kRacerBodies[] = {"COUPE", "HATCH", "MUSCLE"};

void ProjectPlayerBody(const ShotLog &s, const ShotCar &car, Box *box)
{
    Box b;
    for (const char *type : kRacerBodies)
    {
        const DemoBodyShape *shape = FindDemoBodyShape(type);
        if (shape == nullptr) return;
        bVector3 lo, hi;
        GetDemoBodyBounds(*shape, &lo, &hi);
        float top = 0.0f;
        for (int i = 0; i < shape->TopCount; i++) top = std::max(top, shape->Top[i][1]);
        std::vector<std::array<float, 3>> points;
        for (int corner = 0; corner < 8; corner++)
            points.push_back({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? top : 0.0f});
        for (const float x : {shape->RoofFront, shape->RoofBack})
            for (const float y : {-shape->RoofHalfWidth, shape->RoofHalfWidth}) points.push_back({x, y, shape->Roof});
        for (const auto &local : points)
        {
            float world[3], x, y, depth;
            for (int i = 0; i < 3; i++)
                world[i] = car.Position[i] + local[0] * car.Rows[i] + local[1] * car.Rows[3 + i] + local[2] * car.Rows[6 + i];
            if (!ProjectToShot(s.Camera, world, &x, &y, &depth)) return;
            b.X0 = std::min(b.X0, x), b.X1 = std::max(b.X1, x);
            b.Y0 = std::min(b.Y0, y), b.Y1 = std::max(b.Y1, y);
        }
    }
    b.X0 -= 2.0f, b.Y0 -= 2.0f, b.X1 += 2.0f, b.Y1 += 2.0f;
    *box = b;
}

// Hue in degrees and saturation of a colour.
void HueSaturation(int r, int g, int b, float *hue, float *saturation)
{
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    *saturation = hi > 0 ? (float)(hi - lo) / (float)hi : 0.0f;
    float h = 0.0f;
    if (hi > lo)
    {
        const float d = (float)(hi - lo);
        if (hi == r)
            h = 60.0f * std::fmod((g - b) / d + 6.0f, 6.0f);
        else if (hi == g)
            h = 60.0f * ((b - r) / d + 2.0f);
        else
            h = 60.0f * ((r - g) / d + 4.0f);
    }
    *hue = h;
}

// A car body's pixel: the hue of its paint (within 25 degrees, strongly coloured, as the lighting
// leaves the hue of a strong paint), which none of the course, its verges, walls or sky has.
bool IsPaint(const ImageData &image, int x, int y, const int paint[3])
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    float ph, ps, h, s;
    HueSaturation(paint[0], paint[1], paint[2], &ph, &ps);
    HueSaturation(p[0], p[1], p[2], &h, &s);
    const float dh = std::fabs(std::fmod(h - ph + 540.0f, 360.0f) - 180.0f);
    return std::max({p[0], p[1], p[2]}) >= 24 && s >= 0.5f && dh <= 25.0f;
}

// A car's pixel: its paint, or its window glass (dark, blue-grey; with the cars' lighting off, as
// the pinned settings have it, nothing else drawn is so dark and blue: the road, the walls and the
// tyres are grey, the sky brighter).
bool IsBody(const ImageData &image, int x, int y, const int paint[3])
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + x) * 4];
    const bool glass = std::max({p[0], p[1], p[2]}) <= 64 && p[2] >= p[0] + 4;
    return glass || IsPaint(image, x, y, paint);
}

// Dark pixels inside a screen box and in a ring around it as wide as a third of the box on each
// side, counting only the pixels on the screen that the skip function leaves, and in the ring only
// those the ring's skip function leaves too; OnScreen counts the box's pixels on the screen, skipped
// or not.
struct SilhouetteCounts
{
    int OnScreen = 0, Inside = 0, InsideBody = 0, Ring = 0, RingBody = 0;
};

template <typename Skip, typename RingSkip>
SilhouetteCounts CountSilhouette(const ImageData &image, const Box &box, const int paint[3], Skip skip, RingSkip ringSkip)
{
    SilhouetteCounts c;
    const float rx = (box.X1 - box.X0) / 3.0f, ry = (box.Y1 - box.Y0) / 3.0f;
    for (int y = std::max(0, (int)(box.Y0 - ry)); y <= std::min((int)image.Height - 1, (int)(box.Y1 + ry)); y++)
        for (int x = std::max(0, (int)(box.X0 - rx)); x <= std::min((int)image.Width - 1, (int)(box.X1 + rx)); x++)
        {
            const bool inside = box.Contains(x + 0.5f, y + 0.5f);
            c.OnScreen += inside ? 1 : 0;
            if (skip(x, y) || (!inside && ringSkip(x, y))) continue;
            const int body = IsBody(image, x, y, paint) ? 1 : 0;
            if (inside)
                c.Inside++, c.InsideBody += body;
            else
                c.Ring++, c.RingBody += body;
        }
    return c;
}

// A silhouette lies in its box when its body (paint and glass) fills a quarter of the box's counted pixels at
// least and hardly anything of it (1 in 100 of the ring's pixels) shows around the box.
bool LiesInBox(const SilhouetteCounts &c) { return c.InsideBody * 4 >= c.Inside && c.RingBody * 100 <= c.Ring; }

class DemoRaceTrafficViewRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demotraffic"); }
};

TEST_F(DemoRaceTrafficViewRunTest, EachNearTrafficCarIsDrawnInsideTheBoxProjectedFromItsLoggedPlace)
{
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini");
    std::string frames = "VX_SCREENSHOT_FRAMES=";
    for (int i = 0; i < kShots; i++) frames += (i > 0 ? "," : "") + std::to_string(kFirstShot + i * kShotEvery);
    int code = -1;
    const std::string out =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, frames,
             "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << out;
    const std::map<int, ShotLog> shots = ReadShotLogs(out);

    int checked = 0, shotsWithTraffic = 0;
    for (int i = 0; i < kShots; i++)
    {
        const int frame = kFirstShot + i * kShotEvery;
        const auto found = shots.find(frame);
        ASSERT_NE(found, shots.end()) << "no state printed for frame " << frame;
        const ShotLog &s = found->second;
        ASSERT_TRUE(s.HasCamera && s.PlayerCar >= 0) << frame;
        // Only the shots whose logged places put a traffic car near the camera are looked at.
        bool near = false;
        for (const TrafficState &t : s.Traffic)
        {
            Box box;
            float nearest = 0.0f;
            const float none[3] = {0.0f, 0.0f, 0.0f};
            near = near || (ProjectTraffic(s, t, none, &box, &nearest) && nearest <= kNear && !AlongsideRacer(s, t));
        }
        if (!near) continue;
        char name[32];
        std::snprintf(name, sizeof(name), "qrvh2%03d.tga", i);
        ImageData image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(Data(name).c_str(), &image, &error)) << name << ": " << error;
        const int checkedBefore = checked;
        ASSERT_EQ(s.Camera.Width, (int)image.Width);
        ASSERT_EQ(s.Camera.Height, (int)image.Height);

        // The test's own projection puts the player's car centre on its body.
        float px, py, depth;
        ASSERT_TRUE(ProjectToShot(s.Camera, s.Player, &px, &py, &depth)) << frame;
        EXPECT_TRUE(IsBody(image, (int)px, (int)py, PlayerPaint(s).data())) << frame << ": the player's car projects to " << px << ", " << py;

        // The other racers' pixels, within 3 m of each, are not counted, nor the player's car's in
        // front of the camera: the screen box of its drawn body.
        std::vector<std::array<float, 3>> racers;
        for (const auto &r : s.Cars)
            if (std::hypot(r[0] - s.Player[0], r[1] - s.Player[1]) > 0.5f &&
                ProjectToShot(s.Camera, r.data(), &px, &py, &depth))
                racers.push_back({px, py, 3.0f * (float)s.Camera.Width * 0.5f / depth});
        Box player;
        for (const ShotCar &r : s.Racers)
            if (r.Index == s.PlayerCar) ProjectPlayerBody(s, r, &player);
        auto nearRacer = [&](int x, int y) {
            for (const auto &r : racers)
                if (std::hypot(x - r[0], y - r[1]) < r[2]) return true;
            return player.Contains(x + 0.5f, y + 0.5f);
        };

        auto skip = [&](int x, int y) { return UnderHud(image, x, y) || nearRacer(x, y); };

        for (const TrafficState &t : s.Traffic)
        {
            Box box;
            float nearest = 0.0f;
            const float none[3] = {0.0f, 0.0f, 0.0f};
            if (!ProjectTraffic(s, t, none, &box, &nearest) || nearest > kNear || AlongsideRacer(s, t)) continue;
            // Only what the screen shows counts, off the HUD and away from the racers: a car partly
            // off the screen is judged on its part on it, and a car with under 200 such pixels in
            // its box, or under a third of its box's pixels on the screen, is left out (mostly
            // behind a racer or the HUD).
            ASSERT_GE(t.Paint[0], 0) << frame << ": traffic car " << t.Index << " has no paint printed";
            // Around the box, the other traffic cars' boxes are not counted: their glass is as dark
            // as this car's, and one driving beside or just ahead of it shows in its ring.
            std::vector<Box> others;
            for (const TrafficState &o : s.Traffic)
            {
                Box other;
                float otherNearest = 0.0f;
                if (o.Index != t.Index && ProjectTraffic(s, o, none, &other, &otherNearest)) others.push_back(other);
            }
            auto nearOther = [&](int x, int y) {
                for (const Box &o : others)
                    if (o.Contains(x + 0.5f, y + 0.5f)) return true;
                return false;
            };
            const SilhouetteCounts c = CountSilhouette(image, box, t.Paint, skip, nearOther);
            if (c.Inside < 200 || c.Inside * 3 < c.OnScreen) continue;
            checked++;
            EXPECT_TRUE(LiesInBox(c)) << frame << ": traffic car " << t.Index << " at depth " << nearest << " fills "
                                      << c.InsideBody << " of " << c.Inside << " pixels of its box " << box.X0
                                      << ".." << box.X1 << " x " << box.Y0 << ".." << box.Y1 << " and shows on "
                                      << c.RingBody << " of " << c.Ring << " around it";
            // The check tells a box 1 m off, where the whole car is on the screen (off it, a moved
            // box may lose only pixels nobody sees).
            if (!box.OnScreen(image)) continue;
            const float shifts[2][3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
            for (const auto &shift : shifts)
            {
                Box moved;
                float movedNearest = 0.0f;
                if (!ProjectTraffic(s, t, shift, &moved, &movedNearest)) continue;
                EXPECT_FALSE(LiesInBox(CountSilhouette(image, moved, t.Paint, skip, nearOther)))
                    << frame << ": traffic car " << t.Index << " also lies in its box moved by " << shift[1]
                    << " m sideways and " << shift[2] << " m up";
            }
        }
        shotsWithTraffic += checked > checkedBefore ? 1 : 0;
    }
    // The scripted car meets traffic on the road more than once in its two laps.
    EXPECT_GE(shotsWithTraffic, 2) << "traffic near and in view in " << shotsWithTraffic << " of the shots";
}
} // namespace
