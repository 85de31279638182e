#include "race/RaceCoordinator.h"

RaceCoordinator *TheRaceCoordinator = nullptr;

void RaceCoordinator::DispatchMessages()
{
    if (QueuedMessages > 0 && NextState != State) State = NextState;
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

void RaceCoordinator::Begin() {}
void RaceCoordinator::End() {}
