/*
 * Pairs controller kinds with functions that build the matching controller for a car, and hands
 * the pairs to the race's controller table as one array with its length. Registration builds no
 * controller: one comes into being on the heap when a maker is called with its car. A further kind
 * takes a maker and a row here.
 */
#include "ai/controllers/CarControllers.h"

#include "ai/controllers/DragController.h"
#include "ai/controllers/NullController.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/controllers/RealController.h"
#include "ai/controllers/TrackedController.h"
#include "ai/traffic/TrafficController.h"
#include "race/world/CarControllerTable.h"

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

static const CarControllerRow kCarControllers[] = {
    {CONTROLLER_KIND_NULL, MakeNullController},
    {CONTROLLER_KIND_REAL, MakeRealController},
    {CONTROLLER_KIND_DRAG, MakeDragController},
    {CONTROLLER_KIND_RACE_CAR, MakeRaceCarController},
    {CONTROLLER_KIND_TRAFFIC, MakeTrafficController},
    {CONTROLLER_KIND_ONLINE, MakeOnlineController},
};

void RegisterCarControllers()
{
    // The length is taken from the array itself, so an added row is counted without another edit.
    RegisterCarControllerRows(kCarControllers, (int)(sizeof(kCarControllers) / sizeof(kCarControllers[0])));
}
