// The demo data of the replay and place-dependent settings: the boot-to-race
// joylog and the demo track's attribute tables.
#pragma once

#include "tools/ChunkWriter.h"
#include "tools/DemoData.h"

#include <vector>

// "BootToRace.jlg": the start-up block with the boot-to-race flag set and the
// boot settings of a race on the demo track.
std::vector<uint8_t> BuildDemoBootToRaceJoylog();
void AppendDemoReplayFiles(std::vector<DemoFile> &files);

// The demo track's attribute tables, in its region bundle.
void WriteDemoAttributeTables(ChunkWriter &w);
