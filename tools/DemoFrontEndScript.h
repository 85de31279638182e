// "DemoFrontEnd.inputscript": a quick race from the main menu on a gamepad, to the finish and back
// to the main menu, where the keyboard's Q asks to quit and the pad accepts.
#pragma once

#include "tools/DemoData.h"
#include "tools/DemoRaceDriver.h"

#include <string>
#include <vector>

// The race's grid from the front end: the circuit's listed track, this many laps and opponents.
constexpr int kDemoFrontEndRaceLaps = 2;
constexpr int kDemoFrontEndRaceOpponents = 3;

// The pad (with a start button, known to the input layer by its ids) as device 0 and the keyboard
// as device 1: the device lines of the demo's menu scripts.
extern const char kDemoScriptDevices[];

// The hat's positions while pressed.
enum
{
    DEMO_HAT_UP = 0,
    DEMO_HAT_RIGHT = 9000,
    DEMO_HAT_DOWN = 18000,
    DEMO_HAT_LEFT = 27000,
};
// A press of the accept button rather than the hat, Q typed on the keyboard, a press of the
// pad's button n as kDemoPressButton + n and of the keyboard's key k (its key code) as
// kDemoPressKey + k.
constexpr int kDemoPressAccept = -1;
constexpr int kDemoPressTypedQ = -2;
constexpr int kDemoPressButton = 100000;
constexpr int kDemoPressKey = 200000;

// One press of a menu script, down for two frames: its frame counted from its screen's wait.
struct DemoScriptPress
{
    int Frame;
    int Hat; // a hat position, kDemoPressAccept, kDemoPressTypedQ, kDemoPressButton + n or kDemoPressKey + k
    const char *What;
};

// A wait and the presses after its signal.
struct DemoScriptScreen
{
    const char *Wait;
    std::vector<DemoScriptPress> Presses;
};

// The script lines of a press (a comment with its purpose first) and of screens.
void AppendDemoScriptPress(std::string &text, const DemoScriptPress &p);
void AppendDemoScriptScreens(std::string &text, const DemoScriptScreen *screens, int count);

// The screens from the boot screens to the car select: the boot screens pass, the splash is pressed
// on the pad, the menu's strip steps to the quick race, the circuit, the track select's first
// track, the mode options set two laps and keep three opponents and go on to the car select (whose
// wait is the caller's). A splash text, when given, says what the splash's press does.
void AppendDemoQuickRaceSetupScreens(std::string &text, const char *splash);

// The script up to the race's start: the boot screens pass, the splash is pressed on the pad, the
// menu's strip steps to the quick race, the circuit, the track select's first track (the listed
// circuit), the mode options set two laps and keep three opponents, the car select's first car
// and automatic; it ends with "wait go". The pad is device 0, the keyboard device 1.
std::string BuildDemoFrontEndLeadIn();

// The whole script: the lead-in, the given pad changes from the start (frames counted from "go"),
// then the results, the post-race menu's quit, the main menu again and its Q.
std::string BuildDemoFrontEndInputScript(const std::vector<DemoPadChange> &drive);

// The recorded drive of the front end's race (vexorun-demodrive with the lead-in), two laps from
// the quick race's grid.
std::vector<DemoPadChange> DemoFrontEndRaceDrive();

void AppendDemoFrontEndRaceScript(std::vector<DemoFile> &files);
