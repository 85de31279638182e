#pragma once
// The route planner behind the player's navigation target in free roam: a target is planned
// over the road network from the player's car (state 1 while the player drives to it, result 3
// when no road leads there), and the target counts as reached (state 2) once the car is within
// the arrival radius of it. The plan decides only whether the target can be reached: the HUD
// arrow reads the straight bearing and distance from the car, not the route's turns.
#include "base/bVector.h"

enum
{
    NAV_PLANNER_IDLE = 0,
    NAV_PLANNER_DRIVING = 1,
    NAV_PLANNER_ARRIVED = 2,
    NAV_PLANNER_NO_ROUTE = 3,
};

// Metres within which the car has arrived; the road budget of a plan in metres.
constexpr float NAV_ARRIVAL_RADIUS = 20.0f;
constexpr float NAV_ROUTE_BUDGET = 20000.0f;

struct NavigationPlanner
{
    bVector3 Target;
    int State = NAV_PLANNER_IDLE;
    int Result = 0;

    void Reset();
    // Plans from the car at the position, heading its forward direction.
    void PlanTo(const bVector3 &carPosition, const bVector3 &carForward, const bVector3 &target);
    // Moves to arrived once the car is within the radius of the target (a null car stays).
    int Update(const bVector3 *carPosition);
    // Bearing of the target from the car's forward direction (degrees, positive to the left)
    // and its straight distance.
    void GetArrow(const bVector3 &carPosition, const bVector3 &carForward, float *angle, float *distance) const;
};

extern NavigationPlanner TheNavigationPlanner;

// Fills the navigation target's planner links with the player's car and this planner.
void InstallNavigationPlannerLinks();
