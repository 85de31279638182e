#include "tools/DemoHudData.h"

#include <cstdio>
#include <initializer_list>

namespace
{

const uint32_t kNoResource = 0xFFFF;

FEngScriptDesc Script(const char *name, uint32_t length)
{
    FEngScriptDesc s = FEngInitScript(length);
    s.Name = name;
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
    return Object(1, guid, name, x, y, w, h, argb, scripts);
}

FEngObjectDesc String(uint32_t guid, const char *name, float x, float y, const char *text,
                      std::initializer_list<const char *> scripts = {})
{
    FEngObjectDesc o = Object(2, guid, name, x, y, 1, 1, 0xFFFFFFFF, scripts);
    o.Flags = 0x2;
    o.Extra.U32(0x6A53, 1).Wide(0x7453, text);
    return o;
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
    uint32_t guid = 1;
    auto add = [&](FEngObjectDesc o) {
        o.GUID = guid++;
        p.Objects.push_back(o);
    };
    // Warnings and counters.
    add(Image(0, "WrongWayImage", 0, -120, 160, 40, 0xFFFF3020, {"FadeIn", "FadeOut"}));
    add(String(0, "WrongWay_CountDown", 0, -90, ""));
    FEngObjectDesc countdown = String(0, "RaceCountdown", 0, -40, "");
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
    // The leader board's layout.
    add(Image(0, "Leader_bottom", -220, 60, 180, 8, 0xC0000000, {"LapInfoOn", "LapInfoOff"}));
    add(Group(0, "LeaderBoardGroup", {"LapInfoOn", "LapInfoOff"}));
    add(String(0, "BestTimeCounter", -220, -150, "", {"LeaderOn", "LeaderOff", "Getaway"}));
    add(Group(0, "StylePointsGroup",
              {"LapInfoOffLeaderOn", "LapInfoOnLeaderOn", "LapInfoOffLeaderOff", "LapInfoOnLeaderOff"}));
    // The gauges: the tachometer of ordinary races and its split-screen lights, the drag race's
    // tachometer, the turbo dial, nitrous and engine heat.
    for (const char *n : {"3rdperson_Turbolines", "3rdperson_Turbofill", "3rdperson_TurboDial", "3rdperson_TurboRed_1",
                          "3rdperson_TurboRed_2", "Drift_Angle_Backing2", "3rdPersonTachRPMNumbers", "tach_fill",
                          "Redline", "RPM_Redline", "RPM_fill", "OptimalRPM", "GearBkg", "PerfectShift", "MissedShift",
                          "SS_HudBacking", "Drag_Turbo_Backing", "Drag_Turbo_Lines", "Drag_Position_Backing_03"})
        add(Image(0, n, 230, 170, 120, 120, 0xFFFFFFFF));
    add(Image(0, "3rdPersonNeedle", 230, 170, 6, 60, 0xFFFFFFFF));
    add(Image(0, "Shift_light", 290, 120, 16, 16, 0xFF30CF30, {"PulseRed", "PulseGreen", "PulseBlue"}));
    add(Image(0, "Shift_light_back", 290, 120, 16, 16, 0xFF30CF30));
    for (int i = 1; i <= 12; i++)
    {
        static char names[12][8];
        std::snprintf(names[i - 1], sizeof(names[i - 1]), "RPM_%d", i);
        add(Image(0, names[i - 1], 170.0f + 10.0f * i, 110, 8, 8, 0x64CCF48A));
    }
    add(String(0, "3rdPersonSpeed", 230, 200, ""));
    add(String(0, "3rdPersonSpeedUnits", 260, 200, ""));
    add(String(0, "3rdPersonShiftUp", 230, 140, ""));
    add(String(0, "3rdPersonGear", 230, 170, ""));
    add(String(0, "ShiftMessage", 0, 100, "", {"ZoomIn"}));
    add(Image(0, "NOS_Line", 150, 200, 12, 60, 0x96005A7D));
    add(Image(0, "NOS_PowerBoost", 150, 200, 12, 60, 0x96005A7D));
    add(Image(0, "NOS_Mask", 150, 200, 60, 60, 0xFFFFFFFF));
    add(Image(0, "NOS_Fill", 150, 200, 60, 60, 0xFFFFFFFF));
    add(Image(0, "HEAT_Bar", 130, 200, 12, 60, 0xFFFF8040));
    // Position, laps, split times and the race-over message.
    add(String(0, "RacePositionNumber", -280, -200, ""));
    add(String(0, "RacePositionNth", -262, -200, ""));
    add(String(0, "NumberRacers", -240, -200, ""));
    add(String(0, "RaceTime", -260, -180, ""));
    add(String(0, "TimeText", -300, -180, "Time"));
    add(String(0, "Hurry_Text", 0, -160, ""));
    add(String(0, "Hurry_Counter", 0, -140, ""));
    add(Image(0, "PositionBacking", -260, -200, 100, 24, 0xC0000000));
    add(String(0, "LapNumber", -280, -160, ""));
    add(String(0, "NumberLaps", -262, -160, ""));
    add(String(0, "LapText", -300, -160, "Lap"));
    add(String(0, "BestLapTime", -260, -120, ""));
    add(String(0, "BestLapTimeText", -300, -120, "Best"));
    add(String(0, "CurrentLapTime", -260, -140, ""));
    add(String(0, "CurrentLapTimeText", -300, -140, "Lap time"));
    add(String(0, "Lap_Time_Title", 0, -60, ""));
    add(String(0, "Lap_Time_Text", 0, -40, ""));
    for (const char *n : {"LapCounterBacking_1", "LapCounterBacking_2", "LapCounterBacking_3"})
        add(Image(0, n, -260, -150, 100, 20, 0xC0000000));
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
    for (const char *n : {"TopVignette", "TopVignetteLine", "BottomVignette", "BottomVignetteLine"})
        add(Image(0, n, 0, 0, 640, 40, 0x80000000));
    // The leader board's rows.
    for (int i = 1; i <= 4; i++)
    {
        static char names[4][4][20];
        const float y = -100.0f + 20.0f * i;
        std::snprintf(names[i - 1][0], 20, "LBData_%d", i);
        std::snprintf(names[i - 1][1], 20, "LBTextBacking_%d", i);
        std::snprintf(names[i - 1][2], 20, "LeaderText_%d", i);
        std::snprintf(names[i - 1][3], 20, "LBBacking_%d", i);
        add(String(0, names[i - 1][0], -200, y, "", {"SetPlayerColor"}));
        add(Image(0, names[i - 1][1], -200, y, 120, 18, 0xC0000000));
        add(String(0, names[i - 1][2], -270, y, ""));
        add(Image(0, names[i - 1][3], -220, y, 180, 18, 0x80000000, {"SetPlayerColor"}));
    }
    add(Image(0, "LeaderBoardFill", -220, -40, 180, 90, 0x60000000));
    add(Image(0, "LeaderBoardLine", -220, -90, 180, 2, 0xFFFFFFFF));
    // Online play.
    add(String(0, "Online_DATA_01", 220, -170, ""));
    add(String(0, "Online_DATA_02", 220, -150, ""));
    add(String(0, "Online_Timer", 220, -130, ""));
    return p;
}
