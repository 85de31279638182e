#include "tools/DemoHudData.h"

#include "base/StringHash.h"
#include "feng/input/FEPadMessages.h"
#include "tools/CarDataWriter.h"
#include "tools/DemoFonts.h"
#include "tools/DemoFrontEndData.h"
#include "tools/DemoPackageObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{

const uint32_t kNoResource = 0xFFFF;
// The package's resources: the plain panel texture its images start with, the body font and the
// large font of the countdown.
const uint32_t kPanelResource = 0;
const uint32_t kFontResource = 1;
const uint32_t kLargeFontResource = 2;
// Text justification: centred both ways on the position (the default), left-aligned or
// right-aligned on it (centred down).
const uint32_t kCentred = 5, kLeft = 4, kRight = 6;

FEngScriptDesc Script(const char *name, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
    return s;
}

// A colour script from one colour to another over 0.3 s, each {blue, green, red, alpha}.
FEngScriptDesc Fade(const char *name, std::initializer_list<uint32_t> from, std::initializer_list<uint32_t> to)
{
    FEngScriptDesc s = FEngInitScript(300);
    s.Name = name;
    FEngTrackDesc t;
    t.ValueType = 6;
    t.ValueSize = 16;
    t.Length = 300;
    FEngKeyDesc a{0, {}}, b{300, {}};
    std::copy(from.begin(), from.end(), a.Value);
    std::copy(to.begin(), to.end(), b.Value);
    t.Keys = {{0, {0, 0, 0, 0}}, a, b};
    s.Tracks.push_back(t);
    return s;
}

void AddScripts(FEngObjectDesc &o, std::initializer_list<const char *> names)
{
    for (const char *n : names) o.Scripts.push_back(Script(n, 600));
}

FEngObjectDesc Object(uint32_t type, uint32_t guid, const char *name, float x, float y, float w, float h,
                      uint32_t argb, std::initializer_list<const char *> scripts)
{
    FEngObjectDesc o;
    o.Type = type;
    o.GUID = guid;
    o.Name = name;
    o.ResourceIndex = kNoResource;
    o.Start = FEngObjectStart(type, x, y, 5.0f, w, h, argb);
    o.Scripts.push_back(FEngInitScript());
    AddScripts(o, scripts);
    return o;
}

FEngObjectDesc Image(uint32_t guid, const char *name, float x, float y, float w, float h, uint32_t argb,
                     std::initializer_list<const char *> scripts = {})
{
    FEngObjectDesc o = Object(1, guid, name, x, y, w, h, argb, scripts);
    o.ResourceIndex = kPanelResource;
    return o;
}

// The object placed at another depth (larger is further back).
FEngObjectDesc AtDepth(FEngObjectDesc o, float depth)
{
    std::memcpy(&o.Start[9], &depth, sizeof(depth));   // the z of the start position
    return o;
}

FEngObjectDesc String(uint32_t guid, const char *name, float x, float y, const char *text,
                      std::initializer_list<const char *> scripts = {}, uint32_t justification = kCentred)
{
    FEngObjectDesc o = Object(2, guid, name, x, y, 1, 1, 0xFFFFFFFF, scripts);
    o.Flags = 0x2;
    o.ResourceIndex = kFontResource;
    o.Extra.U32(0x6A53, justification).Wide(0x7453, text);
    return o;
}

// The package's resources: the panel texture and the fonts.
std::vector<FEngResourceDesc> HudResources()
{
    return {{kDemoHudPanelResource}, {kDemoFonts[DEMO_FONT_BODY].Resource}, {kDemoFonts[DEMO_FONT_LARGE].Resource}};
}

FEngObjectDesc Group(uint32_t guid, const char *name, std::initializer_list<const char *> scripts)
{
    return Object(5, guid, name, 0, 0, 1, 1, 0xFFFFFFFF, scripts);
}

} // namespace

