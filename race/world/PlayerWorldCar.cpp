/*
 * Finds a player's car by comparing driver pointers, so a car matches when it was built on the
 * very record that the race parameters hold for that player.
 */
#include "race/world/PlayerWorldCar.h"

#include "race/rules/RaceParameters.h"
#include "race/world/World.h"

Car *GetPlayerWorldCar(int player)
{
    if (TheWorld == nullptr || player < 0 || player > 1)
        return nullptr;
    const DriverInfo *driver = TheRaceParameters.GetPlayerDriverInfo(player);
    if (driver == nullptr)
        return nullptr;
    // The world keeps its human cars first.
    for (int i = 0; i < TheWorld->HumanCount; i++)
    {
        Car *car = TheWorld->GetCar(i);
        if (car != nullptr && car->Info == driver)
            return car;
    }
    return nullptr;
}
