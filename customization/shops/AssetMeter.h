#pragma once
// The shops' reputation meter: the second bar of a two-bar meter that drives the package
// "UI_Menu_Asset_Reputation.fng", showing the owned ride's reputation and, beside it, the
// preview's. It is up on the shop screens that try parts on and gone on the others.
#include <cstdint>

class RideInfo;

struct AssetMeterBar
{
    float Value;
    float Compared;
    uint8_t CompareVisible;
    uint8_t Bound;        // bound to the meter package
    int32_t RefreshCount; // redraws asked for
};

// The bar in use; null until the meter is first shown.
AssetMeterBar *GetAssetMeterBar();
// Pushes the meter package when it is not active, binds the bar and shows its comparison.
void ShowAssetMeter();
// The bar's value from the owned ride and its comparison from the preview (either may be null).
void UpdateAssetMeter(const RideInfo *owned, const RideInfo *preview);
// Shows the meter for the seven shop packages that try parts on, removes it for any other.
void OnShopScreenChanged(const char *package);
