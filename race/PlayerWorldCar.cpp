/*
 * Bounds-checks a player index before asking the world for its car.
 */
#include "race/PlayerWorldCar.h"

#include "race/World.h"

Car *GetPlayerWorldCar(int player)
{
    if (TheWorld == nullptr || player < 0 || player > 1 || player >= TheWorld->HumanCount)
        return nullptr;
    return TheWorld->GetCar(player);
}
