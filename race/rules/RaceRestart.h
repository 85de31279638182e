#pragma once
// The race's restart operation: every racer is placed on its start position again.

// STAND-IN: the race's own restart (its racers back on the grid, their results cleared) replaces
// this counter; the operation keeps its name and meaning.
void RestartRacePlacement();
// The number of times the racers were placed again.
int GetRacePlacementCount();
