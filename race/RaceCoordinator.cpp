#include "race/RaceCoordinator.h"

#include "race/Race.h"
#include "race/World.h"

RaceCoordinator *TheRaceCoordinator = nullptr;

// The race follows the coordinator into its countdown and its racing state.
void RaceCoordinator::DispatchMessages()
{
    if (QueuedMessages > 0 && NextState != State)
    {
        State = NextState;
        if (State == RCSTATE_PRERACE) SetRaceState(RACE_STATE_COUNTDOWN);
        if (State == RCSTATE_RACE_IN_PROGRESS) SetRaceState(RACE_STATE_RACING);
    }
    QueuedMessages = 0;
}

void RaceCoordinator::PostUpdate(int, int) {}

void RaceCoordinator::QueueMessage(int message, int argument)
{
    LastMessage = message;
    LastMessageArgument = argument;
    QueuedMessages++;
}

void RaceCoordinator::QueueEnterState(int state)
{
    NextState = state;
    QueuedMessages++;
}

void RaceCoordinator::QueueStateChange(int state)
{
    NextState = state;
    QueuedMessages++;
}

void RaceCoordinator::QueueScreenExit(int code)
{
    LastScreenExit = code;
    QueueMessage(RC_MESSAGE_SCREEN_EXIT, code);
}

// STAND-IN: the race rules' session replaces these: no race and no replay
// manager are made, and the world holds no cars.
void RaceCoordinator::Begin()
{
    if (TheWorld == nullptr) new World;
}

void RaceCoordinator::End()
{
    delete TheWorld;
}
