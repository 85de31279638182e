#pragma once
// What the tuning context reaches of the program and the screens above it: the focus-loss pause
// block of the Windows layer, the dyno race launch of the race screens and leaving online play.
// The program installs them at start-up; until then they do nothing.
#include <cstdint>

struct TuningLinks
{
    void (*SetFocusPauseBlocked)(bool blocked);
    // Sets up and launches the dyno race (1: the dyno track set-up).
    void (*LaunchDynoRace)(int flag);
    void (*LobbyShutdown)(int force);
};

extern TuningLinks gTuningLinks;
void ResetTuningLinks();