FEngPackageDesc DemoHudPackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Buttons = 0;
    p.Resources = HudResources();
    uint32_t guid = 1;
    auto add = [&](FEngObjectDesc o) {
        o.GUID = guid++;
        p.Objects.push_back(o);
    };
    // Warnings and counters.
    // The wrong-way image starts clear and fades in and out with its scripts.
    FEngObjectDesc wrongWay = Image(0, "WrongWayImage", 0, -120, 160, 40, 0x00FF3020);
    wrongWay.Scripts.push_back(Fade("FadeIn", {0x20, 0x30, 0xFF, 0}, {0x20, 0x30, 0xFF, 255}));
    wrongWay.Scripts.push_back(Fade("FadeOut", {0x20, 0x30, 0xFF, 255}, {0x20, 0x30, 0xFF, 0}));
    add(wrongWay);
    add(String(0, "WrongWay_CountDown", 0, -90, ""));
    // The start countdown in the large font, centred on its place high in the sky: it grows about
    // its middle to three times its size while it fades.
    FEngObjectDesc countdown = String(0, "RaceCountdown", kDemoCountdownX, kDemoCountdownY, "");
    countdown.ResourceIndex = kLargeFontResource;
    countdown.NameHash = 0x2DA220AA;
    add(countdown);
    add(Image(0, "Show_case_backing", 200, -200, 160, 30, 0xC0000000));
    add(String(0, "CurrentLapTimeText_2", 160, -200, "Time"));
    add(String(0, "CurrentLapTime_2", 230, -200, "", {"Animate", "Animate_RED"}));
    // The getaway meter.
    add(Image(0, "Getaway_Distance_Backing", 0, 200, 300, 24, 0xC0000000));
    add(Image(0, "Getaway_Distance_Bar", 0, 200, 296, 20, 0xFF30CF30));
    add(Image(0, "Getaway_Distance_Lines", 0, 200, 300, 24, 0x80FFFFFF));
    add(String(0, "Distance_Number", -60, 180, "", {"Behind", "Ahead"}));
    add(String(0, "Distance_Text", 0, 180, ""));
    add(String(0, "Out_Run_Message", 0, 150, "", {"ZoomIn"}));
    FEngObjectDesc state = Image(0, "GetawayState", 170, 200, 16, 16, 0xFFFFFFFF, {"Active", "InActive"});
    state.NameHash = 0x8CA76279;
    add(state);
    // The leader board's layout. The HUD shows "Leader_bottom" whenever the lap read-outs are off,
    // the leader board on or not (the countdown, a pause, after the finish): the demo board has
    // its own fill and line, so the piece stays clear along the board's bottom edge.
    add(Image(0, "Leader_bottom", kDemoLeaderBoardX, kDemoLeaderBoardTop + 4.0f * kDemoLeaderBoardRow + 2.0f,
              kDemoLeaderBoardWidth, 4, 0x00000000, {"LapInfoOn", "LapInfoOff"}));
    add(Group(0, "LeaderBoardGroup", {"LapInfoOn", "LapInfoOff"}));
    add(String(0, "BestTimeCounter", -220, -60, "", {"LeaderOn", "LeaderOff", "Getaway"}));
    add(Group(0, "StylePointsGroup",
              {"LapInfoOffLeaderOn", "LapInfoOnLeaderOn", "LapInfoOffLeaderOff", "LapInfoOnLeaderOff"}));
    // The gauges: the tachometer of ordinary races (face, scale, redline and needle share one square,
    // whose textures the HUD sets from the car's tachometer set), its split-screen lights, the drag
    // race's tachometer, the turbo dial, nitrous and engine heat. Parts of other kinds of race and
    // the shift-quality marks are kept clear in this one-player package.
    const float tachX = kDemoTachCentreX, tachY = kDemoTachCentreY, tachSize = kDemoTachSize;
    // Larger depths draw further back: the face, then the scale and redline, then the needle.
    const struct
    {
        const char *Name;
        float Depth;
    } dial[] = {{"tach_fill", 9.0f}, {"3rdPersonTachRPMNumbers", 8.0f}, {"Redline", 7.0f}, {"3rdPersonNeedle", 4.0f}};
    for (const auto &d : dial)
        add(AtDepth(Image(0, d.Name, tachX, tachY, tachSize, tachSize, 0xFFFFFFFF), d.Depth));
    add(AtDepth(Image(0, "GearBkg", tachX, tachY + 22, 28, 22, 0xC0000000), 6.0f)); // behind the gear's letter
    for (const char *n : {"3rdperson_Turbolines", "3rdperson_Turbofill", "3rdperson_TurboDial"})
        add(Image(0, n, 120, 190, 64, 64, 0xFFFFFFFF));
    for (const char *n : {"3rdperson_TurboRed_1", "3rdperson_TurboRed_2"})
        add(Image(0, n, 120, 190, 8, 8, 0xFFC80B0B));
    for (const char *n : {"Drift_Angle_Backing2", "RPM_Redline", "RPM_fill", "OptimalRPM", "PerfectShift",
                          "MissedShift", "SS_HudBacking", "Drag_Turbo_Backing", "Drag_Turbo_Lines",
                          "Drag_Position_Backing_03"})
        add(Image(0, n, tachX, tachY, tachSize, tachSize, 0x00FFFFFF));
    add(Image(0, "Shift_light", tachX + 56, tachY - 56, 14, 14, 0xFF30CF30, {"PulseRed", "PulseGreen", "PulseBlue"}));
    add(Image(0, "Shift_light_back", tachX + 56, tachY - 56, 14, 14, 0x00FFFFFF));
    for (int i = 1; i <= 12; i++)
    {
        static char names[12][8];
        std::snprintf(names[i - 1], sizeof(names[i - 1]), "RPM_%d", i);
        add(Image(0, names[i - 1], 170.0f + 10.0f * i, 90, 8, 8, 0x00CCF48A));
    }
    add(String(0, "3rdPersonSpeed", tachX - 10, tachY + 46, ""));
    add(String(0, "3rdPersonSpeedUnits", tachX + 30, tachY + 46, ""));
    add(String(0, "3rdPersonShiftUp", tachX, tachY - 30, ""));
    add(String(0, "3rdPersonGear", tachX, tachY + 22, ""));
    add(String(0, "ShiftMessage", 0, 100, "", {"ZoomIn"}));
    add(Image(0, "NOS_Line", 150, 130, 10, 50, 0x96005A7D));
    add(Image(0, "NOS_PowerBoost", 150, 130, 10, 50, 0x96005A7D));
    add(Image(0, "NOS_Mask", 150, 130, 40, 40, 0x00FFFFFF));
    add(Image(0, "NOS_Fill", 150, 130, 40, 40, 0x00FFFFFF));
    add(Image(0, "HEAT_Bar", 164, 130, 8, 50, 0xFFFF8040));
    // Position, laps, split times and the race-over message. The top-left block: a row each for
    // the position, the race clock, the lap, the lap clock and the best lap on dark backings, the
    // words left-aligned at the block's left edge and the read-outs right-aligned at its right.
    const float left = kDemoHudBlockLeft + 6.0f, right = kDemoHudBlockLeft + kDemoHudBlockWidth - 6.0f;
    const float blockX = kDemoHudBlockLeft + kDemoHudBlockWidth * 0.5f;
    add(String(0, "RacePositionNumber", left + 18, -200, "", {}, kRight));
    add(String(0, "RacePositionNth", left + 19, -202, "", {}, kLeft));
    add(String(0, "NumberRacers", left + 42, -200, "", {}, kLeft));
    add(String(0, "TimeText", left, -178, "Time", {}, kLeft));
    add(String(0, "RaceTime", right, -178, "", {}, kRight));
    add(String(0, "Hurry_Text", 0, -160, ""));
    add(String(0, "Hurry_Counter", 0, -140, ""));
    add(AtDepth(Image(0, "PositionBacking", blockX, -189, kDemoHudBlockWidth, 44, 0xC0000000), 6.0f));
    add(String(0, "LapText", left, -156, "Lap", {}, kLeft));
    add(String(0, "LapNumber", right - 24, -156, "", {}, kRight));
    add(String(0, "NumberLaps", right - 22, -156, "", {}, kLeft));
    add(String(0, "CurrentLapTimeText", left, -134, "Lap time", {}, kLeft));
    add(String(0, "CurrentLapTime", right, -134, "", {}, kRight));
    add(String(0, "BestLapTimeText", left, -112, "Best", {}, kLeft));
    add(String(0, "BestLapTime", right, -112, "", {}, kRight));
    add(String(0, "Lap_Time_Title", 0, -60, ""));
    add(String(0, "Lap_Time_Text", 0, -40, ""));
    const char *const lapBackings[3] = {"LapCounterBacking_1", "LapCounterBacking_2", "LapCounterBacking_3"};
    for (int i = 0; i < 3; i++)
        add(AtDepth(Image(0, lapBackings[i], blockX, -156.0f + 22.0f * (float)i, kDemoHudBlockWidth, 22, 0xC0000000), 6.0f));
    add(String(0, "SplitTimeText", 0, -80, "", {"ZoominRed", "ZoominGreen"}));
    add(String(0, "SplitTimeLapTime", 0, -100, ""));
    FEngObjectDesc over = String(0, "RaceOverMessage", 0, 0, "");
    over.Scripts.push_back(Script("RaceOver", 600));
    over.Scripts.back().NameHash = 0x657A31F6;
    add(over);
    FEngObjectDesc overBacking = Image(0, "RaceOverBacking", 0, 0, 400, 80, 0xC0000000, {"Disable"});
    overBacking.Scripts.push_back(Script("RaceOver", 600));
    overBacking.Scripts.back().NameHash = 0x657A31F6;
    add(overBacking);
    // The race's end frames the screen: a dark band along its top and one along its bottom, each
    // edged by a thin line on its inner side, clear of the race-over message in the middle.
    add(Image(0, "TopVignette", 0, -220, 640, 40, 0x80000000));
    add(Image(0, "TopVignetteLine", 0, -199, 640, 2, 0xC0000000));
    add(Image(0, "BottomVignette", 0, 220, 640, 40, 0x80000000));
    add(Image(0, "BottomVignetteLine", 0, 199, 640, 2, 0xC0000000));
    // The leader board's rows under the top-left block: the place, then the name or the gap on
    // its own backing, over the board's fill and under its top line.
    const float boardLeft = kDemoLeaderBoardX - kDemoLeaderBoardWidth * 0.5f;
    for (int i = 1; i <= 4; i++)
    {
        static char names[4][4][20];
        const float y = kDemoLeaderBoardTop + kDemoLeaderBoardRow * ((float)i - 0.5f);
        std::snprintf(names[i - 1][0], 20, "LBData_%d", i);
        std::snprintf(names[i - 1][1], 20, "LBTextBacking_%d", i);
        std::snprintf(names[i - 1][2], 20, "LeaderText_%d", i);
        std::snprintf(names[i - 1][3], 20, "LBBacking_%d", i);
        add(String(0, names[i - 1][0], boardLeft + 110, y, "", {"SetPlayerColor"}));
        add(Image(0, names[i - 1][1], boardLeft + 110, y, 120, kDemoLeaderBoardRow - 2, 0xC0000000));
        add(String(0, names[i - 1][2], boardLeft + 26, y, "", {}, kRight));
        add(Image(0, names[i - 1][3], kDemoLeaderBoardX, y, kDemoLeaderBoardWidth, kDemoLeaderBoardRow - 2, 0x80000000,
                  {"SetPlayerColor"}));
    }
    add(Image(0, "LeaderBoardFill", kDemoLeaderBoardX, kDemoLeaderBoardTop + 2.0f * kDemoLeaderBoardRow,
              kDemoLeaderBoardWidth, 4.0f * kDemoLeaderBoardRow, 0x60000000));
    add(Image(0, "LeaderBoardLine", kDemoLeaderBoardX, kDemoLeaderBoardTop - 1.0f, kDemoLeaderBoardWidth, 2, 0xFFFFFFFF));
    // The drift gauge: the angle meter and its read-out, the warnings, the comment and the running
    // drift's points.
    add(String(0, "SlowMessage", 0, 60, "", {"LosingMult", "TooSlowToGain"}));
    add(String(0, "Comment_DATA", 0, 80, ""));
    add(String(0, "SpeedUnits", 110, 150, ""));
    add(String(0, "SP_Drift_Title", 0, -20, ""));
    add(String(0, "SP_Drift_Point", 0, 0, ""));
    add(String(0, "90Degrees", 60, 110, "90"));
    add(String(0, "45Degrees", 90, 130, "45"));
    add(String(0, "0Degrees", 100, 160, "0"));
    add(String(0, "Angle_Indicator_DATA", 60, 170, "", {"Turbo", "NoTurbo"}));
    add(String(0, "Angle_degrees", 80, 170, "deg", {"Turbo", "NoTurbo"}));
    add(Image(0, "DriftSpeed_Backing", 70, 150, 90, 60, 0xC0000000));
    add(Image(0, "3rdperson_DriftAngle_Meter", 70, 140, 64, 64, 0x80FFFFFF));
    add(Image(0, "3rdperson_driftometer", 70, 140, 4, 56, 0xFFFF8020));
    add(Image(0, "3rdperson_DriftAngle_Angle_degrees", 70, 140, 64, 64, 0x00FFFFFF));
    for (const char *n : {"CurrentSpeed_Trap_Backing_02", "CurrentSpeed_Trap_Backing_03", "Drift_Angle_Backing1",
                          "Drift_Angle_Backing3"})
        add(Image(0, n, 70, 150, 90, 60, 0x60000000));
    // The style points: the total, the scored moment's type and points.
    add(Image(0, "Style_Point_Backing", 0, -200, 160, 24, 0xC0000000));
    add(String(0, "Style_Points_Title", -40, -200, "Style", {"Highlight"}));
    add(String(0, "SP_DATA", 40, -200, "", {"Highlight"}));
    add(String(0, "SP_Trick_Type", 0, -150, "", {"animate", "fadeout"}));
    add(String(0, "SP_Trick_Point", 0, -130, "", {"animate", "fadeout", "fadeoutCrash"}));
    add(String(0, "SP_Trick_Point_02", 0, -110, ""));
    add(Image(0, "Tach_NOS_Powerboost", 150, 130, 40, 40, 0x00FFFFFF, {"GLOW", "GLOW_2"}));
    // The drift package's own rows: the drift total, the multiplier and the progress to its next
    // level, and the best drift. Other races' packages lack them: the style-point spread shows
    // every object it lists, and these have no use outside a drift race.
    const bool driftPackage = std::strstr(name, "Drift") != nullptr || std::strstr(name, "DRIFT") != nullptr;
    if (driftPackage)
    {
        for (const char *n : {"Style_Point_Backing_1", "Style_Point_Backing_03", "CurrentSpeed_Trap_Backing_01",
                              "BestDriftBacking"})
            add(Image(0, n, 0, -176, 160, 20, 0x60000000));
        add(String(0, "SP_DRIFT_TOTAL", 40, -176, "", {"Highlight"}));
        add(String(0, "Style_TotalDrift_Title", -40, -176, "Drift", {"Highlight"}));
        add(String(0, "NextSpeeed_Trap_Indicator", -40, -156, ""));
        add(String(0, "drift_multiplier_text", 60, -156, "", {"Highlight"}));
        add(String(0, "SpeedTrap_Speed_DATA", 20, -156, ""));
        add(String(0, "BestDrift", 40, -136, ""));
    }
    // The minimap in the lower left: its frame (the target ring, a dark square behind everything
    // else of it), the map window (its texture the track map) and its mask, the north mark in the
    // frame's top margin, the GPS objects, and eight icons of each of the 17 kinds. The frame holds
    // what the map draws: icons stick to the rim at 0.55 of the window, in the margin round the
    // map, and the map turned with the car reaches its half-diagonal.
    const float mapX = kDemoMinimapCentreX, mapY = kDemoMinimapCentreY, mapSize = kDemoMinimapSize;
    const float frame = kDemoMinimapFrameSize;
    add(AtDepth(Image(0, "Track2000_map", mapX, mapY, mapSize, mapSize, 0xFFFFFFFF), 20.0f));
    add(Image(0, "Minimap_Mask", mapX, mapY, mapSize, mapSize, 0x00FFFFFF));
    add(AtDepth(Image(0, "TrackMapTargetRing", mapX, mapY, frame, frame, 0xC0101820), 21.0f));
    add(Image(0, "Minimap_North_indicator", mapX, mapY - frame * 0.5f + 10.0f, 8, 8, 0xFFFFFFFF));
    add(Image(0, "StartLineIndicator", mapX, mapY, 8, 8, 0x00FFFFFF));
    add(Image(0, "PlayerCarIndicator_1", mapX, mapY, 8, 8, 0x00FFFFFF));
    add(Image(0, "PlayerCarIndicator_2", mapX, mapY, 8, 8, 0x00FFFFFF));
    FEngObjectDesc ahead = Image(0, "MarkerAhead", mapX + frame * 0.5f - 14.0f, mapY - frame * 0.5f + 14.0f, 16, 16,
                                 0xFFFFFFFF);
    ahead.NameHash = 0xD80C97E1;
    add(ahead);
    add(Group(0, "GPS_Search_Group", {}));
    add(String(0, "GPS_SEARCH_Text", mapX, mapY + mapSize * 0.5f - 12.0f, "GPS"));
    add(String(0, "GPS_SEARCH_ERROR", mapX, mapY + mapSize * 0.5f - 30.0f, ""));
    FEngObjectDesc arrow = Image(0, "GpsArrow", mapX, mapY, 10, 10, 0xFFFFFF00);
    arrow.NameHash = 0x697D2BCA;
    add(arrow);
    const struct
    {
        const char *Format;
        uint32_t Colour;
    } icons[17] = {
        {"AIRACERINDICATOR_%d", 0xFFE03030},     {"STARTLINEINDICATOR_%d", 0xFFFFFFFF},
        {"CRIBINDICATOR_%d", 0xFFC080FF},        {"PLAYERCARINDICATOR_%d", 0xFF30C0FF},
        {"PAINTSHOPINDICATOR_%d", 0xFFFF80C0},   {"PARTSSHOPINDICATOR_%d", 0xFFC0C0C0},
        {"ICESHOPINDICATOR_%d", 0xFF80FFFF},     {"PERFORMANCESHOPINDICATOR_%d", 0xFFFFA040},
        {"CARLOTINDICATOR_%d", 0xFF80FF80},      {"SHOWCASEINDICATOR_%d", 0xFFFFFF80},
        {"CIRCUITEVENTINDICATOR_%d", 0xFFFFD000}, {"DRAGEVENTINDICATOR_%d", 0xFFFFD000},
        {"STREETEVENTINDICATOR_%d", 0xFFFFD000},  {"DRIFTEVENTINDICATOR_%d", 0xFFFFD000},
        {"SPRINTEVENTINDICATOR_%d", 0xFFFFD000},  {"HRLEVENTINDICATOR_%d", 0xFFFFD000},
        {"SUVEVENTINDICATOR_%d", 0xFFFFD000},
    };
    static char iconNames[17][8][32];
    for (int k = 0; k < 17; k++)
        for (int i = 0; i < 8; i++)
        {
            std::snprintf(iconNames[k][i], sizeof(iconNames[k][i]), icons[k].Format, i);
            // The engine knows names in any case: the player car icons 1 and 2 are the map's
            // "PlayerCarIndicator_1" and "_2" above.
            if (std::strncmp(icons[k].Format, "PLAYERCAR", 9) == 0 && (i == 1 || i == 2))
                continue;
            add(Image(0, iconNames[k][i], 0, 512, 8, 8, icons[k].Colour, {"Static", "Normal", "Dramatic"}));
        }
    // The free-roam pop-up, its objects known by hash: the icon, its frame, glow and key image,
    // the message image and its count, and two further images.
    // The badge and the images the code gives textures are white (their textures' own colours);
    // the frame and glow are amber washes, the backing a dark plate with a faint shadow.
    const struct
    {
        const char *Name;
        uint32_t Hash;
        float X, Y, Size;
        uint32_t Colour;
        std::initializer_list<const char *> Scripts;
    } popups[] = {
        {"PopupIcon", 0x50910822, 250, -60, 48, 0xFFFFFFFF, {"Pulse"}},
        {"PopupFrame", 0xA206A0B4, 250, -60, 56, 0x80FFB020, {"pulse", "static"}},
        {"PopupGlow", 0x0A729B1B, 250, -60, 64, 0x60FFD060, {"pulse"}},
        {"PopupKey", 0x3B1B624A, 250, -60, 24, 0xFFFFFFFF, {"pulse", "Blink"}},
        {"PopupMessage", 0x4B9B8F5A, 250, -60, 40, 0xFFFFFFFF, {"animation", "static", "Hide"}},
        {"PopupBacking", 0x99F665F4, 250, -60, 60, 0xC0101820, {}},
        {"PopupShadow", 0xB996A84C, 250, -60, 60, 0x40000000, {}},
    };
    for (const auto &o : popups)
    {
        FEngObjectDesc image = Image(0, o.Name, o.X, o.Y, o.Size, o.Size, o.Colour, o.Scripts);
        image.NameHash = o.Hash;
        // The message image goes with "Hide" and comes back with "static" (its "animation" runs
        // after the screen gives it its sender's colour).
        DemoFillHideAndShow(image, {"static"});
        add(image);
    }
    FEngObjectDesc count = String(0, "PopupCount", 268, -78, "", {"Hide", "static"});
    count.NameHash = 0x668C9CD6;
    DemoFillHideAndShow(count, {"static"});
    add(count);
    // Online play: the ticker, the race clock, the pre-race text and a name tag for each racer.
    add(String(0, "Online_DATA_01", 0, -176, ""));
    add(String(0, "Online_DATA_02", 220, -150, ""));
    add(String(0, "Online_Timer", 220, -130, ""));
    for (int i = 1; i <= 6; i++)
    {
        static char names[6][20];
        std::snprintf(names[i - 1], sizeof(names[i - 1]), "ONLINE_PLAYER_%d", i);
        add(String(0, names[i - 1], 0, 0, ""));
    }
    // Free roam: the district entered, the cash with the money just picked up, a showcase's reward.
    add(String(0, "Region_Message", 0, -130, "", {"ZoomIn"}));
    add(String(0, "Cash_header", 180, -200, "Cash"));
    add(String(0, "Cash_data", 260, -200, ""));
    add(String(0, "Cash_Bank", 240, -176, "", {"Cash_Animate"}));
    add(String(0, "Cash_Reward", 0, -100, "", {"ZoomIn"}));
    // The statistics panel on the right, its objects known by hash: the title and its frame, three
    // label and value lines and the current time, and in drag races the speed, its units, the
    // message and the drag layout's three objects.
    const struct
    {
        const char *Name;
        uint32_t Hash;
        float X, Y;
        bool Text;
        std::initializer_list<const char *> Scripts;
    } stats[] = {
        {"StatsTitle", 0x7121F270, 240, -100, true, {}},   {"StatsFrame", 0x0B470B80, 240, -60, false, {}},
        {"StatsLabel1", 0xC8D50791, 200, -80, true, {}},   {"StatsValue1", 0xF3828848, 280, -80, true, {}},
        {"StatsLabel2", 0xC8D50792, 200, -60, true, {}},   {"StatsValue2", 0xF3828849, 280, -60, true, {}},
        {"StatsLabel3", 0xC8D50793, 200, -40, true, {}},   {"StatsValue3", 0xF382884A, 280, -40, true, {}},
        {"StatsTimeLabel", 0x4635CA2C, 200, -20, true, {}}, {"StatsTimeValue", 0xE1FA0DA7, 280, -20, true, {}},
        {"StatsSpeed", 0x72F68CC9, 220, 0, true, {}},      {"StatsSpeedUnits", 0x29F91C7C, 270, 0, true, {}},
        {"StatsMessage", 0xD1B15E68, 0, -100, true, {"ZoomIn"}},
        {"StatsDragFrame", 0x32EEE5FB, 240, -50, false, {}}, {"StatsDragOther1", 0x32EEE5FC, 240, -50, false, {}},
        {"StatsDragOther2", 0x32EEE5FD, 240, -50, false, {}},
    };
    for (const auto &o : stats)
    {
        FEngObjectDesc d = o.Text ? String(0, o.Name, o.X, o.Y, "", o.Scripts)
                                  : AtDepth(Image(0, o.Name, o.X, o.Y, 180, 100, 0xA0000000, o.Scripts), 6.0f);
        d.NameHash = o.Hash;
        add(d);
    }
    return p;
}

