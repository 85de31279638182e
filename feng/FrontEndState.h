#pragma once
// What the game flow asks of the front end while it loads, runs and leaves.

#include <cstdint>

// True once the front end says it is ready to be shown. Nothing in the front
// end loads asynchronously yet, so it is ready unless told otherwise.
bool IsFrontEndReady();
void SetFrontEndReady(bool ready);
// Front-end state reset when the front end has loaded (nothing of it is kept between loads yet).
void FrontEndLoadedNotify();
// Called when an idle timeout ends a race.
void NotifyFrontEndOfExit();
// 16-bit checksum of the front end's state for the joylog: the loaded packages' checksum.
uint16_t FrontEndChecksum();
// The name of the help-bar package.
const char *GetHelpBarPackageName();

// The package the front end shows (or returns to); null when none.
const char *GetFrontEndCurrentPackage();
void SetFrontEndCurrentPackage(const char *name);
// The file name of the showroom platform chosen by the front end (a file under
// "FRONTEND\PLATFORMS\"); null when none is selected.
const char *GetSelectedPlatformFileName();
void SetSelectedPlatformFileName(const char *fileName);
// The one-shot request to show the crib platform at the next front-end load.
bool IsCribPlatformRequested();
void SetCribPlatformRequested(bool on);

// What the options screens read when they close: the package they return to (null: they were
// opened over it and close by going) and the profile's in-use flag when they were opened, so that
// leaving can tell whether the profile must be saved.
struct FEOptionsEntry
{
    const char *ReturnPackage;
    uint8_t ProfileInUse;
};
extern FEOptionsEntry gFEOptionsEntry;
