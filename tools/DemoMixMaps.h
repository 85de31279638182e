// The demo's four mix maps ("SOUND\MixMaps\MAPOUTPUT.mxb" and its drift, drag
// and special-race variants) with a template for each of the nine kinds of
// sound state.
#pragma once

#include "tools/DemoData.h"

#include <cstdint>
#include <vector>

// The image of mix map index 0..3.
std::vector<uint8_t> BuildDemoMixMap(int index);
// Appends the four maps.
void AppendDemoMixMaps(std::vector<DemoFile> &files);
