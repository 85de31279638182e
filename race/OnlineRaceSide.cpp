// STAND-IN: see the header.
#include "race/OnlineRaceSide.h"

int GetOnlineRaceState()
{
    return 5;
}

void BeginOnlinePreRace() {}

bool ReportOnlineResult(RacingCar *)
{
    return true;
}
