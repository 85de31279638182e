#pragma once
// The navigation target: the marker the route planner drives the player to, its position, the
// two zone values the HUD arrow reads and whether it was reached.
#include <cstdint>

struct WorldMapMarker;

enum
{
    NAV_STATUS_ROUTING = 0,
    NAV_STATUS_BLOCKED = 1,  // the planner's result 4
    NAV_STATUS_NO_ROUTE = 2, // the planner's result 3
    NAV_STATUS_REACHED = 3,
    NAV_STATUS_INACTIVE = 4,
};

// The route planner of the player's navigation (fe/career/NavigationPlanner installs it); null
// entries leave the planner idle (state 0, result 0), so an active target reads status 4.
struct NavigationPlannerLinks
{
    void (*Reset)();
    void (*PlanTo)(float x, float y, float z);
    int (*GetState)();
    int (*GetResult)();
    // The HUD arrow of the two zone values.
    void (*GetArrow)(uint32_t value1, uint32_t value2, float *angle, float *distance);
};
extern NavigationPlannerLinks gNavigationPlannerLinks;

struct NavigationTarget
{
    uint32_t Key;
    float Position[3];
    uint32_t ZoneValues[2];
    uint8_t Reached;
    uint8_t Active;

    int GetStatus();
    bool IsUsable() { const int s = GetStatus(); return s == 0 || s == 1 || s == 2; }
    bool IsReached() { return GetStatus() == NAV_STATUS_REACHED; }
    void Clear();
    bool IsAt(const WorldMapMarker &marker);
    void SetTo(const WorldMapMarker &marker);
    void GetArrow(float *angle, float *distance) const;
};
extern NavigationTarget TheNavigationTarget;
