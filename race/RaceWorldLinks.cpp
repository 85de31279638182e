#include "race/RaceWorldLinks.h"

#include "race/RaceCoordinator.h"
#include "race/RaceParameters.h"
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

// STAND-IN: the race's driver records replace these: racer 0 is the player, the
// others computer racers, every car of class 0, none with the special road factors.
static int LinkParticipantCount()
{
    return TheRaceParameters.NumRacers > 0 ? TheRaceParameters.NumRacers : 0;
}

static int LinkParticipantKind(int participant)
{
    return participant == 0 ? 1 : 2;
}

static int LinkParticipantCarClass(int)
{
    return 0;
}

void InstallRaceWorldLinks()
{
    gWorldRaceLinks.GetRaceCoordinatorState = LinkCoordinatorState;
    gWorldRaceLinks.QueueRaceCoordinatorMessage = LinkQueueMessage;
    gWorldRaceLinks.GetParticipantCount = LinkParticipantCount;
    gWorldRaceLinks.GetParticipantKind = LinkParticipantKind;
    gWorldRaceLinks.GetParticipantCarClass = LinkParticipantCarClass;
}
