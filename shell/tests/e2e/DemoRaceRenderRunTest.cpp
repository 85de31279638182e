// The demo race as the GL device draws it, on the built program and the demo
// data under the software rasteriser, driven by the demo input script to the
// finish, with render options pinned in its settings file (no detection):
// screenshots of the countdown's "2", on the grid, mid-lap, of the split at the
// start of lap 2, at the finish and of the race-over message match their references
// (shell/tests/data, compared as the renderer's references are; VX_WRITE_REFERENCES
// writes them anew); the grid shot shows the course from the chase camera (the road ahead, the verge
// either side) and the human's car on it in front of the camera, measured on
// its own; the results, shot after their screen opens, show every row's texts
// in full over whatever the race's HUD still draws; and the drawing leaves the
// world alone (the run recorded on GL plays back in step on the recording
// device, every frame's world hash matching).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/tests/gl/ReferenceImage.h"
#include "shell/tests/e2e/ProgramRunTest.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoHudData.h"
#include "tools/DemoTrackMap.h"
#include "tools/ImageFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{
// Frames are of 1/100 s: the race starts on frame 290, stands paused for 200 frames on the first lap, and the
// scripted car, starting last of the six, crosses the finish line 1:47.57 of race time later, about 11,247 frames
// in. The shots are taken halfway through the countdown's "2" (it shows from about frame 108 to 195, its
// digit then about twice its size), on the grid after the start, on the
// first lap, while the split and lap time show at the start of lap 2 (it begins about frame 6036), at the line, its
// gate beside the car, and with the race-over message.
const char *const kExitFrames = "VX_EXIT_AFTER_FRAMES=16000";
const char *const kShotFrames = "VX_SCREENSHOT_FRAMES=150,420,2600,6080,11370,11395";
// And the results, 1.5 s after their screen opens (they show for 3 s, totals first), wherever the
// race ends: the shot after all the others.
const char *const kResultsShot = "VX_SCREENSHOT_AFTER=results:150";
// A whole race drawn by the software rasteriser takes about a minute on a quiet machine and several on a busy one.
const int kBoundMs = 900000;
enum
{
    SHOT_COUNTDOWN,
    SHOT_GRID,
    SHOT_MIDLAP,
    SHOT_LAP2_SPLIT,
    SHOT_FINISH,
    SHOT_RACE_OVER,
    SHOT_COUNT,
};
const int kShotFrameNumbers[SHOT_COUNT] = {150, 420, 2600, 6080, 11370, 11395};
const char *const kShotNames[SHOT_COUNT] = {"demorace-countdown", "demorace-grid",   "demorace-midlap",
                                            "demorace-lap2split", "demorace-finish", "demorace-raceover"};
const char *const kShotFiles[SHOT_COUNT] = {"qrvh2000.tga", "qrvh2001.tga", "qrvh2002.tga",
                                            "qrvh2003.tga", "qrvh2004.tga", "qrvh2005.tga"};

// The HUD texts the run printed (its trace of what the player reads) before the shot of a frame.
std::string HudTextsBefore(const std::string &out, int frame)
{
    const size_t shot = out.find("shot " + std::to_string(frame) + ": ");
    return out.substr(0, shot == std::string::npos ? out.size() : shot);
}

