#include "tools/DemoCareerScript.h"

#include "tools/DemoFrontEndScript.h"

#include <iterator>

// The prologue's movie takes no skip in its first half second.
static const DemoScriptScreen kToFreeRoam[] = {
    {"splash", {{100, kDemoPressAccept, "past the splash: defaults, no save"}}},
    {"menu",
     {{60, DEMO_HAT_RIGHT, "free roam"}, {120, DEMO_HAT_RIGHT, "the career"}, {180, kDemoPressAccept, "the career"}}},
    {"fe:UI_StartCareer.fng", {{100, kDemoPressAccept, "the first item: a new career"}}},
    {"fe:IG_PlayMovie.fng", {{100, kDemoPressAccept, "the prologue's movie skipped"}}},
    {"fe:UI_EngageMessageDialog.fng", {{150, kDemoPressAccept, "the instruction read: the phone closes"}}},
};

std::string BuildDemoCareerLeadIn()
{
    std::string text = "# The demo career: a new career from the main menu on the pad.\n"
                       "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    AppendDemoScriptScreens(text, kToFreeRoam, (int)std::size(kToFreeRoam));
    return text;
}

void AppendDemoCareerScripts(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoCareerLeadIn();
    files.push_back({"DemoCareer.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
