/*
 * Holds the replaceable unlock test, starting with and resettable to one answering true.
 */
#include "feng/widgets/RaceOptionRowLinks.h"

static bool Unlocked(int, int)
{
    return true;
}

static const RaceOptionRowLinks kNeutralLinks = {Unlocked};
RaceOptionRowLinks gRaceOptionRowLinks = kNeutralLinks;

void ResetRaceOptionRowLinks()
{
    gRaceOptionRowLinks = kNeutralLinks;
}
