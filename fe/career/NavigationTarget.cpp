/*
 * Holds the one marker the player is led to and turns the planner's state and result into a
 * status. The planner is reached only through gNavigationPlannerLinks, each entry tested for null
 * before its call. Asking for the status is not a plain read: GetStatus can set Reached, and
 * IsUsable, IsReached, IsAt and SetTo all go through it.
 */
#include "fe/career/NavigationTarget.h"

#include "fe/career/WorldMapMarker.h"
#include "world/paths/TrackPathRecords.h"

#include <cmath>

NavigationPlannerLinks gNavigationPlannerLinks;
NavigationTarget TheNavigationTarget;

// The centre of a zone's box, at the height of its placement.
static void ZoneCentre(const TrackPathZone *zone, float out[3])
{
    out[0] = (zone->BoxMin[0] + zone->BoxMax[0]) * 0.5f;
    out[1] = (zone->BoxMin[1] + zone->BoxMax[1]) * 0.5f;
    out[2] = zone->Placement[2];
}

int NavigationTarget::GetStatus()
{
    if (Active == 0)
        return NAV_STATUS_INACTIVE;
    const int state = gNavigationPlannerLinks.GetState != nullptr ? gNavigationPlannerLinks.GetState() : 0;
    int status = NAV_STATUS_INACTIVE;
    if (state == 1)
        status = NAV_STATUS_ROUTING;
    else if (state == 2)
    {
        status = NAV_STATUS_REACHED;
        Reached = 1;
    }
    // The result is read last and overrides the state. A failed plan leaves state 0 and result 3,
    // which reads as no route, not as inactive.
    const int result = gNavigationPlannerLinks.GetResult != nullptr ? gNavigationPlannerLinks.GetResult() : 0;
    if (result == 3)
        status = NAV_STATUS_NO_ROUTE;
    else if (result == 4)
        status = NAV_STATUS_BLOCKED;
    return status;
}

void NavigationTarget::Clear()
{
    if (gNavigationPlannerLinks.Reset != nullptr)
        gNavigationPlannerLinks.Reset();
    Active = 0;
    Reached = 0;
    ZoneValues[0] = ZoneValues[1] = 0;
    Key = 0;
}

bool NavigationTarget::IsAt(const WorldMapMarker &marker)
{
    // A target without a route still counts as usable, so its marker can match as well.
    if (marker.Zone == nullptr || !(IsUsable() || IsReached()))
        return false;
    float c[3];
    ZoneCentre(marker.Zone, c);
    // Both sides come from ZoneCentre, so the same zone matches within the small tolerance on each
    // axis.
    for (int i = 0; i < 3; i++)
        if (std::fabs(Position[i] - c[i]) > 0.001f)
            return false;
    return true;
}

void NavigationTarget::SetTo(const WorldMapMarker &marker)
{
    // Clearing comes first because it zeroes the zone values and the key that are written below.
    if (IsUsable() || IsReached())
        Clear();
    if (marker.Zone != nullptr)
    {
        ZoneCentre(marker.Zone, Position);
        ZoneValues[0] = marker.Zone->Key;
        ZoneValues[1] = marker.Zone->Value;
    }
    if (gNavigationPlannerLinks.PlanTo != nullptr)
        gNavigationPlannerLinks.PlanTo(Position[0], Position[1], Position[2]);
    Active = 1;
    Key = marker.GetKey();
}

void NavigationTarget::GetArrow(float *angle, float *distance) const
{
    *angle = 0.0f;
    *distance = 0.0f;
    // An installed planner leaves the outputs alone when there is no car, so the zeros above are
    // then the answer.
    if (gNavigationPlannerLinks.GetArrow != nullptr)
        gNavigationPlannerLinks.GetArrow(ZoneValues[0], ZoneValues[1], angle, distance);
}
