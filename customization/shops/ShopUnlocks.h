#pragma once
// Which pads drive a shop package, whether the current career car owns a performance package,
// and the unlock test of the shop menus by game mode.
struct PerformancePackage;

// The four input-mask words of a loaded package := 0 (no pad drives it) or 255 (every pad);
// nothing when the package is not loaded.
void DisablePackageInput(const char *package);
void EnablePackageInput(const char *package);

// Every part of the package is owned by the current career car.
bool IsPackageOwned(const PerformancePackage &package);

// Whether an unlock id is open in the current game mode: the unlock-all flag; online the online
// test with the race sub-kind's mask; in career mask 2 from the career home base, else 6;
// otherwise mask 1 with the career test.
bool IsUnlockedForMode(int id);
