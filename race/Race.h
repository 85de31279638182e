#pragma once
// STAND-IN: the race rules' Race replaces this record of the race's state and the global hold counter.
// The race as the cars' controllers see it: its state, whose changes every
// car's controller hears of, and the hold counter that suspends the player's
// controller while it is positive.
#include <cstdint>

enum RaceState
{
    RACE_STATE_NONE = 0,
    RACE_STATE_COUNTDOWN = 3,
    RACE_STATE_RACING = 4,
};

struct Race
{
    int32_t State;
    int32_t HoldCounter;
};

extern Race TheRace;

// Changes the race's state and, when it changed, tells the controller of
// every car of the world, in car order (OnRaceStateChanged (new, old)).
void SetRaceState(int state);
