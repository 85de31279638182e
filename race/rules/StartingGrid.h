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
// The place of the first human whose driver record keeps one on the track's drivable sections (the
// career's free roam resumed where the player was): the race starts there, not on the grid.
bool GetHumanOwnPlace(bVector2 *out);
