#pragma once
// The race questions the career answers beside its save data.

#include <cstdint>

// Whether the race set up is free roam (game mode 0).
bool IsRaceType0();

// The race result kind of a track's flags: bit 0 gives 3, bit 1 gives 1, bit 2 gives 0, bit 3
// gives 2 (the lowest bit set wins); 255 with none of them.
int GetRaceResultKind(uint32_t trackFlags);