FEngPackageDesc DemoChyronPackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Buttons = 0;
    p.Resources = HudResources();
    // The banner in the top right corner, clear of the countdown's digit in the middle of the sky, of
    // the rear-view mirror above it and of the position block on the left: its backing (known by hash)
    // with a show and a hide script for each length of text, and the song's three lines.
    const float width = kDemoChyronWidth, height = kDemoChyronHeight, x = kDemoChyronX, y = kDemoChyronY;
    FEngObjectDesc banner = Image(1, "ChyronBanner", x, y, width, height, 0xC0000000,
                                  {"SHORT", "SHORT_GO", "MID", "MID_GO", "LONG", "LONG_GO"});
    banner.NameHash = 0x47FF4E7C;
    p.Objects.push_back(banner);
    // The track's title, artist and album (known by hash), one under the other, left-aligned at the
    // backing's left edge.
    const struct
    {
        const char *Name;
        uint32_t Hash;
    } texts[] = {{"ChyronTitle", 0xF5387816u}, {"ChyronArtist", 0x11DB9E17u}, {"ChyronAlbum", 0x48097852u}};
    const float lineHeight = 17;
    uint32_t guid = 2;
    for (int i = 0; i < 3; i++)
    {
        FEngObjectDesc text = AtDepth(String(guid++, texts[i].Name, x - width * 0.5f + 8,
                                             y + lineHeight * (float)(i - 1), "", {}, kLeft),
                                      4.0f); // in front of the backing
        text.NameHash = texts[i].Hash;
        p.Objects.push_back(text);
    }
    return p;
}

