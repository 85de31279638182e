#pragma once
// The starting grid of a race: six slots from the track's starting-position
// markers, or laid along the track path when markers are missing, each set on
// the ground.
#include "race/world/Car.h"

enum
{
    GRID_SLOTS = 6,
};

// Fills the six slots of the race's direction.
void GetStartingPositions(CarStartPosition positions[GRID_SLOTS]);
