/*
 * Builds the shared AI controller around a new PsychoDriver for the car.
 */
#include "ai/TrafficController.h"

#include "ai/PsychoDriver.h"

TrafficController::TrafficController(Car *owner) : AICarController(owner, new PsychoDriver(owner))
{
}