FEngPackageDesc DemoInGameWorldMapPackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Buttons = 0;
    p.Resources = HudResources();
    uint32_t guid = 1;
    auto add = [&](FEngObjectDesc o) {
        o.GUID = guid++;
        p.Objects.push_back(o);
    };
    auto hashed = [](FEngObjectDesc o, uint32_t hash) {
        o.NameHash = hash;
        return o;
    };
    // A veil over the game behind the map and its legend, down to the help bar's top, so that the
    // legend's names read over whatever the street behind them shows.
    add(AtDepth(Image(0, "MapVeil", 0, kDemoHelpBarTop * 0.5f - 120.0f, 640, 240.0f + kDemoHelpBarTop, 0xA0000000),
                9.0f));
    // The city map (known by hash), the view's name under it and the two zoom buttons, all clear
    // of the help bar; the buttons stand left of the now-playing banner's corner.
    add(AtDepth(hashed(Image(0, "Track2000_map", 60, -6, 380, 380, 0xFF303840), 0x90FE80F3u), 7.0f));
    // The view's name along the map's foot, inside it.
    add(hashed(String(0, "ViewLabel", 60, 170, ""), 0x42FAAD5Au));
    add(hashed(Image(0, "ZoomOut", -40, -210, 100, 20, 0xC0000000), 0xCF6F0439u));
    add(hashed(Image(0, "ZoomIn", 70, -210, 100, 20, 0xC0000000), 0xABA93D3Fu));
    // Their signs, in front of them.
    add(AtDepth(String(0, "ZoomOutSign", -40, -210, "-"), 4.0f));
    add(AtDepth(String(0, "ZoomInSign", 70, -210, "+"), 4.0f));
    // The legend: rows 1 to 14 of a check, an icon, a name and a sponsor mark each, over a
    // selectable backing. The screen shows the rows of the categories on the map and leaves the
    // backings as they are: a backing is the row's clear mouse area, so that the rows of no
    // category leave nothing on the screen.
    static char rows[14][5][20];
    const char *const formats[5] = {"DATA_A_%d", "DATA_B_%d", "DATA_C_%d", "DATA_D_%d", "ICON_BACKING_%d"};
    for (int r = 0; r < 14; r++)
    {
        const float y = -200.0f + 28.0f * (float)r;
        for (int k = 0; k < 5; k++) std::snprintf(rows[r][k], sizeof(rows[r][k]), formats[k], r + 1);
        add(AtDepth(Image(0, rows[r][4], -240, y, 150, 24, 0x00000000), 6.0f));
        add(Image(0, rows[r][0], -300, y, 12, 12, 0xFFFFFFFF));
        add(Image(0, rows[r][1], -282, y, 12, 12, 0xFFFFFFFF));
        // The row's name answers the screen's messages: the current row's turns yellow, a hidden
        // category's goes grey.
        FEngObjectDesc text = String(0, rows[r][2], -220, y, "");
        const struct
        {
            const char *Name;
            std::initializer_list<uint32_t> Colour; // {blue, green, red, alpha}
        } looks[3] = {{"Button_Highlight", {0x30, 0xD8, 0xFF, 255}},
                      {"Button_UnHighlight", {0xFF, 0xFF, 0xFF, 255}},
                      {"Button_Disable", {0x90, 0x90, 0x90, 255}}};
        for (const auto &look : looks)
        {
            text.Scripts.push_back(Fade(look.Name, look.Colour, look.Colour));
            text.Responses.push_back({FEHashUpper(look.Name), {{0, FEHashUpper(look.Name)}}});
        }
        add(text);
        add(Image(0, rows[r][3], -180, y, 12, 12, 0xFFFFFFFF));
    }
    // The indicators: eight of each marker category (coloured by category) and of the opponents,
    // parked off the map until placed; the player's arrow; the ticked and unticked colours and
    // the selection's pulse.
    static const struct
    {
        const char *Prefix;
        uint32_t Argb;
    } groups[15] = {{"CIRCUITEVENTINDICATOR_", 0xFFFFD000}, {"DRAGEVENTINDICATOR_", 0xFFFF8000},
                    {"STREETEVENTINDICATOR_", 0xFFFF4040}, {"DRIFTEVENTINDICATOR_", 0xFFC040FF},
                    {"SPRINTEVENTINDICATOR_", 0xFF40C0FF}, {"URLEVENTINDICATOR_", 0xFF80FF80},
                    {"SUVEVENTINDICATOR_", 0xFFA08060},    {"PAINTSHOPINDICATOR_", 0xFFFF60C0},
                    {"PARTSSHOPINDICATOR_", 0xFF60A0FF},   {"PERFORMANCESHOPINDICATOR_", 0xFFFF3030},
                    {"CARLOTINDICATOR_", 0xFF30FF30},      {"ICESHOPINDICATOR_", 0xFF30FFFF},
                    {"CRIBINDICATOR_", 0xFFFFFFFF},        {"SHOWCASEINDICATOR_", 0xFFFFA0FF},
                    {"AIRACERINDICATOR_", 0xFFFF2020}};
    static char indicators[15][8][32];
    for (int g = 0; g < 15; g++)
        for (int i = 0; i < 8; i++)
        {
            std::snprintf(indicators[g][i], sizeof(indicators[g][i]), "%s%d", groups[g].Prefix, i + 1);
            add(Image(0, indicators[g][i], 600, 0, 11, 11, groups[g].Argb));
        }
    // The league races' legend icon has a name of its own (the other groups show their first
    // indicator); it stays off the map.
    add(Image(0, "HRLEVENTINDICATOR_1", 600, 0, 11, 11, 0xFF80FF80));
    add(hashed(Image(0, "PlayerIndicator", 600, 0, 11, 11, 0xFF40FF40), 0xDD9EF5FFu));
    // The unticked colour is the screen's 0xC11804C2, the first paint shop indicator's name.
    add(hashed(Image(0, "SelectionPulse", 600, 0, 22, 22, 0x80FFFFFF, {"Pulse"}), 0xE2848973u));
    // The pad's messages pass from the package to the screen: the legend's rows, the markers, the
    // toggle, the destination key, the zoom and leaving.
    for (uint32_t m : std::initializer_list<uint32_t>{FE_PAD_LEFT, FE_PAD_RIGHT, FE_PAD_UP, FE_PAD_DOWN, FE_PAD_ACCEPT,
                                                    FE_PAD_BACK, FE_PAD_BUTTON0 + 1,
                       FE_PAD_LTRIGGER, FE_PAD_RTRIGGER})
        p.PackageResponses.push_back({m, {{2, m}}});
    return p;
}

