#pragma once
// The players' car option shared out over the cars of the race.

// At the race's begin: with one player every car of the world takes that
// player's car option; with two players the grid is split in two at half the
// opponent count, moved one place back for each player at or before the
// split, and the cars behind the split take the option of the player further
// back, the others the option of the player in front.
void ApplyPlayerCarOption();
