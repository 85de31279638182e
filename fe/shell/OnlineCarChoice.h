#pragma once
// The car a ranked online room races: in a room with the rules flag set (and not a points race)
// the first extra car of player 1's garage made for the room's race kind becomes player 1's
// selected car and is shown in the garage.
#include <cstdint>

class GarageCar;

// The car chosen, or null when the room asks none or no such car is in the garage (then nothing
// changes).
GarageCar *SelectOnlineCarForRaceKind();
