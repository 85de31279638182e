/*
 * Reaches the first player through the global player list; the getters build on one another, so a
 * missing player ends as null or 0.
 */
#include "fe/career/CareerPlayer.h"

#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/world/Car.h"

Player *GetCareerPlayer()
{
    return gPlayerCount > 0 ? gPlayers[0] : nullptr;
}

Car *GetCareerPlayerCar()
{
    Player *player = GetCareerPlayer();
    return player != nullptr ? player->car : nullptr;
}

int GetCareerPlayerCarId()
{
    const Car *car = GetCareerPlayerCar();
    return car != nullptr ? car->CarId : 0;
}

void QueueCareerResultMessage()
{
    // Without a car the message still goes out, with id 0.
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueMessage(RCMSG_OPEN_STATUS, GetCareerPlayerCarId());
}
