/*
 * Fills two function pointers through which the style display and the collision code reach race
 * objects. Each function checks its pointers first, so an incomplete car or player is tolerated.
 */
#include "race/style/RaceStyleLinks.h"

#include "physics/collision/CollisionLinks.h"
#include "race/world/Car.h"
#include "race/style/MiscStyleManager.h"
#include "race/coordinator/Player.h"
#include "race/rules/RacingCar.h"
#include "race/style/StyleDisplayLinks.h"

static bool IsWrongWayLink(Player *player)
{
    return player != nullptr && player->wrongWay != 0;
}

static void StyleCollisionLink(Car *car, Collision *collision)
{
    // A car without a racer or moment manager has its collisions dropped.
    if (car == nullptr || collision == nullptr || car->Racing == nullptr || car->Racing->MiscStyle == nullptr)
        return;
    car->Racing->MiscStyle->OnCollision(*collision);
}

void InstallRaceStyleLinks()
{
    gStyleDisplayLinks.IsWrongWay = IsWrongWayLink;
    gCollisionLinks.OnStyleCollision = StyleCollisionLink;
}
