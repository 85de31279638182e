#include "race/RaceCoordinator.h"

#include "race/Race.h"
#include "race/World.h"

RaceCoordinator *TheRaceCoordinator = nullptr;
int32_t gRaceHoldCounter = 0;

static void SetRaceStage(int stage)
{
    if (TheRace != nullptr) TheRace->SetState(stage);
}

// The race follows the coordinator into its countdown and its racing state.
void RaceCoordinator::DispatchMessages()
{
    if (QueuedMessages > 0 && NextState != State)
    {
        State = NextState;
        if (State == RCSTATE_PRERACE) SetRaceStage(RACE_STAGE_COUNTDOWN);
        if (State == RCSTATE_RACE_IN_PROGRESS) SetRaceStage(RACE_STAGE_RACING);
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

// The race comes before the world and is started once the racers stand on the grid.
// STAND-IN: the coordinator's own session (replay manager, players, its states) replaces this.
void RaceCoordinator::Begin()
{
    if (TheRace == nullptr) new Race;
    if (TheWorld == nullptr) new World;
    SpawnRacers();
    TheRace->Start(RACE_STAGE_NONE);
}

void RaceCoordinator::End()
{
    delete TheWorld;
    delete TheRace;
}
