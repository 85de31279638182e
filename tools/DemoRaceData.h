#pragma once
// The files a race of the demo event opens besides the track's own: the in-game
// bundles, the region's dynamic textures, the HUD's custom textures and the
// track map. The in-game memory file that holds the race bundle is made by the
// generator's memory-file table.
#include "tools/DemoData.h"

#include <vector>

std::vector<DemoFile> BuildDemoRaceFiles();
