#include "race/coordinator/PlayerCarOption.h"

#include "cars/ride/DriverInfo.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"

// A car's grid position (1 the front); 0 for a car without a driver record.
static int GridPosition(const Car *car)
{
    return car != nullptr && car->Info != nullptr ? car->Info->GetGridSlot() : 0;
}

void ApplyPlayerCarOption()
{
    World *w = TheWorld;
    if (w == nullptr || gPlayerCount < 1) return;
    if (gPlayerCount == 1)
    {
        for (int i = 0; i < w->CarCount; i++) w->Cars[i]->CarOption = gPlayers[0]->settings.CarOption;
        return;
    }
    const Player *front = gPlayers[0];
    const Player *back = gPlayers[1];
    if (GridPosition(back->car) < GridPosition(front->car))
    {
        const Player *p = front;
        front = back;
        back = p;
    }
    // The player in front is counted first, so that a split it moves back can
    // take the second player in as well: the split keeps half the opponents
    // before it.
    int split = TheRaceParameters.OpponentCount / 2;
    if (GridPosition(front->car) <= split) split++;
    if (GridPosition(back->car) <= split) split++;
    for (int i = 0; i < w->CarCount; i++)
    {
        Car *car = w->Cars[i];
        car->CarOption = GridPosition(car) > split ? back->settings.CarOption : front->settings.CarOption;
    }
}