// ---------------------------------------------------------------------------
// The HUD's textures.

namespace
{

const int kGaugeSize = 64;
const float kTachSweep = 235.0f;

// A gauge texture drawn texel by texel from the texel's distance to the centre and its direction
// in degrees clockwise from straight up.
template <typename Texel> std::vector<uint32_t> DrawGauge(Texel texel)
{
    std::vector<uint32_t> texels((size_t)kGaugeSize * kGaugeSize);
    const float c = kGaugeSize * 0.5f;
    for (int y = 0; y < kGaugeSize; y++)
        for (int x = 0; x < kGaugeSize; x++)
        {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float degrees = std::atan2(dx, -dy) * 57.29578f;
            texels[(size_t)y * kGaugeSize + x] = texel(r, degrees);
        }
    return texels;
}

// The angle from a to b, clockwise, in 0..360.
float Clockwise(float a, float b)
{
    return std::fmod(std::fmod(b - a, 360.0f) + 360.0f, 360.0f);
}

// A needle from near the centre to near the rim, pointing at `degrees`.
std::vector<uint32_t> Needle(float degrees, uint32_t argb)
{
    return DrawGauge([&](float r, float d) -> uint32_t {
        const float off = Clockwise(degrees, d);
        const float across = r * std::sin(std::fmin(off, 360.0f - off) / 57.29578f);
        return r > 3.0f && r < 28.0f && (off < 90.0f || off > 270.0f) && across < 1.5f ? argb : 0u;
    });
}

// Ticks every `step` of a scale of `full` spread over `sweep` degrees from `from`.
std::vector<uint32_t> Ticks(float from, float sweep, float full, float step)
{
    return DrawGauge([&](float r, float d) -> uint32_t {
        if (r < 22.0f || r > 30.0f) return 0u;
        const float at = Clockwise(from, d) / sweep * full;
        if (at > full + step * 0.2f) return 0u;
        const float near = std::fabs(at - step * std::round(at / step)) / full * sweep;
        return near < 2.0f ? 0xFFFFFFFFu : 0u;
    });
}

// An arc of the rim from `from` over `sweep` degrees.
std::vector<uint32_t> Arc(float from, float sweep, uint32_t argb)
{
    return DrawGauge([&](float r, float d) -> uint32_t {
        return r >= 26.0f && r <= 31.0f && Clockwise(from, d) <= sweep ? argb : 0u;
    });
}

std::vector<uint32_t> Face(uint32_t argb)
{
    return DrawGauge([&](float r, float) -> uint32_t { return r <= 31.5f ? argb : 0u; });
}

void AddMember(std::vector<StreamingMemberDesc> &members, const std::string &name, const std::vector<uint32_t> &texels)
{
    members.push_back(BuildTextureMember(name.c_str(), kGaugeSize, kGaugeSize, 32, texels.data(), nullptr, 1));
}

std::string Styled(const char *pattern, int style)
{
    char name[64];
    std::snprintf(name, sizeof(name), pattern, style);
    return name;
}

} // namespace

