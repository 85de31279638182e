/*
 * Holds the global service table; a reset value-initialises it, which makes every entry null.
 */
#include "race/RaceServices.h"

RaceServices TheRaceServices;

void ResetRaceServices()
{
    TheRaceServices = RaceServices();
}
