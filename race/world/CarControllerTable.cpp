#include "race/world/CarControllerTable.h"

#include "control/CarController.h"

static CarControllerMaker sMakers[NUM_CONTROLLER_KINDS];

void RegisterCarController(int kind, CarControllerMaker maker)
{
    if (kind >= 0 && kind < NUM_CONTROLLER_KINDS) sMakers[kind] = maker;
}

CarController *MakeCarController(int kind, Car *car)
{
    if (kind < 0 || kind >= NUM_CONTROLLER_KINDS || sMakers[kind] == nullptr) return nullptr;
    return sMakers[kind](car);
}
