// What the race asks of the AI: the route service of each world step and its
// cancel at the race's end, the traffic intersections' snapshot blocks, the
// GPS arrow's point on the player's route and the computer racers' start
// operations.
#include "ai/AIRaceLinks.h"

#include "ai/actions/DriveTargets.h"
#include "ai/actions/ObstacleQueries.h"
#include "ai/actions/RecoveryActions.h"

#include "ai/goals/Pathfinder.h"
#include "ai/controllers/RaceCarController.h"
#include "ai/route/RouteFollowing.h"
#include "ai/traffic/TrafficIntersection.h"
#include "ai/traffic/TrafficTeleporter.h"
#include "control/CarController.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"
#include "race/RaceLinks.h"
#include "ai/traffic/RandomEncounterManager.h"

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

// A controller's avoidance radius: its car's look-ahead distance.
static float GetAvoidanceRadius(CarController *controller)
{
    return controller != nullptr && controller->Owner != nullptr ? LookAheadDistance(controller->Owner) : 0.0f;
}

// Beyond the radius a car still minds an avoidable it catches within 3 s.
static bool CanReachAvoidable(const void *avoidable, const Car *car, float distance, float closingSpeed)
{
    return CanCatch(static_cast<const Avoidable *>(avoidable), car, distance, closingSpeed);
}

void InstallAIRaceLinks()
{
    InstallRandomEncounterLinks();
    InstallTrafficTeleporterLinks();
    RaceAILinks &s = gRaceAILinks;
    s.RunRouteService = RunRouteService;
    s.CancelRouteService = [] { ThePathfinder.Cancel(); };
    // The traffic's part of the world's snapshot: the active intersections.
    s.SnapshotTrafficManager = SnapshotTrafficIntersections;
    s.GetGpsRoutePoint = GetGpsRoutePoint;
    s.GetAvoidanceRadius = GetAvoidanceRadius;
    s.CanReachAvoidable = CanReachAvoidable;
    s.PlaceTrafficCarOnLane = PlaceTrafficCarOnLane;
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
