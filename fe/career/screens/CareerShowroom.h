#pragma once
// What the career's crib screens share: the career car standing in the garage showroom behind
// them, and the control mask of the first player's pad port.
#include <cstdint>

// Player 0's selected car goes into the showroom as the career's car (display type 2); the
// garage package is pushed when it is not up and can be shown.
void ShowCareerCarInShowroom();
// The bit of the first player's pad port (port 0 when the player has none).
uint32_t CareerFirstPlayerPortMask();
