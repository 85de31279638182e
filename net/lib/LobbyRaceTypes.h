#pragma once
// The race types of the lobby's games as their CUSTFLAGS carry them.
#include <cstdint>

// The race type index of a game's CUSTFLAGS: 0x2000000 gives 6, 0x4000000 0,
// 0x8000000 1, 0x10000000 2, 0x20000000 3, 0x40000000 4, bit 31 5 (tested in
// that order); -1 when none is set.
int LobbyGameRaceTypeIndex(uint32_t custFlags);
