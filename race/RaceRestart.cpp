// STAND-IN: see the header.
#include "race/RaceRestart.h"

static int sPlacements;

void RestartRacePlacement()
{
    sPlacements++;
}

int GetRacePlacementCount()
{
    return sPlacements;
}
