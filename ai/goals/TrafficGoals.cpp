// The traffic's goals: a traffic car, and an ambient traffic car sent in by a
// cross-traffic emitter. Traffic reads the links' types for its own driving
// class (the second four bits).
#include "ai/goals/AIGoals.h"

#include "ai/controllers/AICarController.h"
#include "ai/goals/GoalDecisions.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

static const uint32_t kLinkTurnBit = 1u << 26;
static const uint32_t kLinkReversesBit = 1u << 23;

// The lane slot a traffic car uses after the link: its line, in the other
// direction's half after a reversing link.
static bool TurnLanePresent(const RoadLink *link, Car *car)
{
    const Road *road = TheRoadNetwork.GetRoad(GetLinkRoad(link));
    if (road == nullptr || car == nullptr || car->Controller == nullptr) return false;
    int slot = car->Controller->GetLane();
    if ((link->Flags & kLinkReversesBit) != 0) slot += 4;
    return road->IsLaneSlotPresent(slot);
}

// Forced links are taken; an optional one by a coin, or, for a turn through
// an intersection, when the car's lane goes on beyond it and the turn is the
// one its approach calls for.
bool AIGoalTraffic::WantsConnection(RoadLink *link, Car *car)
{
    if (link == nullptr) return false;
    const int type = GetLinkOtherType(link);
    if (type == LINK_CONNECTION) return true;
    if (type != LINK_SHORTCUT) return false;
    if ((link->Flags & kLinkTurnBit) == 0) return AIRandomFloat(1.0f) < 0.5f;
    AICarController *c = GetAIController(car);
    return TurnLanePresent(link, car) && c != nullptr && c->MatchesIntersectionTurn(link);
}

bool AIGoalTraffic::MustTakeConnection(RoadLink *link)
{
    return link != nullptr && GetLinkOtherType(link) == LINK_CONNECTION;
}

bool AIGoalTraffic::RemembersDecisions(RoadLink *link)
{
    if (link == nullptr) return true;
    const int type = GetLinkOtherType(link);
    return !(type == LINK_CONNECTION || IsAvoidedLinkType(type));
}

void AIGoalTraffic::CommandSpeed(DrivingInformation *info)
{
    CommandTrafficSpeed(this, info);
}
