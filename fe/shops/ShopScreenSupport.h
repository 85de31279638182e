#pragma once
// What the shop's category screens share: their exit ("FORWARD" on the main group), the cash
// panel, and the profile's controller port taken from a message's controller flags.
#include <cstdint>

class IconOption;
class MenuScreen;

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

class FEIconScroller;
// The texts of a category menu: unless the large dialog is up the row's arrows are still, the
// arrow animation runs and the arrows hide at the row's ends; "ICON_TITLE" takes the current
// entry's label (component slots 35..46 print their 1-based place into the label's text).
void UpdateCategoryMenuTexts(const char *package, const FEIconScroller &row);

// Starts or stops the shop's nitrous purge sound as the screen's flag changes to `on`.
void SwitchShopPurge(uint8_t *purging, bool on);

// A shop screen's help bar: the screen pushes "UI_PC_Help_Bar.fng" (MenuScreen::PushHelpBar), the
// navigation bar is turned on and takes the mask.
void PushShopHelpBar(MenuScreen *screen, uint32_t mask);
