// STAND-IN: see the header.
#include "race/rules/RaceRestart.h"

static int sPlacements;

void RestartRacePlacement()
{
    sPlacements++;
}

int GetRacePlacementCount()
{
    return sPlacements;
}
