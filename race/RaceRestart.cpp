/*
 * Puts the cars of the current race back on their starting-grid positions, then has the race reset
 * its racers.
 */
#include "race/RaceRestart.h"

#include "cars/DriverInfo.h"
#include "race/Car.h"
#include "race/Race.h"
#include "race/RacingCar.h"
#include "race/StartingGrid.h"
#include "race/World.h"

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
        // Grid slots count from 1, so slot 1 reads grid[0]; a slot outside 1..GRID_SLOTS leaves
        // the car where it stands.
        if (slot < 1 || slot > GRID_SLOTS) continue;
        const CarStartPosition &start = grid[slot - 1];
        car->Teleport(start.Position, 0.0f, start.Heading, false);
    }
    race->ResetRacers();
}
