#pragma once
// STAND-IN: keeps route requests and never answers them; the pathfinding issue searches the road network.
// The time-sliced pathfinder: one request at a time, from a car's position and
// heading to a target point, answered through the car controller's
// OnRouteFound.
#include "base/bVector.h"

#include <cstdint>

class Car;

enum RouteTravelKind
{
    ROUTE_TRAVEL_AI = 0,
    ROUTE_TRAVEL_TRAFFIC = 1,
    ROUTE_TRAVEL_HUMAN = 2,
};

struct PathfinderRequest
{
    uint8_t Busy;
    bVector3 Start;
    bVector2 Heading;
    bVector3 Target;
    int32_t TravelKind;
    int32_t Value;
    Car *Requester;
    int32_t Stamp;          // world ticks
};

class Pathfinder
{
  public:
    // Refused (false) while a request is busy; otherwise stores it, stamps it
    // and marks it busy.
    bool Request(const bVector3 &start, const bVector2 &heading, const bVector3 &target, int travelKind, int value,
                 Car *requester);
    // Tells the requesting car's controller OnRouteFound (0, null), forgets
    // the requester and clears the request.
    void Cancel();
    bool IsBusy() const { return Current.Busy != 0; }
    Car *GetRequester() const { return Current.Requester; }

    PathfinderRequest Current;
};

extern Pathfinder ThePathfinder;
