/*
 * Keeps one maker function per controller kind in a static array that starts out null, so making a
 * controller yields null until its kind is registered.
 */
#include "race/world/CarControllerTable.h"

#include "control/CarController.h"

static CarControllerMaker sMakers[NUM_CONTROLLER_KINDS];

void RegisterCarControllerRows(const CarControllerRow *rows, int count)
{
    for (int i = 0; rows != nullptr && i < count; i++)
        if (rows[i].Kind >= 0 && rows[i].Kind < NUM_CONTROLLER_KINDS) sMakers[rows[i].Kind] = rows[i].Make;
}

CarController *MakeCarController(int kind, Car *car)
{
    if (kind < 0 || kind >= NUM_CONTROLLER_KINDS || sMakers[kind] == nullptr) return nullptr;
    return sMakers[kind](car);
}
