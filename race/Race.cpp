/*
 * Holds the race state and passes each real change to the cars' controllers.
 */
#include "race/Race.h"

#include "ai/control/CarController.h"
#include "race/World.h"

Race TheRace = {RACE_STATE_NONE, 0};

void SetRaceState(int state)
{
    const int old = TheRace.State;
    if (state == old) return;
    // Stored before the calls, so a controller reading TheRace sees the new state.
    TheRace.State = state;
    if (TheWorld == nullptr) return;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        Car *car = TheWorld->Cars[i];
        if (car->Controller != nullptr) car->Controller->OnRaceStateChanged(state, old);
    }
}
