#include "ai/goals/Pathfinder.h"

#include "control/CarController.h"
#include "base/WorldTime.h"
#include "race/world/Car.h"

#include <cstring>

Pathfinder ThePathfinder;

bool Pathfinder::Request(const bVector3 &start, const bVector2 &heading, const bVector3 &target, int travelKind,
                         int value, Car *requester)
{
    if (Current.Busy) return false;
    memset(&Current, 0, sizeof(Current));
    Current.Start = start;
    Current.Heading = heading;
    Current.Target = target;
    Current.TravelKind = travelKind;
    Current.Value = value;
    Current.Requester = requester;
    Current.Stamp = gWorldTime.Ticks4000;
    Current.Busy = 1;
    return true;
}

void Pathfinder::Cancel()
{
    Car *requester = Current.Requester;
    memset(&Current, 0, sizeof(Current));
    if (requester != nullptr && requester->Controller != nullptr) requester->Controller->OnRouteFound(0, nullptr);
}
