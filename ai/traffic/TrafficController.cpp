#include "ai/traffic/TrafficController.h"

#include "ai/drivers/PsychoDriver.h"
#include "base/WorldTime.h"

TrafficController::TrafficController(Car *owner) : AICarController(owner, new PsychoDriver(owner))
{
}

bool TrafficController::IsEventOld()
{
    return IsEventOlderThan(2.0f);
}
