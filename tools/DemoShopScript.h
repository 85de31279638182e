// "DemoShop.inputscript" and "DemoShopCheck.inputscript": a car customised in the shops from the
// quick race's car select and saved, and the run that loads it and races it.
#pragma once

#include "tools/DemoData.h"

#include <string>
#include <vector>

// The pad's buttons the shop scripts press besides accept (C216 menu bindings): customise on the
// car select, back in the menus, and start (pauses a race).
constexpr int kDemoPadCustomise = 0;
constexpr int kDemoPadBack = 3;
constexpr int kDemoPadStart = 9;

// The shop run: from the main menu through the quick race's set-up to the car select, whose first
// car is customised; the paint category's body paint, past the paint screen's opening notice, the
// swatch right of the car's own paint bought; back on the categories the performance category,
// its first category (the engine) and the first package (level 1) installed; back out of the shops
// (the save runs) to the car select, then back through the set-up to the main menu, where Q asks
// to quit and the pad accepts.
std::string BuildDemoShopInputScript();

// The check run: the splash's press loads the save; the quick race's set-up to the car select,
// where the selected car is accepted and raced on automatic; once the race has gone on a little it
// is paused and quit for the main menu, where Q asks to quit and the pad accepts.
std::string BuildDemoShopCheckInputScript();

void AppendDemoShopScripts(std::vector<DemoFile> &files);
