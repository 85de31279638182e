#include "fe/engine/FrontEndState.h"

static int sLoadedCount;

// Nothing is loaded asynchronously by the front end yet, so it is always ready.
bool IsFrontEndReady() { return true; }
void FrontEndLoadedNotify() { sLoadedCount++; }
void NotifyFrontEndOfExit() {}
uint16_t FrontEndChecksum() { return (uint16_t)sLoadedCount; }
const char *GetHelpBarPackageName() { return "UI_PC_Help_Bar.fng"; }