// The minimap's marker of an event not in progress: a white disc the icon's colour tints, ringed in
// near-black so that it reads on the map's light roads and dark ground alike, a dark dot at its
// centre; clear outside the ring. 32 x 32, each texel sampled 4 x 4 for smooth edges.
static TextureDesc DemoMinimapEventTexture()
{
    const int size = 32, samples = 4;
    TextureDesc t = SolidColourTexture("MINIMAP_EVENT", size, 0x00000000u);
    t.Hash = kDemoMinimapEventTexture;
    t.BlendMode = 1;
    const uint32_t kRim = 0xFF181818u, kFill = 0xFFFFFFFFu;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            int rim = 0, fill = 0;
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++)
                {
                    const float dx = (x + (sx + 0.5f) / samples) / size - 0.5f, dy = (y + (sy + 0.5f) / samples) / size - 0.5f;
                    const float r = std::sqrt(dx * dx + dy * dy);
                    if (r > 0.48f) continue;
                    if (r > 0.36f || r < 0.1f)
                        rim++;
                    else
                        fill++;
                }
            const int whole = samples * samples, covered = rim + fill;
            if (covered == 0) continue;
            uint32_t texel = (uint32_t)(255 * covered / whole) << 24;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int c = ((int)(kRim >> shift & 0xFF) * rim + (int)(kFill >> shift & 0xFF) * fill) / covered;
                texel |= (uint32_t)c << shift;
            }
            t.Texels[(size_t)y * size + x] = texel;
        }
    return t;
}

