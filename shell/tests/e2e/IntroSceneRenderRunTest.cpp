// The demo event launched from the front end (the main menu's quick race, then the car select's
// start), drawn on the GL device under the software rasteriser: the race plays its intro scene,
// filmed by the scene's own camera track "Track 0", and the chase camera takes over at the
// countdown. Screenshots on each side of the track's cut and after the hand-over match their
// references (shell/tests/data, compared as the renderer's references are; VX_WRITE_REFERENCES
// writes them anew). Measured on their own, from the demo data and what the run printed at each
// shot (the scene's time, where the cars and actors stand): on each side of the cut a car's centre
// lies where "Track 0"'s key at that time puts it (its eye, look and lens, evaluated here as the
// key describes them), and the intro's actors and the garage door are drawn inside the boxes
// projected from their solids' bounds. The run recorded on GL plays back in step on the recording
// device, every frame's world hash matching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringHash.h"
#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "shell/tests/e2e/ShotLog.h"
#include "tools/DemoCameraTracks.h"
#include "tools/DemoCarBodies.h"
#include "tools/DemoSceneMeshes.h"
#include "tools/DemoSceneData.h"
#include "tools/DemoTextureData.h"
#include "tools/DemoWorldAnimations.h"
#include "tools/DemoTrack.h"
#include "tools/ImageFile.h"

