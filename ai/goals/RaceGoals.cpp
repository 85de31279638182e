// The racers' goals: win a road race, win a drag race, a rolling start, the
// human's car steered through a drag race, and park.
#include "ai/goals/AIGoals.h"

#include "ai/AITuning.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/route/RouteTable.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

// The tracks carry no shortcut time (seconds after the start before a
// racer may take a shortcut): every race has none.
static const float kNoShortcutTime = -1.0f;

// May racers take shortcuts yet: once the shortcut time has passed since the
// start, or, without one, once the race no longer holds the car at its start.
static bool ShortcutsOpen(const Car *car)
{
    if (kNoShortcutTime >= 0.0f) return -GetTimeToStart() >= kNoShortcutTime;
    return !IsRacerHeldAtStart(car);
}

// A link whose road the scripted route lists; a car on a road the list
// lacks is reported off the route.
static bool ScriptedRouteTakes(const RoadLink *link, Car *car)
{
    if (!TheRouteTable.Contains(link->RoadB) && car != nullptr && car->Racing != nullptr)
        car->Racing->ReportOffRoute();
    return TheRouteTable.Contains(GetLinkRoad(link));
}

// The skill's junction draw: a branch at or below the first probability; a
// turn-off at or below the second or above the third.
static bool JunctionDraw(int type, int skill)
{
    float p[AI_JUNCTION_PROBABILITIES] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < AI_JUNCTION_PROBABILITIES; k++)
        GetAIJunctionProbability(skill, k, &p[k]);
    const float x = AIRandomFloat(1.0f);
    if (x <= p[0]) return type == LINK_BRANCH;
    if (x <= p[1] || x > p[2]) return type == LINK_NONE;
    return false;
}

bool AIGoalRace::WantsConnection(RoadLink *link, Car *car)
{
    if (link == nullptr) return false;
    if (IsRouteListInForce()) return ScriptedRouteTakes(link, car);
    const int type = GetLinkType(link);
    if (type == LINK_CONNECTION) return true;
    if (type == LINK_CONNECTION_CLASS2 && car != nullptr && car->IsHuman()) return true;
    if (IsLinkClosedToAI(link) || IsAvoidedLinkType(type)) return false;
    if (type == LINK_SHORTCUT)
    {
        if (!ShortcutsOpen(car)) return false;
        return TheRaceParameters.IsDragRace() ? DragLaneRule(link, car) : ShortcutChance(link);
    }
    AICarController *c = GetAIController(car);
    return JunctionDraw(type, c != nullptr ? c->GetSkill() : 0);
}

bool AIGoalRace::MustTakeConnection(RoadLink *link)
{
    return IsMustTakeLink(link);
}

bool AIGoalRace::RemembersDecisions(RoadLink *link)
{
    return RemembersLinkChoice(link, false, true);
}

void AIGoalRace::CommandSpeed(DrivingInformation *info)
{
    CommandRaceSpeed(this, info, GOAL_SPEED_RACE);
}

bool AIGoalSteerPlayerInDragRace::WantsConnection(RoadLink *link, Car *car)
{
    if (link == nullptr) return false;
    const int type = GetLinkType(link);
    if (MustTakeConnection(link) || type == LINK_NONE) return true;
    return type == LINK_SHORTCUT && DragLaneRule(link, car);
}

bool AIGoalSteerPlayerInDragRace::MustTakeConnection(RoadLink *link)
{
    if (link == nullptr) return false;
    const int type = GetLinkType(link);
    return type == LINK_CONNECTION || type == LINK_CONNECTION_CLASS2;
}

bool AIGoalSteerPlayerInDragRace::RemembersDecisions(RoadLink *link)
{
    return RemembersLinkChoice(link, true, true);
}

void AIGoalSteerPlayerInDragRace::CommandSpeed(DrivingInformation *info)
{
    CommandRaceSpeed(this, info, GOAL_SPEED_RACE);
}

int AIGoalPark::GetRouteMode(Car *car)
{
    const bool human = car != nullptr && car->IsHuman();
    return human && !TheRaceParameters.IsDragRace() ? AI_ROUTE_MODE_FREE : AI_ROUTE_MODE_LANES;
}
