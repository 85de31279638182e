#pragma once
// The demo languages' texts of the race's own screens: the pause menu, the post-race menu, the
// result tables, the replay menu and the questions they ask.
#include "tools/LanguageWriter.h"

void AddDemoRaceScreenTexts(LanguageDesc &language, bool german);
// The results table's own captions over its racers' names and their cars (the package's labels).
uint32_t DemoResultsRacerCaption();
uint32_t DemoResultsCarCaption();
