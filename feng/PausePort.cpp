/*
 * Compares the race coordinator's pausing port with the ports of the players in gPlayersByIndex to
 * tell who paused and what that player may do; it keeps no state of its own.
 */
#include "feng/PausePort.h"

#include "input/JoystickPort.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "runstate/FrameClock.h"

static const Player *InputOwner(int index)
{
    return index >= 0 && index < PLAYER_MAX ? gPlayersByIndex[index] : nullptr;
}

// The race coordinator's pausing port; -1 without a race.
static int PausingPort()
{
    return TheRaceCoordinator != nullptr ? TheRaceCoordinator->PauseValue : -1;
}

int GetPortOfPlayer(int index)
{
    const Player *p = InputOwner(index);
    return p != nullptr ? p->port : -1;
}

bool IsSecondPlayerPausing()
{
    const int first = GetPortOfPlayer(0);
    const int second = GetPortOfPlayer(1);
    if (first == -1 && second == -1)
        return true;
    const int pausing = PausingPort();
    // With players on ports 0 and 1, a pausing port of 1 gives true and 0 gives false; if both
    // share the port, player 0 takes it.
    return pausing != first && pausing == second;
}

bool CanPausingPlayerUsePause()
{
    const int pausing = PausingPort();
    // Without this test a player holding port -1 would match the absent pausing port.
    if (pausing == -1)
        return false;
    for (int i = 0; i < PLAYER_MAX; i++)
    {
        const Player *p = InputOwner(i);
        if (p != nullptr && p->port == pausing)
            return p->preRaceFlag == 0 || RaceGameMode() == RACE_MODE_FREE_ROAM;
    }
    return false;
}

bool HasPauseInput(int owner)
{
    const Player *p = InputOwner(owner);
    if (p == nullptr)
        return false;
    return p->lastInputTime != TheFrameClock.RealTime4000 && IsJoystickConnected(PausingPort());
}
