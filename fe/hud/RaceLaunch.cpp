#include "fe/hud/RaceLaunch.h"

#include "shell/services/GameFlowLinks.h"
#include "shell/services/JoylogConfig.h"

// The race set-up from the boot settings comes with the race launch screens;
// until then the race starts with the current race parameters.
void SkipFE() { gGameFlowLinks.BeginLoadingRegion(); }

void StartJoylogSnapshotRace()
{
    TheJoylogConfig.BootToRace = 1;
    gGameFlowLinks.BeginLoadingRegion();
}
