#pragma once
// The race coordinator: the one object that runs a race session's states. It
// exists from the first region load on; a global pointer publishes it.

#include <cstdint>

enum RaceCoordinatorState
{
    RCSTATE_NONE = 0,
    RCSTATE_LOADING = 1,
    RCSTATE_CAMERA_FLYBY = 2,
    RCSTATE_PRERACE = 3,
    RCSTATE_RACE_IN_PROGRESS = 4,
    RCSTATE_INSTANT_REPLAY = 5,
    RCSTATE_PAUSE = 6,
    RCSTATE_POSTRACE = 7,
    RCSTATE_TUTORIAL = 8,
};

struct RaceCoordinator
{
    int32_t State;
    int32_t NextState;
    int32_t LastMessage;          // the last queued message and its argument
    int32_t LastMessageArgument;
    int32_t QueuedMessages;       // messages queued and not yet dispatched
    int32_t ControllingPort;      // the pad port (0..3) that drives the race's menus
    int32_t LastScreenExit;       // the last screen-exit code queued (0: none)

    // Runs the queued messages once a frame.
    void DispatchMessages();
    void PostUpdate(int a, int b);
    void QueueMessage(int message, int argument);
    void QueueEnterState(int state);
    void QueueStateChange(int state);
    // Queues the screen-exit message with its result code (1 or 6).
    void QueueScreenExit(int code);
    void Begin();
    void End();
    // Puts every grid driver of the race set-up in its slot and the traffic drivers in the world.
    void SpawnRacers();
};

enum
{
    RC_MESSAGE_SCREEN_EXIT = 24,
};

// Null until the first region load creates it.
extern RaceCoordinator *TheRaceCoordinator;
// While positive the player's controller does not step and its mover choice is the static one.
extern int32_t gRaceHoldCounter;