std::vector<TextureDesc> DemoHudTextures()
{
    TextureDesc panel = SolidColourTexture("HUD_PANEL", 16, 0xFFFFFFFF);
    panel.BlendMode = 1;
    return {panel, DemoMinimapEventTexture()};
}

std::vector<StreamingMemberDesc> DemoHudGaugeMembers(int style)
{
    std::vector<StreamingMemberDesc> members;
    const float rest = kDemoNeedleRestDegrees;
    // The third-person dial: face, needle, and for each full scale its scale lines; a redline
    // arc for each redline, on the scale it belongs to.
    AddMember(members, Styled("TACH_FILL_CUSTOM_%02d", style), Face(0xB0181C24));
    AddMember(members, Styled("3RDPERSON_RPMDIAL_CUSTOM_%02d", style), Needle(rest, kDemoNeedleColour));
    const struct
    {
        int Full;
        int Redlines[2];
        int DragScale;
    } scales[4] = {{10500, {9000, 8500}, 10000}, {9500, {8000, 7500}, 9000}, {8500, {7000, 6500}, 8000},
                   {7500, {6000, 5500}, 7000}};
    char name[64];
    for (const auto &s : scales)
    {
        std::snprintf(name, sizeof(name), "3RDPERSON_%dLINES_CUSTOM_%02d", s.Full, style);
        AddMember(members, name, Ticks(rest, kTachSweep, (float)s.Full, 1000.0f));
        std::snprintf(name, sizeof(name), "DRAG_RPM_%d_LINES", s.DragScale);
        AddMember(members, name, Ticks(-135.0f, 270.0f, (float)s.DragScale, 1000.0f));
        for (int redline : s.Redlines)
        {
            const float from = rest + kTachSweep * (float)redline / (float)s.Full;
            std::snprintf(name, sizeof(name), "3RDPERSON_REDLINE_%d", redline);
            AddMember(members, name, Arc(from, rest + kTachSweep - from, 0xFFE02020));
            const float dragFrom = -135.0f + 270.0f * (float)redline / (float)s.DragScale;
            std::snprintf(name, sizeof(name), "DRAG_RPM_REDLINES_%d", redline);
            AddMember(members, name, Arc(dragFrom, 135.0f - dragFrom, 0xFFE02020));
        }
    }
    // The turbo dial: its face, scale and needle, which points up at rest.
    AddMember(members, Styled("3RDPERSON_TURBOFILL_CUSTOM_%02d", style), Face(0xB0181C24));
    AddMember(members, Styled("3RDPERSON_TURBOLINES_CUSTOM_%02d", style), Ticks(-14.0f, 236.0f, 2.0f, 0.5f));
    AddMember(members, Styled("3RDPERSON_TURBODIAL_CUSTOM_%02d", style), Needle(0.0f, 0xFFFFFFFF));
    return members;
}

