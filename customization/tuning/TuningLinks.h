#pragma once
// What the tuning context reaches of the program and the screens above it: the focus-loss pause
// block of the Windows layer, the dyno race launch of the race screens, leaving online play and the
// dyno's rollers.
// The program installs them at start-up; until then they do nothing.
#include <cstdint>

struct TuningLinks
{
    void (*SetFocusPauseBlocked)(bool blocked);
    // Sets up and launches the dyno race (1: the dyno track set-up).
    void (*LaunchDynoRace)(int flag);
    void (*LobbyShutdown)(int force);
    // The rollers of the car on the dyno: a run starts; how far it has come (0..1); it stops.
    // Without a dyno a run is over at once (progress 1).
    void (*StartDynoRun)();
    float (*GetDynoProgress)();
    void (*StopDynoRun)();
};

extern TuningLinks gTuningLinks;
void ResetTuningLinks();
