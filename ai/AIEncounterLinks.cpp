/*
 * Keeps the encounter table in one global that starts out neutral and can be set back to neutral.
 */
#include "ai/AIEncounterLinks.h"

static const AIEncounterLinks kNeutral = {
    [](int *, RideInfo *) { return false; },
    [] { return false; },
    [](int, Car *) {},
    [] {},
};

AIEncounterLinks gAIEncounterLinks = kNeutral;

void ResetAIEncounterLinks()
{
    gAIEncounterLinks = kNeutral;
}
