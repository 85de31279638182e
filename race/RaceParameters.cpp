#include "race/RaceParameters.h"

RaceParameters TheRaceParameters = {1, 1, -1};

void RaceParameters::SetDefaults()
{
    NumRacers = 1;
    RaceKind = 1;
    EventId = -1;
}
