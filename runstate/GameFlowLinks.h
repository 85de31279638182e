#pragma once
// What the race and the front-end screens ask of the program's game flow. The
// game flow installs its functions at start-up (InstallServiceLinks); until
// then each link does nothing.

struct GameFlowLinks
{
    void (*BeginLoadingRegion)();       // step "LoadingRegion": start a race
    void (*RequestExitDemoMarketing)(); // the marketing screen is done
    void (*BeginUnloadingFrontEnd)();   // step "UnloadingFrontEnd": leave the front end for a race
    int (*GetState)();                  // the game-flow state (3: in the front end); -1 when not installed
    void (*RequestExit)();              // the player quits: the program's exit request is raised
};

enum
{
    GAME_FLOW_STATE_IN_FRONTEND = 3,
    GAME_FLOW_STATE_RACING = 6,
};

extern GameFlowLinks gGameFlowLinks;

// Puts every link back to doing nothing.
void ResetGameFlowLinks();
