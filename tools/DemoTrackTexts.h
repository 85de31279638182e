#pragma once
// The language strings of the demo's listed tracks: the names the track lists and the race screens
// show ("TRACK_NAME_<number>") and the comments of the quick-race track select
// ("QR_TRACK_<number>_COMMENT"), in English and German.
#include "tools/LanguageWriter.h"

void AddDemoTrackTexts(LanguageDesc &language, bool german);
