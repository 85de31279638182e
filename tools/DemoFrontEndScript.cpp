#include "tools/DemoFrontEndScript.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

const char kDemoScriptDevices[] = "device gamepad 046D C216\n"
                                 "device keyboard\n";

enum
{
    PAD_ACCEPT = 1,
    HAT_UP = DEMO_HAT_UP,
    HAT_RIGHT = DEMO_HAT_RIGHT,
    HAT_DOWN = DEMO_HAT_DOWN,
    HAT_LEFT = DEMO_HAT_LEFT,
};

constexpr int kAccept = kDemoPressAccept;
constexpr int kTypedQ = kDemoPressTypedQ;

// Each screen's presses count from its signal; a press is down for two frames. The loading
// screen's tips show twice, for the front end's first load and for the race's: their waits hold
// nothing and let a run count the shows.
static const DemoScriptScreen kToTheCarSelect[] = {
    {"fe:Loading_Tips.fng", {}},
    {"splash", {{100, kAccept, "past the splash: defaults, no save"}}},
    {"menu", {{60, HAT_RIGHT, "the quick race"}, {120, kAccept, "accept the quick race"}}},
    {"modeselect", {{60, kAccept, "the circuit"}}},
    {"fe:UI_QRTrackSelect.fng", {{140, kAccept, "the track select's first track: the listed circuit"}}},
    // The options open on their done button, below the rows lap knockout, laps, traffic,
    // opponents (three), skill and catch-up: up from the done button reaches the last row, four
    // more the laps row; left takes a lap off, down five times goes back to the done button.
    {"modeoptions",
     {{60, HAT_UP, "catch-up"},
      {90, HAT_UP, "skill"},
      {120, HAT_UP, "opponents"},
      {150, HAT_UP, "traffic"},
      {180, HAT_UP, "laps"},
      {220, HAT_LEFT, "two laps"},
      {260, HAT_DOWN, "traffic"},
      {290, HAT_DOWN, "opponents"},
      {320, HAT_DOWN, "skill"},
      {350, HAT_DOWN, "catch-up"},
      {380, HAT_DOWN, "the done button"},
      {420, kAccept, "done: on to the car select"}}},
};

static const DemoScriptScreen kToTheRace[] = {
    {"carselect", {{100, kAccept, "the first car"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, kAccept, "the transmission asked: automatic, the race loads"}}},
    {"fe:Loading_Tips.fng", {}},
};

// After the finish: the results, then the post-race menu (restart, the statistics, the replay,
// quit) steps to quit, accepts it and its question, which goes back to the main menu; there the
// keyboard types Q and the pad accepts the quit question. A question comes with its second
// button (no) focused: a second after its dialog's package comes, left focuses yes, and accept
// answers (the generic dialog's second wait: the first took the transmission's question).
static const DemoScriptScreen kAfterTheRace[] = {
    {"results", {{300, kAccept, "the results: on to the menu"}}},
    {"postracemenu",
     {{60, HAT_RIGHT, "the statistics"},
      {120, HAT_RIGHT, "the replay"},
      {180, HAT_RIGHT, "quit"},
      {240, kAccept, "quit"}}},
    {"fe:UI_InGameDialog.fng", {{60, HAT_LEFT, "yes"}, {120, kAccept, "yes, back to the main menu"}}},
    {"menu", {{120, kTypedQ, "Q asks to quit"}}},
    {"fe:GenericDialog_SMALL.fng", {{60, HAT_LEFT, "yes"}, {120, kAccept, "yes, quit: the marketing screen ends the run"}}},
};

void AppendDemoScriptPress(std::string &text, const DemoScriptPress &p)
{
    char line[160];
    if (p.Hat >= kDemoPressKey)
        std::snprintf(line, sizeof(line), "# %s\n%d 1 key 0x%02X 1\n%d 1 key 0x%02X 0\n", p.What, p.Frame,
                      p.Hat - kDemoPressKey, p.Frame + 2, p.Hat - kDemoPressKey);
    else if (p.Hat >= kDemoPressButton)
        std::snprintf(line, sizeof(line), "# %s\n%d 0 button %d 1\n%d 0 button %d 0\n", p.What, p.Frame,
                      p.Hat - kDemoPressButton, p.Frame + 2, p.Hat - kDemoPressButton);
    else if (p.Hat == kTypedQ)
        std::snprintf(line, sizeof(line), "# %s\n%d 1 char 0x51 1\n", p.What, p.Frame);
    else if (p.Hat != kAccept)
        std::snprintf(line, sizeof(line), "# %s\n%d 0 hat 0 %d\n%d 0 hat 0 -1\n", p.What, p.Frame, p.Hat, p.Frame + 2);
    else
        std::snprintf(line, sizeof(line), "# %s\n%d 0 button %d 1\n%d 0 button %d 0\n", p.What, p.Frame, PAD_ACCEPT,
                      p.Frame + 2, PAD_ACCEPT);
    text += line;
}

void AppendDemoScriptScreens(std::string &text, const DemoScriptScreen *screens, int count)
{
    for (int i = 0; i < count; i++)
    {
        text += "wait ";
        text += screens[i].Wait;
        text += "\n";
        for (const DemoScriptPress &p : screens[i].Presses) AppendDemoScriptPress(text, p);
    }
}

void AppendDemoQuickRaceSetupScreens(std::string &text, const char *splash)
{
    DemoScriptScreen screens[std::size(kToTheCarSelect)];
    std::copy(std::begin(kToTheCarSelect), std::end(kToTheCarSelect), screens);
    for (DemoScriptScreen &screen : screens)
        if (std::string(screen.Wait) == "splash" && splash != nullptr) screen.Presses[0].What = splash;
    AppendDemoScriptScreens(text, screens, (int)std::size(screens));
}

std::string BuildDemoFrontEndLeadIn()
{
    std::string text = "# The demo front end: a quick race from the main menu on the pad, two laps of the\n"
                       "# circuit against three opponents, back to the main menu and Q to quit.\n"
                       "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDemoScriptDevices;
    AppendDemoQuickRaceSetupScreens(text, nullptr);
    AppendDemoScriptScreens(text, kToTheRace, (int)std::size(kToTheRace));
    text += "wait go\n";
    return text;
}

std::string BuildDemoFrontEndInputScript(const std::vector<DemoPadChange> &drive)
{
    std::string text = BuildDemoFrontEndLeadIn();
    text += "# the race, driven on the sticks (0 steers, 1 is the pedal)\n";
    char line[64];
    for (const DemoPadChange &c : drive)
    {
        std::snprintf(line, sizeof(line), "%d 0 axis %d %d\n", c.Frame, c.Axis, c.Value);
        text += line;
    }
    AppendDemoScriptScreens(text, kAfterTheRace, (int)std::size(kAfterTheRace));
    return text;
}

void AppendDemoFrontEndRaceScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    files.push_back({"DemoFrontEnd.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