namespace
{
// Frames count from the car select's coming up (its signal "carselect", after the boot screens'
// 2830 or so frames, 3230 outside Europe, and the quick race's set-up screens); the car is taken
// at frame 100 and the transmission at frame 160, which launches the race; the intro starts about
// frame 183. A rendered frame takes 35 ms of scene time: the cut of "Track 0" (parameter 0.7 of
// the 10 s scene, 7 s) falls between frames 382 (6.965 s) and 384 (7.035 s), the countdown (8 s)
// about frame 411; the chase shot is taken during the countdown.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=4700";
enum
{
    SHOT_HIGH,
    SHOT_BEFORE_CUT,
    SHOT_AFTER_CUT,
    SHOT_CHASE,
    SHOT_COUNT,
};
// The first shot comes early in the intro, the camera high over the grid looking across the course
// at the land beyond its left wall.
const int kShotFrames[SHOT_COUNT] = {257, 382, 384, 467};
const char *const kShotNames[SHOT_COUNT] = {"intro-high", "intro-before-cut", "intro-after-cut", "intro-chase"};
const char *const kShotFiles[SHOT_COUNT] = {"qrvh2000.tga", "qrvh2001.tga", "qrvh2002.tga", "qrvh2003.tga"};
const int kBoundMs = 600000;

struct V3
{
    double x = 0, y = 0, z = 0;
};
V3 operator+(const V3 &a, const V3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(const V3 &a, const V3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(const V3 &a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const V3 &a, const V3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3 &a, const V3 &b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(const V3 &a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
V3 FromKey(const float p[3]) { return {p[0], p[1], p[2]}; }

// The intro's frame: its origin on the start line (track distance 0, on the flat course), x along
// the track there, y to its left.
struct SceneFrame
{
    V3 Origin, X, Y;
    V3 ToWorld(const V3 &p) const { return Origin + X * p.x + Y * p.y + V3{0, 0, p.z}; }
};

SceneFrame IntroSceneFrame()
{
    const bVector2 o = GetDemoTrackPoint(0.0f, 0.0f);
    const bVector2 d = GetDemoTrackDirection(0.0f);
    SceneFrame f;
    f.Origin = {o.x, o.y, 0.0};
    f.X = Unit({d.x, d.y, 0.0});
    f.Y = {-f.X.y, f.X.x, 0.0};
    return f;
}

// What the run printed at a shot: the scene's time, the cars, the actors' nodes and the door.
struct ShotState
{
    float SceneTime = -1.0f;
    std::vector<V3> Cars;
    std::vector<int> CarIndices; // each car's world index, in the order of Cars
    std::map<uint32_t, V3> Actors;
    bool HasDoor = false;
    V3 Door;
};

ShotState ReadShotState(const std::string &out, int frame)
{
    ShotState s;
    std::istringstream lines(out);
    std::string line;
    const std::string prefix = "shot " + std::to_string(frame) + ": ";
    while (std::getline(lines, line))
    {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const char *rest = line.c_str() + prefix.size();
        unsigned hash = 0;
        int car = 0;
        float t = 0, x = 0, y = 0, z = 0;
        if (std::sscanf(rest, "scene %x time %f", &hash, &t) == 2)
            s.SceneTime = t;
        else if (std::sscanf(rest, "car %d at %f %f %f", &car, &x, &y, &z) == 4)
            s.Cars.push_back({x, y, z}), s.CarIndices.push_back(car);
        else if (std::sscanf(rest, "actor %x at %f %f %f", &hash, &x, &y, &z) == 4)
            s.Actors[hash] = {x, y, z};
        else if (std::sscanf(rest, "door panel at %f %f %f", &x, &y, &z) == 3)
            s.HasDoor = true, s.Door = {x, y, z};
    }
    return s;
}

// Whether state a (0 start, 1 end) of one key equals state b of another: the same tangent length,
// lens, camera type and spaces, and the same eye and look points.
bool SameState(const CameraKey &k, int a, const CameraKey &n, int b)
{
    if (k.TangentLength[a] != n.TangentLength[b] || k.Lens[a] != n.Lens[b] || k.CameraType != n.CameraType ||
        k.EyeSpace != n.EyeSpace || k.LookSpace != n.LookSpace)
        return false;
    for (int i = 0; i < 3; i++)
        if (std::fabs(k.Eye[a][i] - n.Eye[b][i]) > 1e-5f || std::fabs(k.Look[a][i] - n.Look[b][i]) > 1e-5f) return false;
    return true;
}

// The slope of a key's eye or look path at one end: the key's own change, blended with the
// neighbour's where the two join without a cut (spans weighted as the track's keys are spaced).
V3 Tangent(const std::vector<CameraKey> &keys, size_t i, int end, bool look)
{
    const CameraKey &k = keys[i];
    auto delta = [look](const CameraKey &c) { return look ? FromKey(c.Look[1]) - FromKey(c.Look[0]) : FromKey(c.Eye[1]) - FromKey(c.Eye[0]); };
    auto span = [&keys](size_t j) { return (j + 1 < keys.size() ? keys[j + 1].Parameter : 1.0f) - keys[j].Parameter; };
    const double l = k.TangentLength[end];
    const bool hasNeighbour = end == 0 ? i > 0 : i + 1 < keys.size();
    if (k.CameraType == 0) return {};
    if (hasNeighbour)
    {
        const size_t j = end == 0 ? i - 1 : i + 1;
        const CameraKey &n = keys[j];
        if (n.CameraType != 0 && SameState(k, end, n, 1 - end))
        {
            const double sk = span(i), sn = span(j);
            const double b = sk / (sn + sk), d = sn > 0.000001 ? sk * b / sn : b;
            return delta(n) * (d * l) + delta(k) * ((1 - b) * l);
        }
    }
    return delta(k) * l;
}

// A cubic from a start value and slope to an end value and slope, at f.
V3 Hermite(const V3 &p0, const V3 &m0, const V3 &p1, const V3 &m1, double f)
{
    const double f2 = f * f, f3 = f2 * f;
    return p0 * (2 * f3 - 3 * f2 + 1) + m0 * (f3 - 2 * f2 + f) + p1 * (-2 * f3 + 3 * f2) + m1 * (f3 - f2);
}

struct CameraPose
{
    V3 Eye, Look;
    int Fov = 0; // 65536 a turn
    size_t Key = 0;
};

// "Track 0" of the intro at a scene time: the key whose interval holds the track parameter, its
// eye and look at the fraction through that interval in the scene's frame, the field of view of
// its lens (2 atan(15.96 mm / lens), truncated to a whole angle unit).
CameraPose EvaluateIntroTrack(const CameraTrackDesc &track, float sceneTime, const SceneFrame &frame)
{
    const std::vector<CameraKey> &keys = track.Keys;
    const float t = sceneTime / (DEMO_INTRO_LENGTH_FRAMES / 30.0f);
    size_t i = 0;
    for (size_t k = 1; k < keys.size(); k++)
        if (keys[k].Parameter <= t) i = k;
    const CameraKey &k = keys[i];
    const double start = k.Parameter, end = i + 1 < keys.size() ? keys[i + 1].Parameter : 1.0;
    const double f = (t - start) / (end - start);
    CameraPose pose;
    pose.Key = i;
    pose.Eye = frame.ToWorld(Hermite(FromKey(k.Eye[0]), Tangent(keys, i, 0, false), FromKey(k.Eye[1]),
                                     Tangent(keys, i, 1, false), f));
    pose.Look = frame.ToWorld(Hermite(FromKey(k.Look[0]), Tangent(keys, i, 0, true), FromKey(k.Look[1]),
                                      Tangent(keys, i, 1, true), f));
    const double lens = k.Lens[0] + (k.Lens[1] - k.Lens[0]) * f;
    pose.Fov = (int)(2.0 * std::atan2(15.96, lens) * 65536.0 / (2.0 * M_PI));
    return pose;
}

// Where a world point falls on the player's view (pixels from the top left), as the view's
// projection maps it: the horizontal angle is the field of view widened by 1.1, the vertical one
// the field of view times the screen's height over width, widened by 1.1 / 0.8695652.
bool Project(const CameraPose &pose, const V3 &p, int w, int h, double *px, double *py)
{
    const V3 forward = Unit(pose.Look - pose.Eye);
    const V3 right = Unit(Cross(forward, {0, 0, 1}));
    const V3 up = Cross(right, forward);
    const V3 d = p - pose.Eye;
    const double z = Dot(d, forward);
    if (z <= 0.1) return false;
    const double unit = 2.0 * M_PI / 65536.0;
    const double aspect = (double)h / w * (1.1 / 0.8695652);
    const double xScale = 1.0 / std::tan((int)(pose.Fov * 1.1 * 0.5) * unit);
    const double yScale = 1.0 / std::tan((int)(pose.Fov * aspect * 0.5) * unit);
    *px = w * 0.5 * (1.0 + xScale * Dot(d, right) / z);
    *py = h * 0.5 * (1.0 - yScale * Dot(d, up) / z);
    return true;
}

struct Rgb
{
    int R, G, B;
};

Rgb PixelAt(const ImageData &image, int x, int y)
{
    const uint8_t *p = &image.Rgba[((size_t)y * image.Width + (size_t)x) * 4];
    return {p[0], p[1], p[2]};
}

// A car's cabin: its dark glass (blue-black, up to about 55 a channel where the light falls on
// it), or its pillars and roof in the car's paint (every racer's paint is a strong colour, unlike
// the grey road, walls and sky behind the cabin).
bool IsCarCabin(const Rgb &c)
{
    const int hi = std::max({c.R, c.G, c.B}), lo = std::min({c.R, c.G, c.B});
    const bool glass = c.R + c.G + c.B < 165 && c.B >= c.R;
    const bool paint = hi >= 50 && (hi - lo) * 2 >= hi;
    return glass || paint;
}

// A pixel rectangle.
struct Box
{
    double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
    void Add(double x, double y) { X0 = std::min(X0, x), Y0 = std::min(Y0, y), X1 = std::max(X1, x), Y1 = std::max(Y1, y); }
    bool Holds(double x, double y, double margin) const
    {
        return x >= X0 - margin && x <= X1 + margin && y >= Y0 - margin && y <= Y1 + margin;
    }
};

// The run of pixels passing a test through (x, y) along a row (dx 1) or a column (dy 1), as its
// first and last pixel centres; false when (x, y) does not pass.
template <typename Test>
bool RunThrough(const ImageData &image, int x, int y, int dx, int dy, Test test, double *first, double *last)
{
    const int w = (int)image.Width, h = (int)image.Height;
    if (x < 0 || y < 0 || x >= w || y >= h || !test(PixelAt(image, x, y))) return false;
    int a = 0, b = 0;
    while (x - (a + 1) * dx >= 0 && y - (a + 1) * dy >= 0 && test(PixelAt(image, x - (a + 1) * dx, y - (a + 1) * dy))) a++;
    while (x + (b + 1) * dx < w && y + (b + 1) * dy < h && test(PixelAt(image, x + (b + 1) * dx, y + (b + 1) * dy))) b++;
    *first = (dx ? x : y) - a + 0.5;
    *last = (dx ? x : y) + b + 0.5;
    return true;
}

// A point on a demo car's centre line above its position: a quarter of the body's height below
// its roof, the middle of its roof along it (the body is symmetric about its width, and no wheel
// covers the cabin).
V3 DemoCarCabinCentre(const DemoBodyShape &shape)
{
    bVector3 lo, hi;
    GetDemoBodyBounds(shape, &lo, &hi);
    return {(shape.RoofFront + shape.RoofBack) * 0.5, (lo.y + hi.y) * 0.5, hi.z - (hi.z - lo.z) * 0.25};
}

// The racers' body shape of a car by its logged box: the one whose length is nearest the box's
// (the three differ by 0.4 m; the box is the car's collision shape, within 0.2 m of its body's).
const DemoBodyShape *RacerShapeOfBox(const ShotCar &car)
{
    const DemoBodyShape *best = nullptr;
    float bestDiff = 0.2f;
    for (const char *name : {"COUPE", "HATCH", "MUSCLE"})
    {
        const DemoBodyShape *shape = FindDemoBodyShape(name);
        const float diff = std::fabs((car.Max[0] - car.Min[0]) - (shape->Front - shape->Rear));
        if (diff <= bestDiff) best = shape, bestDiff = diff;
    }
    return best;
}

// The projected rectangle of a solid's bounds about a point standing on the ground: the box is
// widened to the circle its corners turn on, so that its heading does not matter.
Box ProjectedSolid(const CameraPose &pose, const V3 &at, const DemoWorldModelSolid &solid, int w, int h)
{
    const double r = std::hypot(solid.HalfX, solid.HalfY);
    Box box;
    for (int i = 0; i < 8; i++)
    {
        const V3 corner = at + V3{i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? solid.Height : 0.0};
        double px = 0, py = 0;
        if (Project(pose, corner, w, h, &px, &py)) box.Add(px, py);
    }
    return box;
}

const DemoWorldModelSolid *FindSolid(const char *name)
{
    for (const DemoWorldModelSolid &s : GetDemoWorldModelSolids())
        if (std::string(s.Name) == name) return &s;
    return nullptr;
}

class IntroSceneRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("introrender"); }
};

TEST_F(IntroSceneRenderRunTest, TheIntroIsFilmedByItsSceneTrackAcrossTheCutAndHandedToTheChaseCamera)
{
    namespace fs = std::filesystem;
    // The render options are pinned (the demo race's settings) with the crowd on: scene actors and
    // world models are drawn only with it.
    fs::create_directories(Runner.Base + "/config/vexorun");
    {
        std::ifstream in(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini");
        std::ofstream out(Runner.Base + "/config/vexorun/settings.ini");
        std::string line;
        while (std::getline(in, line)) out << (line == "g_CrowdEnable=0" ? "g_CrowdEnable=1" : line) << "\n";
    }
    std::string frames = "VX_SCREENSHOT_AFTER=";
    for (int f : kShotFrames) frames += "carselect:" + std::to_string(f) + ",";
    int code = -1;
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, frames,
             "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoIntroRace.inputscript"), "VX_RENDER_DEVICE=gl",
             "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;
    // The race came from the front end: the quick race, then the car select's start.
    ASSERT_NE(drawn.find("MAIN MENU: accepted option 2"), std::string::npos) << drawn;
    ASSERT_NE(drawn.find("CAR SELECT: start race"), std::string::npos) << drawn;

    ImageData shots[SHOT_COUNT];
    ShotState states[SHOT_COUNT];
    int shotFrames[SHOT_COUNT] = {};
    std::string error;
    for (int i = 0; i < SHOT_COUNT; i++)
    {
        SCOPED_TRACE(kShotNames[i]);
        ASSERT_TRUE(ReadImageFile(Data(kShotFiles[i]).c_str(), &shots[i], &error)) << error << "\n" << drawn;
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, shots[i], kShotNames[i]);
        const int frame = ShotFrameAfterSignal(drawn, "carselect", kShotFrames[i]);
        ASSERT_GT(frame, 0) << drawn;
        states[i] = ReadShotState(drawn, frame);
        shotFrames[i] = frame;
    }
    // The intro films the first two shots, the last comes after it handed the race to the countdown.
    const float length = DEMO_INTRO_LENGTH_FRAMES / 30.0f;
    const float countdown = DEMO_INTRO_COUNTDOWN_START_FRAME / 30.0f;
    ASSERT_GT(states[SHOT_BEFORE_CUT].SceneTime, 0.0f) << drawn;
    ASSERT_GT(states[SHOT_AFTER_CUT].SceneTime, 0.0f) << drawn;
    EXPECT_LT(states[SHOT_AFTER_CUT].SceneTime, countdown);
    EXPECT_TRUE(states[SHOT_CHASE].SceneTime < 0.0f || states[SHOT_CHASE].SceneTime > countdown)
        << "the chase shot comes after the countdown's start";
    EXPECT_NE(drawn.find("HUD 1: Countdown \"3\""), std::string::npos);

    // On each side of the cut: the track's key there, and the car nearest the camera among those
    // whose projected centre is in the picture. Its centre (on its centre line, in the middle of its
    // cabin) lands on its cabin, and the cabin's run along that row is centred on it, to 2
    // pixels (the shots look along the car's column, so the cabin is symmetric about it). The centre
    // is taken from the car's own body, known by the box the shot logs for it.
    const CameraTrackDesc track = GetDemoIntroCameraTrack();
    const SceneFrame frame = IntroSceneFrame();
    const std::map<int, ShotLog> logs = ReadShotLogs(drawn);
    const size_t cutKey = 2;
    ASSERT_EQ(track.Keys.size(), 3u);
    ASSERT_NEAR(track.Keys[cutKey].Parameter * length, 7.0f, 0.001f);
    for (int s = SHOT_BEFORE_CUT; s <= SHOT_AFTER_CUT; s++)
    {
        SCOPED_TRACE(kShotNames[s]);
        const ImageData &image = shots[s];
        const CameraPose pose = EvaluateIntroTrack(track, states[s].SceneTime, frame);
        EXPECT_EQ(pose.Key, s == SHOT_BEFORE_CUT ? cutKey - 1 : cutKey);
        double best = 1e9, px = 0, py = 0;
        V3 nearest;
        ASSERT_TRUE(logs.count(shotFrames[s])) << drawn;
        const std::vector<ShotCar> &racers = logs.at(shotFrames[s]).Racers;
        for (size_t c = 0; c < states[s].Cars.size(); c++)
        {
            const V3 &car = states[s].Cars[c];
            const DemoBodyShape *shape = nullptr;
            for (const ShotCar &r : racers)
                if (r.Index == states[s].CarIndices[c]) shape = RacerShapeOfBox(r);
            if (shape == nullptr) continue; // not drawn in the view, or of no racer's body
            const V3 centre = car + DemoCarCabinCentre(*shape);
            double x = 0, y = 0;
            const double d = Dot(centre - pose.Eye, centre - pose.Eye);
            if (!Project(pose, centre, (int)image.Width, (int)image.Height, &x, &y) || d >= best) continue;
            if (x < 40 || y < 40 || x > image.Width - 40 || y > image.Height - 60) continue;
            best = d, px = x, py = y, nearest = car;
        }
        ASSERT_LT(best, 1e9) << "no car in view";
        SCOPED_TRACE("car at " + std::to_string(nearest.x) + " " + std::to_string(nearest.y) + ", projected to " +
                     std::to_string(px) + " " + std::to_string(py));
        double left = 0, right = 0;
        ASSERT_TRUE(RunThrough(image, (int)px, (int)py, 1, 0, IsCarCabin, &left, &right)) << "not on the car's cabin";
        EXPECT_NEAR((left + right) * 0.5, px, 2.0) << left << ".." << right;
        EXPECT_GT(right - left, 10.0);
    }

    // After the cut the shot looks back at the grid past the figure and the podium, the garage door
    // at its side and the flag across the road: each one's pixels (its solid's colour, two or more together) lie within the box
    // projected from its solid's bounds about where it stands, to 2 pixels, and some of them show.
    {
        const ImageData &image = shots[SHOT_AFTER_CUT];
        const ShotState &state = states[SHOT_AFTER_CUT];
        const CameraPose pose = EvaluateIntroTrack(track, state.SceneTime, frame);
        const int w = (int)image.Width, h = (int)image.Height;
        struct Item
        {
            const char *Name;
            const char *Solid;
            bool (*Colour)(const Rgb &);
            bool Found;
            V3 At;
        };
        auto find = [&state](uint32_t id, V3 *at) {
            const auto it = state.Actors.find(id);
            if (it == state.Actors.end()) return false;
            *at = it->second;
            return true;
        };
        Item items[4] = {
            {"figure", DEMO_SCENE_CHARACTER_MODEL,
             [](const Rgb &c) { return c.R > 80 && c.B > 80 && c.G * 2 < std::min(c.R, c.B) && std::abs(c.R - c.B) < 40; },
             false, {}},
            {"podium", DEMO_SCENE_STATIC_MODEL,
             [](const Rgb &c) { return c.R > 120 && c.G * 10 > c.R * 3 && c.G * 10 < c.R * 7 && c.B * 4 < c.R; }, false, {}},
            {"door", "DEMO_GARAGE_PANEL",
             [](const Rgb &c) { return c.G > 80 && c.B > 80 && c.R * 2 < std::min(c.G, c.B) && std::abs(c.G - c.B) < 40; },
             state.HasDoor, state.Door},
        };
        // The cars are painted in strong colours that the items' colours may share: the pixels of
        // the boxes projected about each car (the largest racer's body, any heading) are left out.
        DemoWorldModelSolid carSolid = {"car", 0.0f, 0.0f, 0.0f, 0};
        for (const char *type : {"COUPE", "HATCH", "MUSCLE"})
        {
            bVector3 lo, hi;
            GetDemoBodyBounds(*FindDemoBodyShape(type), &lo, &hi);
            carSolid.HalfX = std::max({carSolid.HalfX, hi.x, -lo.x});
            carSolid.HalfY = std::max({carSolid.HalfY, hi.y, -lo.y});
            carSolid.Height = std::max(carSolid.Height, hi.z);
        }
        std::vector<Box> carBoxes;
        for (const V3 &car : state.Cars) carBoxes.push_back(ProjectedSolid(pose, car, carSolid, w, h));
        auto onCar = [&carBoxes](int x, int y) {
            for (const Box &b : carBoxes)
                if (b.Holds(x + 0.5, y + 0.5, 1.0)) return true;
            return false;
        };
        items[0].Found = find(bStringHash("DemoIntro_Girl"), &items[0].At);
        items[1].Found = find(bStringHash("DemoIntro_Podium"), &items[1].At);
        // The waving flag beside the road, where the demo data places it: its cloth hangs from the
        // default skeleton's bone, within a metre of that place, and turns about the vertical.
        float flagPlace[3];
        GetDemoFlagPlace(flagPlace);
        items[3] = {"flag", "DEMO_FLAG", [](const Rgb &c) { return c.R > 150 && c.G > 150 && c.B * 3 < c.G; }, true,
                    {flagPlace[0], flagPlace[1], flagPlace[2]}};
        for (Item &item : items)
        {
            SCOPED_TRACE(item.Name);
            ASSERT_TRUE(item.Found) << drawn;
            const DemoWorldModelSolid *found = FindSolid(item.Solid);
            ASSERT_NE(found, nullptr);
            DemoWorldModelSolid solid = *found;
            if (&item == &items[3]) solid.HalfX += 1.0f;
            const Box box = ProjectedSolid(pose, item.At, solid, w, h);
            int inside = 0, outside = 0;
            std::string stray;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                {
                    if (!item.Colour(PixelAt(image, x, y)) || onCar(x, y)) continue;
                    // A lone pixel of the colour is an edge's sparkle, not a surface.
                    const bool joined = (x > 0 && item.Colour(PixelAt(image, x - 1, y))) ||
                                        (x + 1 < w && item.Colour(PixelAt(image, x + 1, y))) ||
                                        (y > 0 && item.Colour(PixelAt(image, x, y - 1))) ||
                                        (y + 1 < h && item.Colour(PixelAt(image, x, y + 1)));
                    if (!joined) continue;
                    if (box.Holds(x + 0.5, y + 0.5, 2.0))
                        inside++;
                    else if (outside++ < 4)
                        stray += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            SCOPED_TRACE("box " + std::to_string(box.X0) + ".." + std::to_string(box.X1) + " x " + std::to_string(box.Y0) +
                         ".." + std::to_string(box.Y1));
            EXPECT_GT(inside, 20);
            EXPECT_EQ(outside, 0) << "pixels outside it:" << stray;
        }
    }

    // The high shot shows no void: every pixel is drawn (the sky's dome closes round the camera,
    // its ground beyond the course's walls), so none is the screen's clear black but for the
    // black-skinned cars and the scene's actors' dark parts, within the boxes projected about
    // where they stand.
    {
        const ImageData &image = shots[SHOT_HIGH];
        const ShotState &state = states[SHOT_HIGH];
        ASSERT_GT(state.SceneTime, 0.0f) << "the intro films the shot";
        const CameraPose pose = EvaluateIntroTrack(track, state.SceneTime, frame);
        const int w = (int)image.Width, h = (int)image.Height;
        // A car's box: its body about its position, from below its wheels to above its roof.
        const DemoWorldModelSolid car = {"car", 2.3f, 1.0f, 2.4f, 0u};
        std::vector<Box> cars;
        for (const V3 &at : state.Cars) cars.push_back(ProjectedSolid(pose, at - V3{0, 0, 0.8}, car, w, h));
        for (const auto &actor : state.Actors)
            for (const char *model : {DEMO_SCENE_CHARACTER_MODEL, DEMO_SCENE_STATIC_MODEL})
                if (const DemoWorldModelSolid *solid = FindSolid(model))
                    cars.push_back(ProjectedSolid(pose, actor.second, *solid, w, h));
        int voids = 0;
        std::string where;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                const Rgb c = PixelAt(image, x, y);
                if (std::max({c.R, c.G, c.B}) > 3) continue;
                bool onCar = false;
                for (const Box &b : cars) onCar = onCar || b.Holds(x + 0.5, y + 0.5, 3.0);
                if (!onCar && voids++ < 4) where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        EXPECT_EQ(voids, 0) << "undrawn pixels:" << where;
    }

    // The run recorded on GL plays back on the recording device with every world hash matching.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string recorded = Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=0", kExitFrames, "VX_VIRTUAL_CLOCK=100",
                                      "VX_RENDER_DEVICE=record"},
                                     "record", &code, kBoundMs);
    EXPECT_EQ(code, 0) << recorded;
    EXPECT_NE(recorded.find("CAR SELECT: start race"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("joylog: playback in step"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("departed"), std::string::npos) << recorded;
}
} // namespace
