/*
 * Forwards slot reads and writes to the database's race options, storing nothing itself.
 */
#include "feng/GarageSelection.h"

#include "feng/FEDatabase.h"

void GarageSelection::SetSlot(uint32_t key, int slot) { TheFEDatabase.GetRaceOptions().SetSelectedCar(slot, key); }

uint32_t GarageSelection::GetSlot(int slot) { return TheFEDatabase.GetRaceOptions().GetSelectedCar(slot); }
