#pragma once
// The race's restart operation: every racer is placed on its start position again.

// Puts each racer's car back on the start position of its driver's grid slot,
// standing, and sets the players' racers up anew (their results cleared).
// Nothing without a race and a world.
void RestartRacePlacement();
