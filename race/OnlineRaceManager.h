#pragma once
// The online race manager: keeps an online race's shared clock and its peers
// in step. Offline it passes the world time step through unchanged.

#include <cstdint>

struct OnlineRaceManager
{
    bool Online;         // an online session runs
    bool OfflineBoot;    // set at start when the race was not started from boot
    void *PoolMemory;    // the block behind memory pool 3 ("Online")

    // Creates the "Online" memory pool (the arguments are not used).
    void Init(int argc, char **argv);
    bool IsOnline() const { return Online; }
    // The world time step of this frame; offline it is the given step.
    float AdjustTimeStep(float seconds);
    void BeforeWorldUpdate();
    void AfterWorldUpdate();
    // Per-frame update; worldNotStepped is true when the world did not run this frame.
    void Update(bool worldNotStepped);
    void Stop();
};

extern OnlineRaceManager TheOnlineRaceManager;
