#include "tools/DemoHudData.h"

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
    // Online play.
    add(String(0, "Online_DATA_01", 220, -170, ""));
    add(String(0, "Online_DATA_02", 220, -150, ""));
    add(String(0, "Online_Timer", 220, -130, ""));
    return p;
}
