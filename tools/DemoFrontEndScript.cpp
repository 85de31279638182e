#include "tools/DemoFrontEndScript.h"

#include <cstdio>
#include <iterator>

// The pad (with a start button, known to the input layer by its ids) and the keyboard.
static const char kDevices[] = "device gamepad 046D C216\n"
                               "device keyboard\n";

enum
{
    PAD_ACCEPT = 1,
    HAT_RIGHT = 9000,
    HAT_DOWN = 18000,
    HAT_LEFT = 27000,
};

struct FrontEndPress
{
    int Frame;
    int Hat;    // a hat position, or 0 for the accept button
    const char *What;
};

struct FrontEndScreen
{
    const char *Wait;
    std::vector<FrontEndPress> Presses;
};

// Each screen's presses count from its signal; a press is down for two frames. The loading
// screen's tips show twice, for the front end's first load and for the race's: their waits hold
// nothing and let a run count the shows.
static const FrontEndScreen kToTheRace[] = {
    {"fe:Loading_Tips.fng", {}},
    {"splash", {{100, 0, "past the splash: defaults, no save"}}},
    {"menu", {{60, HAT_RIGHT, "the quick race"}, {120, 0, "accept the quick race"}}},
    {"modeselect", {{60, 0, "the circuit"}}},
    {"fe:UI_QRTrackSelect.fng", {{140, 0, "the track select's first track: the listed circuit"}}},
    // The options open on their done button; the rows below it: lap knockout, laps, traffic,
    // opponents (three), skill, catch-up.
    {"modeoptions",
     {{60, HAT_DOWN, "the lap knockout row"},
      {120, HAT_DOWN, "the laps row"},
      {180, HAT_LEFT, "two laps"},
      {240, 0, "the options: on to the car select"}}},
    {"carselect", {{100, 0, "the first car"}, {160, 0, "automatic: the race loads"}}},
    {"fe:Loading_Tips.fng", {}},
};

// After the finish: the results, then the post-race menu (restart, the statistics, the replay,
// quit) steps to quit, accepts it and its question, which goes back to the main menu; there the
// keyboard types Q and the pad accepts the quit question.
static const FrontEndScreen kAfterTheRace[] = {
    {"results", {{300, 0, "the results: on to the menu"}}},
    {"postracemenu",
     {{60, HAT_RIGHT, "the statistics"},
      {120, HAT_RIGHT, "the replay"},
      {180, HAT_RIGHT, "quit"},
      {240, 0, "quit"},
      {300, 0, "yes, back to the main menu"}}},
};

static void AddPress(std::string &text, const FrontEndPress &p)
{
    char line[160];
    if (p.Hat != 0)
        std::snprintf(line, sizeof(line), "# %s\n%d 0 hat 0 %d\n%d 0 hat 0 -1\n", p.What, p.Frame, p.Hat, p.Frame + 2);
    else
        std::snprintf(line, sizeof(line), "# %s\n%d 0 button %d 1\n%d 0 button %d 0\n", p.What, p.Frame, PAD_ACCEPT,
                      p.Frame + 2, PAD_ACCEPT);
    text += line;
}

static void AddScreens(std::string &text, const FrontEndScreen *screens, int count)
{
    for (int i = 0; i < count; i++)
    {
        text += "wait ";
        text += screens[i].Wait;
        text += "\n";
        for (const FrontEndPress &p : screens[i].Presses) AddPress(text, p);
    }
}

std::string BuildDemoFrontEndLeadIn()
{
    std::string text = "# The demo front end: a quick race from the main menu on the pad, two laps of the\n"
                       "# circuit against three opponents, back to the main menu and Q to quit.\n"
                       "# Lines: <frame> <device> button|hat|axis|char <a> <b>; frames count from the wait.\n";
    text += kDevices;
    AddScreens(text, kToTheRace, (int)std::size(kToTheRace));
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
    AddScreens(text, kAfterTheRace, (int)std::size(kAfterTheRace));
    text += "wait menu\n"
            "# Q asks to quit\n120 1 char 0x51 1\n";
    AddPress(text, {240, 0, "yes, quit: the marketing screen ends the run"});
    return text;
}

void AppendDemoFrontEndRaceScript(std::vector<DemoFile> &files)
{
    const std::string text = BuildDemoFrontEndInputScript(DemoFrontEndRaceDrive());
    files.push_back({"DemoFrontEnd.inputscript", std::vector<uint8_t>(text.begin(), text.end())});
}
