/*
 * Installs two callbacks in the link tables of the style display and the collision code: one reads
 * a player's wrong-way flag, the other hands a collision to the racer's style manager.
 */
#include "race/RaceStyleLinks.h"

#include "physics/collision/CollisionLinks.h"
#include "race/Car.h"
#include "race/MiscStyleManager.h"
#include "race/Player.h"
#include "race/RacingCar.h"
#include "race/StyleDisplayLinks.h"

static bool IsWrongWayLink(Player *player)
{
    return player != nullptr && player->wrongWay != 0;
}

static void StyleCollisionLink(Car *car, Collision *collision)
{
    // A car without a racer or style manager is skipped.
    if (car == nullptr || collision == nullptr || car->Racing == nullptr || car->Racing->MiscStyle == nullptr)
        return;
    car->Racing->MiscStyle->OnCollision(*collision);
}

void InstallRaceStyleLinks()
{
    gStyleDisplayLinks.IsWrongWay = IsWrongWayLink;
    gCollisionLinks.OnStyleCollision = StyleCollisionLink;
}
