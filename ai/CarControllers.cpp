/*
 * Links each controller kind to a function that allocates the matching controller for a car, and
 * registers all six with the controller table. Until RegisterCarControllers has run, none of these
 * factories is in the table.
 */
#include "ai/CarControllers.h"

#include "ai/DragController.h"
#include "ai/NullController.h"
#include "ai/RaceCarController.h"
#include "ai/RealController.h"
#include "ai/TrackedController.h"
#include "ai/TrafficController.h"
#include "race/CarControllerTable.h"

static CarController *MakeNullController(Car *car)
{
    return new NullController(car);
}

static CarController *MakeRealController(Car *car)
{
    return new RealController(car);
}

static CarController *MakeDragController(Car *car)
{
    return new DragController(car);
}

static CarController *MakeRaceCarController(Car *car)
{
    return new RaceCarController(car);
}

static CarController *MakeTrafficController(Car *car)
{
    return new TrafficController(car);
}

static CarController *MakeOnlineController(Car *car)
{
    return new OnlineController(car);
}

void RegisterCarControllers()
{
    RegisterCarController(CONTROLLER_KIND_NULL, MakeNullController);
    RegisterCarController(CONTROLLER_KIND_REAL, MakeRealController);
    // The race links cast a controller of the drag or race car kind to RaceCarController by its
    // kind alone, so both factories must return that class or one derived from it.
    RegisterCarController(CONTROLLER_KIND_DRAG, MakeDragController);
    RegisterCarController(CONTROLLER_KIND_RACE_CAR, MakeRaceCarController);
    RegisterCarController(CONTROLLER_KIND_TRAFFIC, MakeTrafficController);
    RegisterCarController(CONTROLLER_KIND_ONLINE, MakeOnlineController);
}
