#pragma once
// The reputation meter beside the shops, drawn on its package ("UI_Menu_Asset_Reputation.fng"):
// the bar shows the preview's rating while the comparison is visible, else the owned car's, in
// the neutral, better or worse colour as the preview compares with the owned car.

// Installs the meter's drawing as the shops' meter refresh (start-up).
void InstallShopAssetMeter();
// Draws the meter when its package is active: `value` the owned car's rating, `compared` the
// preview's, shown instead of it while `compareVisible`.
void DrawShopAssetMeter(float value, float compared, bool compareVisible);
