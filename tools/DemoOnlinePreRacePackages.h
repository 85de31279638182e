#pragma once
// The demo's pre-race start "UI_OLPreRaceStart.fng" (six racer rows of name, car, loading state
// and place, shown in the race while it loads) and challenge screen "UI_OL_Challenge.fng" (the
// offered game's settings with accept, decline-and-block and decline buttons, a panel over the
// friend dialogue), with their texts in English and German.
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

bool IsDemoOnlinePreRacePackage(const char *name);
FEngPackageDesc DemoOnlinePreRacePackage(const char *name);
void AddDemoOnlinePreRaceStrings(LanguageDesc &language, bool german);
