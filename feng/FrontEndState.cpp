/*
 * Keeps the front end's state in file-level variables behind plain getters and setters, with no
 * locking or change notification.
 */
#include "feng/FrontEndState.h"

#include "feng/FEPackageFiles.h"

// Names are held as the caller's pointers, not copied, so each string must outlive its use here.
static const char *sCurrentPackage;
static const char *sSelectedPlatform;
static bool sCribPlatformRequested;

static bool sFrontEndReady = true;

bool IsFrontEndReady() { return sFrontEndReady; }
void SetFrontEndReady(bool ready) { sFrontEndReady = ready; }
void FrontEndLoadedNotify() {}
void NotifyFrontEndOfExit() {}
// The cast keeps the low 16 bits: 0x12345678 becomes 0x5678.
uint16_t FrontEndChecksum() { return (uint16_t)FEngPackageChecksum(); }
const char *GetHelpBarPackageName() { return "UI_PC_Help_Bar.fng"; }

const char *GetFrontEndCurrentPackage() { return sCurrentPackage; }
void SetFrontEndCurrentPackage(const char *name) { sCurrentPackage = name; }
const char *GetSelectedPlatformFileName() { return sSelectedPlatform; }
void SetSelectedPlatformFileName(const char *fileName) { sSelectedPlatform = fileName; }
// Reading does not clear the request; it stays set until SetCribPlatformRequested(false).
bool IsCribPlatformRequested() { return sCribPlatformRequested; }
void SetCribPlatformRequested(bool on) { sCribPlatformRequested = on; }

FEOptionsEntry gFEOptionsEntry = {nullptr, 0};
