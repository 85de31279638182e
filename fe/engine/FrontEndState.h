#pragma once
// What the game flow asks of the front end while it loads, runs and leaves.

#include <cstdint>

// True once the front end says it is ready to be shown.
bool IsFrontEndReady();
// Front-end state reset when the front end has loaded.
void FrontEndLoadedNotify();
// Called when an idle timeout ends a race.
void NotifyFrontEndOfExit();
// 16-bit checksum of the front end's state for the joylog.
uint16_t FrontEndChecksum();
// The name of the help-bar package.
const char *GetHelpBarPackageName();
