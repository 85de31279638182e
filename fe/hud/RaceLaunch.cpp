#include "fe/hud/RaceLaunch.h"

#include "shell/services/GameFlowLinks.h"
#include "shell/services/JoylogConfig.h"

// STAND-IN: the race starts with the current race parameters; the race launch
// screens' set-up from the boot settings replaces it.
void SkipFE() { gGameFlowLinks.BeginLoadingRegion(); }

void StartJoylogSnapshotRace()
{
    TheJoylogConfig.BootToRace = 1;
    gGameFlowLinks.BeginLoadingRegion();
}
