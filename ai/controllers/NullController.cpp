/*
 * Takes ownership of a heap-allocated driver, a null driver by default, and deletes it on
 * destruction.
 */
#include "ai/controllers/NullController.h"

#include "ai/drivers/NullDriver.h"

NullController::NullController(Car *owner) : NullController(owner, new NullDriver)
{
}

NullController::NullController(Car *owner, CarDriver *driver) : CarController(owner)
{
    Driver = driver;
}

NullController::~NullController()
{
    delete Driver;
}
