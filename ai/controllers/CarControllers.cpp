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

void RegisterCarControllers()
{
    RegisterCarController(CONTROLLER_KIND_NULL, MakeNullController);
    RegisterCarController(CONTROLLER_KIND_REAL, MakeRealController);
    RegisterCarController(CONTROLLER_KIND_DRAG, MakeDragController);
    RegisterCarController(CONTROLLER_KIND_RACE_CAR, MakeRaceCarController);
    RegisterCarController(CONTROLLER_KIND_TRAFFIC, MakeTrafficController);
    RegisterCarController(CONTROLLER_KIND_ONLINE, MakeOnlineController);
}
