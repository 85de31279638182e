#pragma once
// The joylog's part of start-up: the configuration record and the random seed
// pass through the joylog, so a played-back run starts as the recorded one.

#include "runstate/JoylogConfig.h"

#include <cstdint>

// Opens the joylog (enabled by VX_JOYLOG=1), hooks it up and records or
// replays the build identification, the configuration record and the run's
// clock (a playback runs on the recording's clock); with VX_BOOT_TO_RACE=1 a
// run that is not played back sets the boot-to-race flag before the record is
// recorded.
void StartJoylog();
// At exit: reports how a playback went and closes the log (a recording's
// pending bytes are appended to its file).
void EndJoylog();
// Playback: the 22 values in order from channel CONFIG, then the marker.
void ReadJoylogConfig();
// Recording: the 22 values in order on channel CONFIG, then the marker.
void WriteJoylogConfig();
// Seeds the global random generator: the ticker plus 0x12345678, or the
// recorded seed on playback.
void InitRandomSeed();
// The seed InitRandomSeed chose last.
uint32_t GetStartupRandomSeed();
