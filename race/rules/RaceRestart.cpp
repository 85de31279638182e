/*
 * Returns the cars to the starting grid by their drivers' slots, then resets the racer records.
 */
#include "race/rules/RaceRestart.h"

#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"
#include "race/rules/Race.h"
#include "race/rules/RacingCar.h"
#include "race/rules/StartingGrid.h"
#include "race/world/World.h"

void RestartRacePlacement()
{
    Race *race = TheRace;
    if (race == nullptr || TheWorld == nullptr) return;
    CarStartPosition grid[GRID_SLOTS];
    GetStartingPositions(grid);
    for (int i = 0; i < race->RacerCount; i++)
    {
        Car *car = race->Racers[i].TheCar;
        if (car == nullptr || car->Info == nullptr) continue;
        const int slot = car->Info->GetGridSlot();
        // Slots count from 1, so slot 1 reads grid[0]. A car whose slot is outside the grid stays
        // where it is.
        if (slot < 1 || slot > GRID_SLOTS) continue;
        const CarStartPosition &start = grid[slot - 1];
        car->Teleport(start.Position, 0.0f, start.Heading, false);
    }
    race->ResetRacers();
}
