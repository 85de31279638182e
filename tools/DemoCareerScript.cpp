#include "tools/DemoCareerScript.h"

#include "tools/DemoFrontEndScript.h"

#include <cstdio>
#include <iterator>

const char *const kDemoCareerEventZone = "DEMO_CIRCUIT_1_START";

// The prologue's movie takes no skip in its first half second.
static const DemoScriptScreen kToFreeRoam[] = {
    {"splash", {{100, kDemoPressAccept, "past the splash: defaults, no save"}}},
    {"menu",
     {{60, DEMO_HAT_RIGHT, "free roam"}, {120, DEMO_HAT_RIGHT, "the career"}, {180, kDemoPressAccept, "the career"}}},
    {"fe:UI_StartCareer.fng", {{100, kDemoPressAccept, "the first item: a new career"}}},
    {"fe:IG_PlayMovie.fng", {{100, kDemoPressAccept, "the prologue's movie skipped"}}},
};

// In free roam, after its start's wait: the phone, then the race dialog.
static const DemoScriptScreen kToTheRace[] = {
    {"fe:UI_EngageMessageDialog.fng", {{150, kDemoPressAccept, "the instruction read: the phone closes"}}},
    {"fe:" DEMO_CAREER_RACE_DIALOG,
     {{100, DEMO_HAT_LEFT, "the accept button"}, {160, kDemoPressAccept, "the race accepted"}}},
};

