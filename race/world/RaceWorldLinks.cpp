#include "race/world/RaceWorldLinks.h"

#include "cars/ride/DriverInfo.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/WorldLinks.h"

static int LinkCoordinatorState()
{
    return TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : -1;
}

static void LinkQueueMessage(int message, int argument)
{
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->QueueMessage(message, argument);
}

// The participants are the drivers of the race set-up, in their order.
static int LinkParticipantCount()
{
    return TheRaceParameters.NumDrivers;
}

static int LinkParticipantKind(int participant)
{
    const DriverInfo *driver = TheRaceParameters.GetDriverInfo(participant);
    return driver != nullptr ? driver->GetKind() : 0;
}

// The class of the participant's car (0..3); 3 for a car with nothing to rate.
static int LinkParticipantCarClass(int participant)
{
    DriverInfo *driver = TheRaceParameters.GetDriverInfo(participant);
    if (driver == nullptr)
        return 3;
    const int carClass = driver->GetRide().GetPerformance().GetClass();
    return carClass <= 3 ? carClass : 3;
}

static int LinkRaceDirection()
{
    return TheRaceParameters.Direction == 1 ? 1 : 0;
}

// A streaming position that follows a car reads it from the world's car array each time the
// streamer works out its section.
static bool LinkCarPositionAndVelocity(int car, bVector2 *position, bVector2 *velocity)
{
    const Car *c = TheWorld != nullptr ? TheWorld->GetCar(car) : nullptr;
    if (c == nullptr)
        return false;
    *position = bVector2(c->GetPosition()->x, c->GetPosition()->y);
    *velocity = bVector2(c->GetVelocity()->x, c->GetVelocity()->y);
    return true;
}

void InstallRaceWorldLinks()
{
    gWorldStreamerLinks.GetCarPositionAndVelocity = LinkCarPositionAndVelocity;
    gWorldRaceLinks.GetRaceCoordinatorState = LinkCoordinatorState;
    gWorldRaceLinks.QueueRaceCoordinatorMessage = LinkQueueMessage;
    gWorldRaceLinks.GetParticipantCount = LinkParticipantCount;
    gWorldRaceLinks.GetParticipantKind = LinkParticipantKind;
    gWorldRaceLinks.GetParticipantCarClass = LinkParticipantCarClass;
    gWorldRaceLinks.GetRaceDirection = LinkRaceDirection;
}
