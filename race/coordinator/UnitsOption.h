#pragma once
// The player's choice of units for speeds, distances and the dyno: metric or imperial. The front
// end sets it from the profile's options when the profile is built or loaded and when the units
// row changes it; imperial until then.
bool UseMetricUnits();
void SetMetricUnits(bool metric);
