/*
 * Chooses a racer's driver from the current race parameters while the controller is being
 * constructed, so a later change of race type does not swap it.
 */
#include "ai/RaceCarController.h"

#include "ai/DriftDriver.h"
#include "ai/PsychoDriver.h"
#include "race/RaceParameters.h"

bool RacerUsesAIDriver()
{
    const RaceParameters &race = TheRaceParameters;
    // Drag is tested first and wins when both tests hold.
    return race.IsDragRace() || !race.IsDriftRace();
}

static CarDriver *MakeRacerDriver(Car *owner)
{
    if (RacerUsesAIDriver()) return new PsychoDriver(owner);
    return new DriftDriver(owner);
}

RaceCarController::RaceCarController(Car *owner) : AICarController(owner, MakeRacerDriver(owner))
{
}
