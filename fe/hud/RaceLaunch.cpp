#include "fe/hud/RaceLaunch.h"

#include "race/RaceParameters.h"

#include "shell/services/GameFlowLinks.h"
#include "shell/services/JoylogConfig.h"

// STAND-IN: the boot settings' event, racer count and race kind go into the
// race parameters when an event is named; the race launch's full set-up from
// its debug launch record replaces this. With no event named (-1) the current
// race parameters stand.
void SkipFE()
{
    if (TheJoylogConfig.BootRaceEventId != -1)
    {
        TheRaceParameters.EventId = TheJoylogConfig.BootRaceEventId;
        TheRaceParameters.NumRacers = TheJoylogConfig.BootRacerCount;
        TheRaceParameters.RaceKind = TheJoylogConfig.BootRaceKind;
    }
    gGameFlowLinks.BeginLoadingRegion();
}

void StartJoylogSnapshotRace()
{
    TheJoylogConfig.BootToRace = 1;
    gGameFlowLinks.BeginLoadingRegion();
}
