#include "fe/hud/RaceLaunch.h"

#include "shell/GameFlowManager.h"
#include "shell/JoylogConfig.h"

// The race set-up from the boot settings comes with the race launch screens;
// until then the race starts with the current race parameters.
void SkipFE() { TheGameFlowManager.BeginLoadingRegion(); }

void StartJoylogSnapshotRace()
{
    TheJoylogConfig.BootToRace = 1;
    TheGameFlowManager.BeginLoadingRegion();
}
