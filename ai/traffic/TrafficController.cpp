#include "ai/traffic/TrafficController.h"

#include "ai/drivers/PsychoDriver.h"

TrafficController::TrafficController(Car *owner) : AICarController(owner, new PsychoDriver(owner))
{
}
