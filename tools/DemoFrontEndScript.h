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
