// The demo's twelve reverb presets ("sound\fxedit\*.fx"): effect preset
// blocks of a damped all-pass chain per channel configuration, the room's
// size setting the delays and the damping.
#pragma once

#include "tools/DemoData.h"

#include <cstdint>
#include <vector>

// The preset block of a reverb preset index (0..11).
std::vector<uint8_t> BuildDemoReverbPreset(int index);
// Appends the twelve preset files.
void AppendDemoReverbPresets(std::vector<DemoFile> &files);