FEngPackageDesc DemoGarageMainPackage(const char *name)
{
    FEngPackageDesc p;
    p.Name = name;
    p.Buttons = 0;
    p.Resources = HudResources();
    uint32_t guid = 1;
    auto add = [&](FEngObjectDesc o, uint32_t hash = 0, uint32_t parent = 0) {
        o.GUID = guid++;
        if (hash != 0) o.NameHash = hash;
        o.Parent = parent;
        p.Objects.push_back(o);
        return o.GUID;
    };
    // The player's line and the car's name under the car (the garage hides the names at first).
    add(String(0, "PlayerName_P1", 0, -170, ""));
    add(String(0, "CarName_P1", 0, 130, ""));
    add(String(0, "Style_P1", -300, -170, "", {}, kLeft));
    // The ratings: a label, a dim backing, the bar and its marker for acceleration, top speed and
    // handling, and the loading text, all in the bar group, which the car screens show.
    const uint32_t group = add(Group(0, "RatingBars", {}), 0x03B7F8AEu);
    static const struct
    {
        const char *Label, *Bar, *Marker;
        uint32_t BarHash, MarkerHash;
    } kBars[3] = {{"ACCELERATION", "Bar_Acceleration", "Marker_Acceleration", 0xCD20936Bu, 0x19598EF7u},
                  {"TOP SPEED", "Bar_TopSpeed", "Marker_TopSpeed", 0xC34FD0D6u, 0xE3507743u},
                  {"HANDLING", "Bar_Handling", "Marker_Handling", 0x0D178B58u, 0x595086E4u}};
    const float left = -300.0f, width = 160.0f;
    for (int i = 0; i < 3; i++)
    {
        const float y = 110.0f + 22.0f * (float)i;
        add(String(0, kBars[i].Label, left, y - 9.0f, kBars[i].Label, {}, kLeft), 0, group);
        const std::string backing = std::string(kBars[i].Bar) + "_Backing";
        add(AtDepth(Image(0, backing.c_str(), left + width * 0.5f, y + 5.0f, width, 6, 0x80202830), 6.0f), 0, group);
        add(Image(0, kBars[i].Bar, left + width * 0.5f, y + 5.0f, width, 6, 0xFFE0A030), kBars[i].BarHash, group);
        add(Image(0, kBars[i].Marker, left + width, y + 5.0f, 3, 12, 0xFFFFFFFF), kBars[i].MarkerHash, group);
    }
    add(String(0, "LoadingText", 250, 170, "", {}, kRight), 0xD719922Fu, group);
    // The car type's logo, its blueprint (in its group, with the script the garage restarts) and
    // the free-roam career's own line.
    add(Image(0, "ModelLogo", 250, -175, 96, 32, 0xFFFFFFFF), 0xF80DBCAEu);
    const uint32_t blueprints = add(Group(0, "BlueprintGroup", {}), 0x5D75C3B4u);
    add(Image(0, "Blueprint", 250, -120, 112, 56, 0xFFFFFFFF), 0x8C016D69u, blueprints);
    add(String(0, "CareerOnly", 0, -150, ""), 0x0013C45Eu);
    return p;
}
