#pragma once
// What the shop's category screens share: their exit ("FORWARD" on the main group), the cash
// panel, and the profile's controller port taken from a message's controller flags.
#include <cstdint>

class IconOption;

// Starts "FORWARD" on the screen's main group unless it runs; true when it started.
bool StartShopForward(const char *package);
bool IsShopForwardRunning(const char *package);
// The cash group of a shop screen: in free roam shown with the cart total and the cash,
// elsewhere hidden.
void ShowShopCash(const char *package);
// The profile's controller port from a message's controller flags (the lowest of bits 0..3,
// -1 for none).
void SetShopControllerPort(uint32_t flags);
// A category item acts on accept at once (it stores its choice and, for the top screen's items,
// starts the exit itself).
IconOption *ActingAtOnce(IconOption *item);
