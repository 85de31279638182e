// What the race asks of the AI: the GPS arrow's point on the player's route
// and the computer racers' start operations.
#include "ai/AIRaceServices.h"

#include "ai/Pathfinder.h"
#include "ai/RandomEncounterManager.h"
#include "ai/RaceCarController.h"
#include "ai/RouteFollowing.h"
#include "ai/control/CarController.h"
#include "race/Car.h"
#include "race/RaceServices.h"

// The point at the navigation look-ahead along the car's GPS route.
static bool GetGpsRoutePoint(Car *car, bVector3 *point)
{
    if (car == nullptr || car->Controller == nullptr) return false;
    const RouteRecord *route = car->Controller->GetGpsRoute();
    if (route == nullptr) return false;
    return GetRoutePointAhead(route, car->Body.position, ROUTE_TRAVEL_HUMAN, GetNavigationLookAhead(car->Body.speed), point);
}

// A computer racer's start operations, for the cars the racing controller drives.
static RaceCarController *RacerController(Car *car)
{
    if (car == nullptr || car->Controller == nullptr) return nullptr;
    const int kind = car->ControllerKind;
    if (kind != CONTROLLER_KIND_RACE_CAR && kind != CONTROLLER_KIND_DRAG) return nullptr;
    return static_cast<RaceCarController *>(car->Controller);
}

void InstallAIRaceServices()
{
    InstallRandomEncounterLinks();
    RaceServices &s = TheRaceServices;
    s.GetGpsRoutePoint = GetGpsRoutePoint;
    s.ResolveStartRoadPosition = [](Car *car) {
        if (RaceCarController *c = RacerController(car)) c->ResolveRoadPosition();
    };
    s.StartOnRoute = [](Car *car, int route) {
        RaceCarController *c = RacerController(car);
        return c != nullptr && c->StartOnRoute(route);
    };
    s.FindStartLane = [](Car *car, bool dragLanes) {
        if (RaceCarController *c = RacerController(car)) c->FindStartLane(dragLanes);
    };
}
