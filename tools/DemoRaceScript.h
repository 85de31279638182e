// The demo race's input script: a scripted gamepad that drives the demo circuit
// once the race has started, for headless runs of the demo race.
#pragma once

#include "tools/DemoData.h"

#include <string>
#include <vector>

// The text of "DemoRace.inputscript" (the scripted input format of the
// platform's input layer: a device line, "wait go", then timed stick changes).
std::string BuildDemoRaceInputScript();
void AppendDemoRaceScript(std::vector<DemoFile> &files);