// The last text the trace gave an object before that point; empty when none.
std::string LastHudText(const std::string &printed, const char *object)
{
    const std::string key = std::string("HUD 1: ") + object + " \"";
    const size_t at = printed.rfind(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return printed.substr(from, printed.find('"', from) - from);
}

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

// A colour of a paint's hue: within 20 degrees of it, with at least half its saturation and not too
// dark for a hue to mean anything (unlit, the car shows its skin as the compositor painted it).
float HueOf(const Rgb &c, float *saturation)
{
    const int hi = std::max({c.R, c.G, c.B}), lo = std::min({c.R, c.G, c.B});
    *saturation = hi > 0 ? (float)(hi - lo) / (float)hi : 0.0f;
    if (hi == lo) return 0.0f;
    const float d = (float)(hi - lo);
    const float h = hi == c.R ? (c.G - c.B) / d : (hi == c.G ? 2.0f + (c.B - c.R) / d : 4.0f + (c.R - c.G) / d);
    return std::fmod(h * 60.0f + 360.0f, 360.0f);
}
bool TakesPaint(const Rgb &c, const Rgb &paint)
{
    float s = 0.0f, ps = 0.0f;
    const float h = HueOf(c, &s), ph = HueOf(paint, &ps);
    return std::max({c.R, c.G, c.B}) >= 20 && s >= ps * 0.5f && std::fabs(std::fmod(h - ph + 540.0f, 360.0f) - 180.0f) <= 20.0f;
}

// The verge is green above red and blue.
bool IsVerge(const Rgb &c) { return c.G > c.R + 20 && c.G > c.B + 20; }

// What the run printed of a shot: player 0's engine against its tachometer and where the cars stand.
struct ShotState
{
    float Rpm = -1.0f, MaxRpm = 0.0f;
    int TachClass = -1;
    float PlayerX = 0.0f, PlayerY = 0.0f;
    int Player = -1;
    float MinimapTurn = 0.0f; // degrees the minimap turned with the player's car
    std::vector<std::pair<int, Rgb>> Paints; // each racer the view draws, with its ride's paint
    std::vector<std::pair<float, float>> Others;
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
        int car = 0;
        float x = 0, y = 0;
        if (std::sscanf(rest, "engine %f rpm of %f, tachometer class %d", &s.Rpm, &s.MaxRpm, &s.TachClass) == 3)
            continue;
        const size_t paint = line.find(" paint ");
        Rgb rgb;
        if (std::sscanf(rest, "racer %d ", &car) == 1 && paint != std::string::npos &&
            std::sscanf(line.c_str() + paint, " paint %d %d %d", &rgb.R, &rgb.G, &rgb.B) == 3)
            s.Paints.push_back({car, rgb});
        if (std::sscanf(rest, "minimap turned %f", &x) == 1)
        {
            s.MinimapTurn = x;
            continue;
        }
        if (std::sscanf(rest, "car %d at %f %f", &car, &x, &y) == 3)
        {
            if (line.find("(player 0)") != std::string::npos)
                s.PlayerX = x, s.PlayerY = y, s.Player = car;
            else
                s.Others.push_back({x, y});
        }
    }
    return s;
}

// The centroid of the pixels within a square that pass a colour test; false with none.
template <typename Test>
bool Centroid(const ImageData &image, float cx, float cy, int half, Test test, float *x, float *y, int *count)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int py = (int)cy - half; py <= (int)cy + half; py++)
        for (int px = (int)cx - half; px <= (int)cx + half; px++)
        {
            if (px < 0 || py < 0 || px >= (int)image.Width || py >= (int)image.Height) continue;
            if (!test(PixelAt(image, (uint32_t)px, (uint32_t)py), px - cx, py - cy)) continue;
            sx += px + 0.5;
            sy += py + 0.5;
            n++;
        }
    *count = n;
    if (n == 0) return false;
    *x = (float)(sx / n);
    *y = (float)(sy / n);
    return true;
}

// An object of a package as its data places it: centre (Strings: their line's anchor) and size in
// screen units from the screen's centre, and its colour.
struct PlacedObject
{
    float X = 0, Y = 0, W = 0, H = 0;
    int R = 0, G = 0, B = 0, A = 0;
};

bool FindPlaced(const FEngPackageDesc &package, const std::string &name, PlacedObject *out)
{
    for (const FEngObjectDesc &o : package.Objects)
    {
        if (o.Name != name || o.Start.size() < 17) continue;
        auto f = [&](int i) {
            float v;
            std::memcpy(&v, &o.Start[i], sizeof(v));
            return v;
        };
        out->B = (int)o.Start[0], out->G = (int)o.Start[1], out->R = (int)o.Start[2], out->A = (int)o.Start[3];
        out->X = f(7), out->Y = f(8), out->W = f(14), out->H = f(15);
        return true;
    }
    return false;
}

// The result table's rows as the run printed them (POSTRACE lines): the characters each row shows
// in its place, driver and time columns (the car's name is not printed).
struct ResultRow
{
    int Place = 0, Driver = 0, Time = 0;
};

