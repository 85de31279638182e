#pragma once
// The race questions the career answers beside its save data.

// Whether the race set up is free roam (game mode 0).
bool IsRaceType0();
