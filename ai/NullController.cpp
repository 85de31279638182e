/*
 * Pairs an inert controller with a null driver that it creates and deletes itself, and registers
 * the factory for that kind.
 */
#include "ai/NullController.h"

#include "race/CarControllerTable.h"

NullController::NullController(Car *owner) : CarController(owner)
{
    Driver = new NullDriver;
}

NullController::~NullController()
{
    delete Driver;
}

static CarController *MakeNullController(Car *car)
{
    return new NullController(car);
}

void RegisterCarControllers()
{
    RegisterCarController(CONTROLLER_KIND_NULL, MakeNullController);
}
