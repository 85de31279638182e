/*
 * Follows one target at a time for the player's car: PlanTo sets the state and result, Update
 * turns driving into arrived, and GetArrow measures from the car to the target. The installed
 * links fetch the car anew on each call, and arrival is noticed only when the state is asked for.
 * The planned route is dropped once it is known whether one exists.
 */
#include "fe/career/NavigationPlanner.h"

#include "ai/route/RouteRecord.h"
#include "ai/goals/RouteSearch.h"
#include "fe/career/CareerPlayer.h"
#include "fe/career/NavigationTarget.h"
#include "race/world/Car.h"

#include <cmath>

NavigationPlanner TheNavigationPlanner;

// Target keeps its old value, which Update ignores while the state is idle.
void NavigationPlanner::Reset()
{
    State = NAV_PLANNER_IDLE;
    Result = 0;
}

void NavigationPlanner::PlanTo(const bVector3 &carPosition, const bVector3 &carForward, const bVector3 &target)
{
    Target = target;
    RouteRecord route;
    const bVector2 heading(carForward.x, carForward.y);
    // The way the car faces first; else turned round.
    const bool found = PlanRoute(&route, carPosition, heading, target, NAV_ROUTE_BUDGET, true, false) ||
                       PlanRoute(&route, carPosition, heading, target, NAV_ROUTE_BUDGET, false, false);
    // State and result are set as a pair: 1 and 0 with a route, 0 and 3 without one.
    State = found ? NAV_PLANNER_DRIVING : NAV_PLANNER_IDLE;
    Result = found ? 0 : NAV_PLANNER_NO_ROUTE;
}

int NavigationPlanner::Update(const bVector3 *carPosition)
{
    if (State == NAV_PLANNER_DRIVING && carPosition != nullptr)
    {
        const float dx = Target.x - carPosition->x, dy = Target.y - carPosition->y;
        // Squares are compared, so no root is needed, and height is left out. A car 12 m and 16 m
        // off along the axes gives 144 + 256 = 400 and has just arrived. Once arrived, driving
        // away does not go back to driving; only Reset or PlanTo leaves that state.
        if (dx * dx + dy * dy <= NAV_ARRIVAL_RADIUS * NAV_ARRIVAL_RADIUS)
            State = NAV_PLANNER_ARRIVED;
    }
    return State;
}

void NavigationPlanner::GetArrow(const bVector3 &carPosition, const bVector3 &carForward, float *angle,
                                 float *distance) const
{
    const float dx = Target.x - carPosition.x, dy = Target.y - carPosition.y;
    *distance = std::sqrt(dx * dx + dy * dy);
    // The difference of two angles can leave the half turn either way, so it is wrapped below. A
    // target at 170 degrees with the car facing -170 gives 340, which becomes -20: slightly to the
    // right.
    float bearing = std::atan2(dy, dx) - std::atan2(carForward.y, carForward.x);
    const float pi = 3.14159265f;
    while (bearing > pi)
        bearing -= 2.0f * pi;
    while (bearing < -pi)
        bearing += 2.0f * pi;
    *angle = bearing * (180.0f / pi);
}

void InstallNavigationPlannerLinks()
{
    NavigationPlannerLinks &links = gNavigationPlannerLinks;
    links.Reset = [] { TheNavigationPlanner.Reset(); };
    links.PlanTo = [](float x, float y, float z) {
        const Car *car = GetCareerPlayerCar();
        if (car == nullptr)
        {
            // Without a car in the world nothing can be planned: the target reads "no route".
            TheNavigationPlanner.Target = bVector3(x, y, z);
            TheNavigationPlanner.State = NAV_PLANNER_IDLE;
            TheNavigationPlanner.Result = NAV_PLANNER_NO_ROUTE;
            return;
        }
        TheNavigationPlanner.PlanTo(*car->GetPosition(), car->GetForwardVector(), bVector3(x, y, z));
    };
    links.GetState = [] {
        const Car *car = GetCareerPlayerCar();
        return TheNavigationPlanner.Update(car != nullptr ? car->GetPosition() : nullptr);
    };
    links.GetResult = [] { return TheNavigationPlanner.Result; };
    // The two zone values are not used, since the planner holds the target itself. Without a car
    // the outputs stay as the caller set them.
    links.GetArrow = [](uint32_t, uint32_t, float *angle, float *distance) {
        const Car *car = GetCareerPlayerCar();
        if (car == nullptr)
            return;
        TheNavigationPlanner.GetArrow(*car->GetPosition(), car->GetForwardVector(), angle, distance);
    };
}
