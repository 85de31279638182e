#pragma once
// The game-flow manager: decides what the program is doing (loading or showing
// the front end, loading a region and a track, racing, unloading, leaving).
// Work is split into steps: a step is a plain function that does one piece of
// work and names the next step, at once or from the completion callback of an
// asynchronous load. The main loop dispatches the pending step twice a frame.

#include <cstdint>

typedef void (*GameFlowStep)(int32_t argument);

enum GameFlowState
{
    GAMEFLOW_STATE_NONE = 0,
    GAMEFLOW_STATE_LOADING_FRONTEND = 1,
    GAMEFLOW_STATE_UNLOADING_FRONTEND = 2,
    GAMEFLOW_STATE_IN_FRONTEND = 3,
    GAMEFLOW_STATE_LOADING_REGION = 4,
    GAMEFLOW_STATE_LOADING_TRACK = 5,
    GAMEFLOW_STATE_RACING = 6,
    GAMEFLOW_STATE_UNLOADING_TRACK = 7,
    GAMEFLOW_STATE_UNLOADING_REGION = 8,
    GAMEFLOW_STATE_EXIT_DEMO_DISC = 9,
};

struct GameFlowManager
{
    // Set once the title sequence has reached its splash screen; from then on every end of
    // front-end loading stops the music (the front end then picks its own).
    uint8_t SplashReached;
    GameFlowStep NextStep;      // null when no step is pending
    int32_t StepArgument;       // passed to the next step (always 0 in the game)
    const char *StepName;       // name of the next step (development display)
    void (*ServiceHook)();      // called after each dispatch when set
    uint8_t Busy;               // a loader waits for an asynchronous completion
    const char *PendingName;    // the loader that set the busy flag
    int32_t PendingStep;        // the loader's step counter when it went busy
    int32_t State;              // GameFlowState

    // Sets the next step and clears the busy flag; returns the step.
    GameFlowStep SetCallback(GameFlowStep step, const char *name);
    // A loader step that starts an asynchronous load: no next step until the
    // load's completion names one.
    void MarkBusy(const char *pendingName, int32_t step);
    // Sets the game-flow state (only the loading and unloading steps do).
    void SetState(int32_t state);

    // Runs the pending step; steps chain at once until one re-arms itself or
    // names none. Then the per-frame service hook.
    void Dispatch();

    void BeginUnloadingFrontEnd();   // step "UnloadingFrontEnd"
    void BeginLoadingRegion();       // step "LoadingRegion"
    void BeginUnloadTrack();         // step "BeginGameFlowUnloadTrack"
    void BeginSwitchTrack();         // step "BeginGameFlowSwitchTrack"

    // A race is paused (never online).
    bool IsGamePaused() const;
    bool IsPostRace() const;
    // Once a frame: ends the front end or the race when an idle timeout is reached.
    void CheckIdleTimeout();
};

extern GameFlowManager TheGameFlowManager;

// The print channel of the game flow's progress report, "print_ch_gameflow":
// registered at platform start and switched on with the flow trace
// (VX_TRACE=flow, base/core/SysTrace.h), so a run asked for it shows its steps
// on the console; PRINT_CHANNEL=-print_ch_gameflow silences it again.
#define GAMEFLOW_PRINT_CHANNEL 32
void InitGameFlowPrint();
// Prints on the game flow's channel (its steps and states).
void GameFlowPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints what the loads read ("Loading: ...", "Loaded: ...", the loaders' steps): on the game
// flow's channel while it is on, else on the debug channel.
void GameFlowLoadPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The development name of a state ("GAMEFLOW_STATE_RACING"); "?" outside 0..9.
const char *GetGameFlowStateName(int32_t state);

// Leaving: closes the front-end packages and shows the marketing package.
void BeginGameFlowExitDemoDisc(int32_t argument);
// Called by the marketing screen when it is done: next step "GameFlowExitDemoMarketing".
void RequestExitDemoMarketing();
// Pops the marketing package and ends the main loop (exit state 3).
void GameFlowExitDemoMarketing(int32_t argument);