// After the race: the results; the sponsor who asks for the player (its popup, the list's first
// sponsor, yes to signing); the post-race menu's first option, explore, and yes: free roam again.
// There the pause menu's quit (the third option) and yes go back to the crib, whose save (the
// sixth item at stage 0, the world map's item absent) writes the career. Q then asks to quit and
// yes ends the run on the marketing screen. A question comes with its second button (no)
// focused: left focuses yes.
static const DemoScriptScreen kAfterTheRace[] = {
    {"results", {{300, kDemoPressAccept, "the results"}}},
    {"fe:UI_SponsorPopup.fng", {{100, kDemoPressAccept, "a sponsor asks"}}},
    {"fe:UI_Sponsorship_new.fng", {{100, kDemoPressAccept, "the first sponsor"}}},
    {"fe:IG_GenericDialog_SMALL.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, signed"}}},
    {"postracemenu", {{100, kDemoPressAccept, "explore"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, back to free roam"}}},
    {"go", {{300, kDemoPressButton + 9, "start pauses free roam"}}},
    {"fe:UI_Pause.fng",
     {{60, DEMO_HAT_RIGHT, "the options"}, {120, DEMO_HAT_RIGHT, "quit"}, {180, kDemoPressAccept, "quit"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, to the crib"}}},
    {"fe:UI_CareerCrib.fng",
     {{200, DEMO_HAT_RIGHT, "the car select"},
      {260, DEMO_HAT_RIGHT, "the shops"},
      {320, DEMO_HAT_RIGHT, "the test drive"},
      {380, DEMO_HAT_RIGHT, "the rewards"},
      {440, DEMO_HAT_RIGHT, "the save"},
      {500, kDemoPressAccept, "the save: the career is written"},
      {700, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng",
     {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, quit: the marketing screen ends the run"}}},
};

static void AppendDrive(std::string &text, const char *what, const std::vector<DemoPadChange> &drive,
                        int engageFrame = -1)
{
    text += "wait go\n# ";
    text += what;
    text += ", driven on the sticks (0 steers, 1 is the pedal)\n";
    char line[64];
    for (const DemoPadChange &c : drive)
    {
        std::snprintf(line, sizeof(line), "%d 0 axis %d %d\n", c.Frame, c.Axis, c.Value);
        text += line;
    }
    if (engageFrame < 0) return;
    std::snprintf(line, sizeof(line), "# the engage key\n%d 1 key 0x%02X 1\n%d 1 key 0x%02X 0\n", engageFrame,
                  kDemoCareerEngageKey, engageFrame + 2, kDemoCareerEngageKey);
    text += line;
}

std::string BuildDemoCareerInputScript(const std::vector<DemoPadChange> &roam, int engageFrame,
                                       const std::vector<DemoPadChange> &race)
{
    std::string text = "# The demo career: a new career from the main menu on the pad, its first circuit event won.\n"
                       "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    AppendDemoScriptScreens(text, kToFreeRoam, (int)std::size(kToFreeRoam));
    AppendDrive(text, "free roam's start: the drive into the circuit event's start zone", roam, engageFrame);
    AppendDemoScriptScreens(text, kToTheRace, (int)std::size(kToTheRace));
    AppendDrive(text, "the race's start: its laps", race);
    AppendDemoScriptScreens(text, kAfterTheRace, (int)std::size(kAfterTheRace));
    return text;
}

// From free roam's grid along the loop's first straight, driven by the closed-loop driver of
// vexorun-demodrive run with --career in the demo data folder (empty data and config homes, the
// virtual clock), looking at the car every 5 frames; frames count from free roam's start. When free
// roam or the intro change, run it again and put its lines here.
static const DemoPadChange sRoamDrive[] = {
    {1002, 0, 7000}, {1002, 1, -10000}, {1027, 0, 6500}, {1047, 0, 6000}, {1067, 0, 5500}, {1087, 0, 5000},
    {1102, 0, 4500}, {1117, 0, 4000},   {1132, 0, 3500}, {1147, 0, 3000}, {1162, 0, 2500}, {1177, 0, 2000},
    {1187, 0, 1500}, {1202, 0, 1000},   {1212, 0, 500},  {1227, 0, 0},    {1242, 0, -500}, {1257, 0, -1000},
    {1262, 1, -9500}, {1267, 1, -9000}, {1272, 0, -1500}, {1272, 1, -8500}, {1282, 1, -8000}, {1292, 1, -7500},
    {1297, 0, -2000}, {1307, 1, -7000}, {1322, 1, -6500}, {1347, 0, -2500}, {1352, 1, -6000}, {1362, 1, -5500},
    {1367, 1, -5000}, {1392, 1, -4500}, {1417, 1, -4000}, {1422, 0, -2000}, {1442, 0, -1500}, {1462, 0, 0},
    {1462, 1, 0},
};
const int kDemoCareerEngageFrame = 1462;

std::vector<DemoPadChange> DemoCareerRoamDrive()
{
    return std::vector<DemoPadChange>(std::begin(sRoamDrive), std::end(sRoamDrive));
}

// The check of what the career saved: the splash's press loads the save; the career's start
// screen then offers resume, new and load, and resume goes to free roam where the career left the
// player. The career had its intro before it was saved (its instruction is in the saved mailbox),
// so the intro does not run again: no phone opens. The keyboard's M opens the world map and back
// closes it; T opens the career status, whose
// statistics page scrolls down twice to show the cash and the circuit wins together, and back
// closes it. The pause menu's quit then goes back to the crib, whose save writes the career again
// and returns to it; Q and yes end the run.
static const DemoScriptScreen kCheck[] = {
    {"splash", {{100, kDemoPressAccept, "past the splash: the save is loaded"}}},
    {"menu",
     {{60, DEMO_HAT_RIGHT, "free roam"}, {120, DEMO_HAT_RIGHT, "the career"}, {180, kDemoPressAccept, "the career"}}},
    {"fe:UI_StartCareer.fng", {{100, kDemoPressAccept, "the first item: resume"}}},
    {"go", {{300, kDemoPressKey + kDemoCareerWorldMapKey, "M opens the world map"}}},
    {"fe:UI_InGame_WorldMap.fng",
     {{200, kDemoPressButton + kDemoCareerBackButton, "back to free roam"},
      {500, kDemoPressKey + kDemoCareerStatusKey, "T opens the career status"}}},
    {"fe:UI_Status_Master.fng",
     {{100, DEMO_HAT_DOWN, "the statistics scroll"},
      {160, DEMO_HAT_DOWN, "to the circuit wins, the cash the top row"},
      {400, kDemoPressButton + kDemoCareerBackButton, "back to free roam"},
      {700, kDemoPressButton + 9, "start pauses free roam"}}},
    {"fe:UI_Pause.fng",
     {{60, DEMO_HAT_RIGHT, "the options"}, {120, DEMO_HAT_RIGHT, "quit"}, {180, kDemoPressAccept, "quit"}}},
    {"fe:UI_InGameDialog.fng", {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, to the crib"}}},
    {"fe:UI_CareerCrib.fng",
     {{200, DEMO_HAT_RIGHT, "the car select"},
      {260, DEMO_HAT_RIGHT, "the shops"},
      {320, DEMO_HAT_RIGHT, "the test drive"},
      {380, DEMO_HAT_RIGHT, "the rewards"},
      {440, DEMO_HAT_RIGHT, "the save"},
      {500, kDemoPressAccept, "the save: the crib comes back"},
      {700, kDemoPressTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng",
     {{60, DEMO_HAT_LEFT, "yes"}, {120, kDemoPressAccept, "yes, quit: the marketing screen ends the run"}}},
};

std::string BuildDemoCareerCheckInputScript()
{
    std::string text = "# The demo career's check: the saved career loaded at the splash and resumed in free roam.\n"
                       "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    AppendDemoScriptScreens(text, kCheck, (int)std::size(kCheck));
    return text;
}

void AppendDemoCareerScripts(std::vector<DemoFile> &files)
{
    const std::string career =
        BuildDemoCareerInputScript(DemoCareerRoamDrive(), kDemoCareerEngageFrame, DemoCareerRaceDrive());
    files.push_back({"DemoCareer.inputscript", std::vector<uint8_t>(career.begin(), career.end())});
    const std::string check = BuildDemoCareerCheckInputScript();
    files.push_back({"DemoCareerCheck.inputscript", std::vector<uint8_t>(check.begin(), check.end())});
}
