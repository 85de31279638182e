#pragma once
// What the input code reads of the rest of the game (race and game-flow
// state, the front end's pad state, the window's activation, players and the
// world). The owners install their functions at start-up; until then each
// link answers as if no race ran and the application were active.

#include <cstdint>

struct InputLinks
{
    int (*GetGameFlowState)();          // GAMEFLOW_STATE_* (0 NONE ... 6 RACING)
    int (*GetRaceState)();              // the race's state, -1 without a race
    int (*GetRaceCoordinatorState)();   // -1 without a coordinator
    bool (*IsInstantReplayPlaying)();
    bool (*IsApplicationActive)();      // the window is active (Windows layer)
    void (*ResetPortPadState)(int port); // the front end's per-port pad state
    bool (*IsPlayerShakeSuppressed)(int player);
    int (*GetPlayerCameraMode)(int player);
    float (*GetWorldShakeFactor)();     // 0 without a world
    uint32_t (*GetRealTimeTicks)();     // 1/4000 s ticks of the main loop
    uint32_t (*GetFixedTicks)();        // the fixed 60 Hz tick counter
    void (*PlayConfirmSound)();         // the front end's confirmation sound
    int (*GetLanguage)();               // the front end's language number
};

extern InputLinks gInputLinks;

// Puts every link back to its default answer.
void ResetInputLinks();

enum
{
    INPUT_GAMEFLOW_IN_FRONTEND = 3,
    INPUT_GAMEFLOW_RACING = 6,
};
