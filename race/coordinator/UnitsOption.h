#pragma once
// The player's choice of units for speeds, distances and the dyno: metric or imperial.

// STAND-IN: the units byte of the game options replaces this setting; until then imperial.
bool UseMetricUnits();
void SetMetricUnits(bool metric);
