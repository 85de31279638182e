#pragma once
// Keys (cars, parts, events) that a territory leaves out of the game.
#include <cstdint>

// True while the global override is set; otherwise false only for the two keys of the
// territory's exclusion list (one list for territory 0, another for every other territory).
bool IsKeyAllowed(uint32_t key);
// The override: every key is allowed while it is set.
void SetKeyExclusionOverride(bool on);
