#pragma once
// The demo languages' texts of the race's own screens: the pause menu, the post-race menu, the
// result tables, the replay menu and the questions they ask.
#include "tools/LanguageWriter.h"

void AddDemoRaceScreenTexts(LanguageDesc &language, bool german);
