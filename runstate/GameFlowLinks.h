#pragma once
// What the race and the front-end screens ask of the program's game flow. The
// game flow installs its functions at start-up (InstallServiceLinks); until
// then each link does nothing.

struct GameFlowLinks
{
    void (*BeginLoadingRegion)();       // step "LoadingRegion": start a race
    void (*RequestExitDemoMarketing)(); // the marketing screen is done
};

extern GameFlowLinks gGameFlowLinks;

// Puts every link back to doing nothing.
void ResetGameFlowLinks();