std::vector<ResultRow> PrintedResultRows(const std::string &out)
{
    std::vector<ResultRow> rows;
    const size_t table = out.find("POSTRACE: place driver");
    if (table == std::string::npos) return rows;
    std::istringstream lines(out.substr(out.find('\n', table) + 1));
    std::string line;
    // "POSTRACE: %5d %-16s %-10s ...": the driver's name (which may hold spaces) fills 16 columns
    // from column 16, the total time follows.
    while (std::getline(lines, line) && line.rfind("POSTRACE: ", 0) == 0 && line.size() >= 43)
    {
        ResultRow row;
        char total[32] = {0};
        if (std::sscanf(line.c_str(), "POSTRACE: %d", &row.Place) != 1) break;
        for (char c : line.substr(16, 16)) row.Driver += c != ' ';
        if (std::sscanf(line.c_str() + 33, "%31s", total) == 1) row.Time = (int)std::strlen(total);
        rows.push_back(row);
    }
    return rows;
}

// The results' rows are readable: in each row, the place, the driver and the time show in the
// text's own colour in their columns, about as many pixels for each character as in the other
// rows of the same column (a band or shade drawn over some rows dims their text; the columns'
// glyphs differ, digits against letters) and at least a few. Rows, columns,
// the table's backing and the text colour come from the results package's data, the texts from
// the run's result lines.
void ExpectResultRowsReadable(const ImageData &shot, const std::string &out)
{
    const FEngPackageDesc package = DemoFrontEndPackageDesc("UI_PostRaceResults.fng");
    const std::vector<ResultRow> rows = PrintedResultRows(out);
    ASSERT_EQ(rows.size(), 6u) << "the six racers' rows";
    // The table's columns, left to right; a column's box reaches halfway to its neighbours, and
    // no box leaves the table's backing (beyond it the scene shows as it is).
    const char *const columns[4] = {"RANKING_DATA_", "PLAYER_DATA_", "CAR_DATA_", "TIME_DATA_"};
    PlacedObject first[4], second, backing;
    for (int c = 0; c < 4; c++) ASSERT_TRUE(FindPlaced(package, std::string(columns[c]) + "1", &first[c])) << columns[c];
    ASSERT_TRUE(FindPlaced(package, "PLAYER_DATA_2", &second));
    ASSERT_TRUE(FindPlaced(package, "BACKGROUND", &backing));
    const float spacing = second.Y - first[1].Y;
    ASSERT_GT(spacing, 0.0f);
    float edges[5];
    for (int c = 1; c < 4; c++) edges[c] = (first[c - 1].X + first[c].X) * 0.5f;
    edges[0] = std::max(first[0].X - (edges[1] - first[0].X), backing.X - backing.W * 0.5f);
    edges[4] = std::min(first[3].X + (first[3].X - edges[3]), backing.X + backing.W * 0.5f);
    const float k = shot.Width / 640.0f;
    // Pixels of the text's colour per character shown, by row and column (-1: not checked).
    float density[6][4];
    std::vector<float> byColumn[4];
    for (size_t row = 0; row < rows.size(); row++)
    {
        const int shown[4] = {rows[row].Place >= 10 ? 2 : 1, rows[row].Driver, 0, rows[row].Time};
        for (int c = 0; c < 4; c++)
        {
            density[row][c] = -1.0f;
            if (shown[c] == 0) continue;   // the car's name: not in the run's lines
            PlacedObject text;
            ASSERT_TRUE(FindPlaced(package, columns[c] + std::to_string(row + 1), &text));
            const int top = std::max(0, (int)std::ceil((240.0f + text.Y - spacing * 0.5f) * k));
            const int bottom = std::min((int)shot.Height - 1, (int)std::floor((240.0f + text.Y + spacing * 0.5f) * k));
            const int left = std::max(0, (int)std::ceil((320.0f + edges[c]) * k));
            const int right = std::min((int)shot.Width - 1, (int)std::floor((320.0f + edges[c + 1]) * k));
            int lit = 0;
            for (int y = top; y <= bottom; y++)
                for (int x = left; x <= right; x++)
                {
                    const Rgb p = PixelAt(shot, (uint32_t)x, (uint32_t)y);
                    if (p.R >= text.R * 4 / 5 && p.G >= text.G * 4 / 5 && p.B >= text.B * 4 / 5) lit++;
                }
            density[row][c] = (float)lit / (float)shown[c];
            byColumn[c].push_back(density[row][c]);
        }
    }
    for (int c = 0; c < 4; c++)
    {
        if (byColumn[c].empty()) continue;
        std::sort(byColumn[c].begin(), byColumn[c].end());
        const float median = byColumn[c][byColumn[c].size() / 2];
        for (size_t row = 0; row < rows.size(); row++)
        {
            if (density[row][c] < 0.0f) continue;
            EXPECT_GE(density[row][c], std::max(3.0f, 0.5f * median))
                << "row " << row + 1 << ", " << columns[c] << ": pixels of the text's colour per character (the "
                << "column's median " << median << ")";
        }
    }
}

class DemoRaceRenderRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("demorender"); }
};

TEST_F(DemoRaceRenderRunTest, TheShotsMatchTheirReferencesTheGridShowsTheCourseAndTheCarTheResultsAreReadableAndTheWorldIsLeftAlone)
{
    namespace fs = std::filesystem;
    // The render options are pinned, not detected: the settings file the program reads from its home.
    fs::create_directories(Runner.Base + "/config/vexorun");
    fs::copy_file(std::string(VX_SHELL_TEST_DATA) + "/demorace-render-settings.ini",
                  Runner.Base + "/config/vexorun/settings.ini");
    int code = -1;
    const std::string drawn =
        Run({"VX_JOYLOG=1", "VX_BOOT_TO_RACE=1", "VX_BOOT_OPPONENTS=5", "VX_BOOT_GRID_SLOT=6", kExitFrames, kShotFrames,
             kResultsShot, "VX_VIRTUAL_CLOCK=100", "VX_INPUT_SCRIPT=" + Data("DemoRace.inputscript"), "VX_RENDER_DEVICE=gl", "LIBGL_ALWAYS_SOFTWARE=1",
             "GALLIUM_DRIVER=llvmpipe", "SDL_VIDEODRIVER=offscreen"},
            "gl", &code, kBoundMs);
    ASSERT_EQ(code, 0) << drawn;
    const size_t finished = drawn.find("HUD 1: RaceOverMessage ");
    ASSERT_NE(finished, std::string::npos) << drawn;
    const std::string result = drawn.substr(finished, drawn.find('\n', finished) - finished);

    ImageData shots[SHOT_COUNT];
    std::string error;
    for (int i = 0; i < SHOT_COUNT; i++)
    {
        ASSERT_TRUE(fs::exists(Data(kShotFiles[i]))) << kShotFiles[i] << "\n" << drawn;
        ASSERT_TRUE(ReadImageFile(Data(kShotFiles[i]).c_str(), &shots[i], &error)) << error;
        ExpectMatchesReferenceIn(VX_SHELL_TEST_DATA, shots[i], kShotNames[i]);
    }

    // The results' shot comes after the others; its rows are readable.
    {
        SCOPED_TRACE("the results");
        const size_t after = drawn.find(": after results#1:150");
        ASSERT_NE(after, std::string::npos) << drawn;
        char file[16];
        std::snprintf(file, sizeof(file), "qrvh2%03d.tga", (int)SHOT_COUNT);
        ImageData results;
        ASSERT_TRUE(ReadImageFile(Data(file).c_str(), &results, &error)) << error;
        ExpectResultRowsReadable(results, drawn);
    }

    // What the HUD showed at each shot, by its trace: the countdown's "2"; mid-lap the position out of six,
    // lap 1 of 2 and the leader board; at the start of lap 2 its split and the finished lap's time; the
    // race-over message with the place and time once the line is crossed.
    const std::string countdown = HudTextsBefore(drawn, kShotFrameNumbers[SHOT_COUNTDOWN]);
    EXPECT_EQ(LastHudText(countdown, "Countdown"), "2");
    const std::string midlap = HudTextsBefore(drawn, kShotFrameNumbers[SHOT_MIDLAP]);
    EXPECT_EQ(LastHudText(midlap, "NumberRacers"), "/6");
    EXPECT_EQ(LastHudText(midlap, "LapNumber"), " 1");
    EXPECT_EQ(LastHudText(midlap, "NumberLaps"), "/ 2");
    EXPECT_NE(LastHudText(midlap, "LeaderText_1"), "");
    const std::string split = HudTextsBefore(drawn, kShotFrameNumbers[SHOT_LAP2_SPLIT]);
    EXPECT_EQ(LastHudText(split, "LapNumber"), " 2");
    EXPECT_EQ(LastHudText(split, "Lap_Time_Title"), "LAP TIME");
    EXPECT_NE(LastHudText(split, "SplitTimeText"), "");
    EXPECT_EQ(LastHudText(HudTextsBefore(drawn, kShotFrameNumbers[SHOT_FINISH]), "RaceOverMessage"), "")
        << "the line is not crossed yet";
    EXPECT_NE(LastHudText(HudTextsBefore(drawn, kShotFrameNumbers[SHOT_RACE_OVER]), "RaceOverMessage"), "");

    // The countdown's digit in its shot, from the package and the large font: the String's one line
    // is centred on the countdown's place and grows about it to at most three times its size. The
    // digit's ink found in the shot has the glyph's proportions at one scale between one and three
    // and stands where that scale puts it (to 2 pixels); the box of its largest size lies in the
    // sky, above the horizon: every pixel of it that is not the digit's is the sky's.
    {
        TrueTypeFont large;
        std::string error;
        ASSERT_TRUE(BuildDemoFont(DEMO_FONT_LARGE, &large, &error)) << error;
        FEngGlyphDesc two{};
        for (const FEngGlyphDesc &g : large.Font.Glyphs)
            if (g.Code == '2') two = g;
        ASSERT_GT(two.Width, 0);
        // The ink's box at scale 1 from the String's place: the glyph's box within its line, less
        // the clear pixel round the ink.
        const float lineLeft = -two.Advance * 0.5f, lineTop = -large.Font.LineHeight * 0.5f;
        const float inkL = lineLeft + two.OffsetX + 1, inkR = lineLeft + two.OffsetX + two.Width - 1;
        const float inkT = lineTop + two.OffsetY + 1, inkB = lineTop + two.OffsetY + two.Height - 1;
        const ImageData &shot = shots[SHOT_COUNTDOWN];
        const float k = shot.Width / 640.0f, cx = (320.0f + kDemoCountdownX) * k, cy = (240.0f + kDemoCountdownY) * k;
        const int x0 = (int)(cx + 3 * inkL * k) - 3, x1 = (int)(cx + 3 * inkR * k) + 3;
        const int y0 = (int)(cy + 3 * inkT * k) - 3, y1 = (int)(cy + 3 * inkB * k) + 3;
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LT(x1, (int)shot.Width);
        ASSERT_LT(y1, (int)shot.Height);
        auto digit = [](const Rgb &c) {
            return std::min({c.R, c.G, c.B}) >= 120 && std::max({c.R, c.G, c.B}) - std::min({c.R, c.G, c.B}) <= 60;
        };
        auto sky = [](const Rgb &c) { return c.B >= c.R + 8 && c.B >= c.G && std::max({c.R, c.G, c.B}) < 200; };
        int left = x1, right = x0, top = y1, bottom = y0, notSky = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
            {
                const Rgb c = PixelAt(shot, (uint32_t)x, (uint32_t)y);
                if (digit(c))
                    left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
                else if (!sky(c))
                    notSky++;
            }
        ASSERT_LT(left, right) << "the countdown's \"2\" is drawn in its box";
        const float scale = (float)(bottom - top) / ((inkB - inkT) * k);
        EXPECT_GE(scale, 0.95f);
        EXPECT_LE(scale, 3.05f);
        EXPECT_NEAR((float)left, cx + scale * inkL * k, 2.0f);
        EXPECT_NEAR((float)right, cx + scale * inkR * k, 2.0f);
        EXPECT_NEAR((float)top, cy + scale * inkT * k, 2.0f);
        EXPECT_NEAR((float)bottom, cy + scale * inkB * k, 2.0f);
        EXPECT_EQ(notSky, 0) << "the digit's largest box lies in the sky";
    }

    const ImageData &image = shots[SHOT_GRID];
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
    // (The opponents on the grid stand on the left and, seen from the near chase camera, hide most of the
    // verge there.)
    EXPECT_GT(vergeLeft, half / 500) << "the verge left of the road";
    EXPECT_GT(vergeRight, half / 100) << "the verge right of the road";
    // The car faces along the road from the middle of the grid: the bottom rows at the centre are road, and
    // going up the centre column the first pixels that are not road are the car's body in its ride's paint,
    // in the lower half, with road left and right of it.
    const ShotState grid = ReadShotState(drawn, kShotFrameNumbers[SHOT_GRID]);
    Rgb playerPaint = {-1, -1, -1};
    for (const auto &p : grid.Paints)
        if (p.first == grid.Player) playerPaint = p.second;
    ASSERT_GE(playerPaint.R, 0) << "the player's paint is printed";
    const uint32_t cx = w / 2;
    for (uint32_t x = cx - 8; x <= cx + 8; x += 8) EXPECT_TRUE(IsAsphalt(PixelAt(image, x, h - 2))) << x;
    uint32_t carRow = h - 2;
    while (carRow > h / 4 && IsAsphalt(PixelAt(image, cx, carRow))) carRow--;
    EXPECT_GT(carRow, h / 2) << "the car stands in the lower half";
    for (uint32_t x = cx - 16; x <= cx + 16; x += 8) EXPECT_TRUE(TakesPaint(PixelAt(image, x, carRow - 4), playerPaint)) << x;
    EXPECT_FALSE(TakesPaint({0, 0, 0}, playerPaint)) << "the black dummy skin is refused";
    EXPECT_TRUE(IsAsphalt(PixelAt(image, cx - w / 5, carRow - 4)));
    EXPECT_TRUE(IsAsphalt(PixelAt(image, cx + w / 5, carRow - 4)));

    // The mid-lap tachometer: the needle's direction read from its amber pixels matches the angle
    // the dial's rule gives for the engine speed the run printed for that frame (the sweep is the
    // maximum's share of the full scale of its tachometer class, times 235 degrees).
    const ImageData &mid = shots[SHOT_MIDLAP];
    const float scale = mid.Width / 640.0f;
    const ShotState state = ReadShotState(drawn, kShotFrameNumbers[SHOT_MIDLAP]);
    ASSERT_GT(state.Rpm, 0.0f) << drawn;
    ASSERT_GE(state.TachClass, 0);
    const float fullScale[4] = {10500.0f, 9500.0f, 8500.0f, 7500.0f};
    const float t = std::fmin(std::fmax(state.Rpm / state.MaxRpm, 0.0f), 1.0f);
    const float expected = kDemoNeedleRestDegrees + t * (state.MaxRpm / fullScale[state.TachClass / 2] * 235.0f);
    const float dialX = (320.0f + kDemoTachCentreX) * scale, dialY = (240.0f + kDemoTachCentreY) * scale;
    auto amber = [&](const Rgb &c, float dx, float dy) {
        const float r = std::hypot(dx, dy);
        return r > 10.0f * scale && r < 56.0f * scale && c.R >= 90 && c.G >= 50 && c.R - c.G >= 15 && c.G - c.B >= 40;
    };
    float nx = 0, ny = 0;
    int needlePixels = 0;
    ASSERT_TRUE(Centroid(mid, dialX, dialY, (int)(60 * scale), amber, &nx, &ny, &needlePixels)) << "no needle";
    EXPECT_GT(needlePixels, 20);
    const float read = std::atan2(nx - dialX, -(ny - dialY)) * 57.29578f;
    float diff = std::fmod(read - expected + 540.0f, 360.0f) - 180.0f;
    // Within 4 degrees (about 150 rpm here): the needle shows the engine as the HUD's update read it,
    // which may be a step apart from the speed printed at the shot while the car accelerates.
    EXPECT_LE(std::fabs(diff), 4.0f) << "read " << read << ", expected " << expected << " for " << state.Rpm << " rpm";

    // The mid-lap minimap: the player's icon at the window's centre, and each other car within the
    // window where the track record's placement puts it, turned as far as the map turned with the
    // player's car (on the rim beyond 0.55 of the window), to 2 pixels; a car beyond the window has
    // no icon on the rim where it would stick. An icon with another expected within 12 pixels is not
    // told apart: some racer's icon shows within 6 pixels of it.
    const DemoTrackMapPlacement map = GetDemoTrackMapPlacement();
    const float windowUnits = 0.3f / map.ZoomReference * map.Size;
    const float mapX = (320.0f + kDemoMinimapCentreX) * scale, mapY = (240.0f + kDemoMinimapCentreY) * scale;
    const float mapSize = kDemoMinimapSize * scale;
    std::vector<std::pair<float, float>> icons, gone;
    for (const auto &o : state.Others)
    {
        const float rx = (o.first - state.PlayerX) / windowUnits, ry = -(o.second - state.PlayerY) / windowUnits;
        const float turn = state.MinimapTurn * 0.017453292f, c = std::cos(turn), s = std::sin(turn);
        float ox = rx * c - ry * s, oy = rx * s + ry * c;
        const float d = std::hypot(ox, oy);
        if (d > 0.55f) ox *= 0.55f / d, oy *= 0.55f / d;
        (d >= 1.0f ? gone : icons).push_back({mapX + ox * mapSize, mapY + oy * mapSize});
    }
    float px = 0, py = 0;
    int n = 0;
    auto cyan = [](const Rgb &c, float, float) { return c.B >= c.R + 50 && c.G >= c.R + 30; };
    ASSERT_TRUE(Centroid(mid, mapX, mapY, 8, cyan, &px, &py, &n)) << "the player's icon";
    EXPECT_NEAR(px, mapX, 2.0f);
    EXPECT_NEAR(py, mapY, 2.0f);
    auto red = [](const Rgb &c, float, float) { return c.R >= c.G + 30 && c.R >= c.B + 30; };
    int checked = 0;
    for (size_t i = 0; i < icons.size(); i++)
    {
        bool crowded = std::hypot(icons[i].first - mapX, icons[i].second - mapY) < 12.0f;
        for (size_t k = 0; k < icons.size(); k++)
            crowded = crowded || (k != i && std::hypot(icons[i].first - icons[k].first, icons[i].second - icons[k].second) < 12.0f);
        float ix = 0, iy = 0;
        ASSERT_TRUE(Centroid(mid, icons[i].first, icons[i].second, 6, red, &ix, &iy, &n)) << "racer icon " << i;
        checked++;
        if (crowded) continue;
        EXPECT_NEAR(ix, icons[i].first, 2.0f) << i;
        EXPECT_NEAR(iy, icons[i].second, 2.0f) << i;
    }
    for (const auto &g : gone)
    {
        bool crowded = false;
        for (const auto &i : icons) crowded = crowded || std::hypot(g.first - i.first, g.second - i.second) < 12.0f;
        if (crowded) continue;
        float ix = 0, iy = 0;
        EXPECT_FALSE(Centroid(mid, g.first, g.second, 4, red, &ix, &iy, &n)) << "a racer beyond the window at " << g.first
                                                                               << " " << g.second;
        checked++;
    }
    EXPECT_GT(checked, 0) << "no racer icon to check";

    // The run recorded on GL plays back on the recording device with every world hash matching.
    ASSERT_TRUE(fs::exists(Data("CaptureJoylog.jlg")));
    fs::rename(Data("CaptureJoylog.jlg"), Data("ReplayJoylog.jlg"));
    const std::string recorded =
        Run({"VX_JOYLOG=1", kExitFrames, "VX_VIRTUAL_CLOCK=100", "VX_RENDER_DEVICE=record"}, "record", &code, kBoundMs);
    EXPECT_EQ(code, 0) << recorded;
    EXPECT_NE(recorded.find(result), std::string::npos) << result << "\n" << recorded;
    EXPECT_NE(recorded.find("joylog: playback in step"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("to the end of the log"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("departed"), std::string::npos) << recorded;
}
}  // namespace
