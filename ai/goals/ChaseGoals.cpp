// The goals about another car: chase it or get away from it, pursue it at an
// offset, block it from the front.
#include "ai/goals/AIGoals.h"

#include "ai/controllers/AICarController.h"
#include "ai/goals/GoalDecisions.h"
#include "ai/goals/RouteSearch.h"
#include "ai/route/RouteRecord.h"
#include "base/Graph.h"
#include "base/SnapshotStream.h"
#include "base/Timer.h"
#include "base/WorldTime.h"
#include "base/bMath.h"
#include "race/rules/Race.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/paths/TrackPathManager.h"
#include "world/roads/RoadNetwork.h"

#include <cstdio>

static const uint32_t kLinkTurnBit = 1u << 26;
static const uint32_t kLinkLesserShortcut = 1u << 27;

// A chaser plans its route to the target over this distance (m).
static const float kChaseRouteBudget = 400.0f;
// A route step goes into a decision word as (link x 2 + take) x 8 with the
// in-use, written and keep bits set.
static const uint32_t kRouteStepBits = DECISION_IN_USE | DECISION_WRITTEN | DECISION_KEEP;

// The get-away car turns off more readily while the chaser is close.
static const float kGetAwayNear = 150.0f;
static const float kGetAwayNearChance = 0.75f;
static const float kGetAwayFarChance = 0.1f;

// The pursuit's speed: 30 m/s, or behind an AI racer 40 mph beyond 100 m and
// 60 mph within; it keeps 30 m behind its place on a race route.
static const float kPursuitBaseSpeed = 30.0f;
static const float kPursuitRacerFar = 17.88109f;
static const float kPursuitRacerNear = 26.821636f;
static const float kPursuitRacerNearDistance = 100.0f;
static const float kPursuitRouteMargin = 30.0f;
static const float kPursuitDropBack = 10.0f;
static const GraphPoint kPursuitScalePoints[] = {
    {0.0f, 1.1f}, {20.0f, 1.0f}, {50.0f, 0.8f}, {100.0f, 0.5f}, {150.0f, 0.1f}};
static const Graph kPursuitScale(kPursuitScalePoints, 5);

// The descriptions with a car number share one text.
static char sDescription[48];

static const char *DescribeWithTarget(const char *format, const Car *target)
{
    std::snprintf(sDescription, sizeof(sDescription), format, target != nullptr ? (int)target->CarId : -1);
    return sDescription;
}

void AIGoalChaseCar::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIGoalChaseCar");
    World::SnapshotCarRef(stream, &Target);
    AIGoal::DoSnapshot(stream);
    stream->EndBlock();
}

const char *AIGoalChaseCar::GetDescription()
{
    return DescribeWithTarget(AIGoal::GetDescription(), Target);
}

// The race's second racer, whom the get-away car flees.
static const Car *SecondRacer()
{
    return TheRace != nullptr && TheRace->RacerCount >= 2 ? TheRace->Racers[1].TheCar : nullptr;
}

bool AIGoalChaseCar::WantsConnection(RoadLink *link, Car *car)
{
    if (link == nullptr) return false;
    const int type = GetLinkType(link);
    if (type == LINK_CONNECTION) return true;
    if (Type != AI_GOAL_GET_AWAY || IsAvoidedLinkType(type) || IsLinkClosedToAI(link)) return false;
    float chance = kGetAwayFarChance;
    const Car *chaser = SecondRacer();
    if (car != nullptr && chaser != nullptr && bDistBetween(car->Body.position, chaser->Body.position) < kGetAwayNear)
        chance = kGetAwayNearChance;
    if (type == LINK_SHORTCUT && (link->Flags & kLinkTurnBit) != 0)
        chance = (link->Flags & kLinkLesserShortcut) != 0 ? 0.333f : 0.5f;
    return AIRandomFloat(1.0f) < chance;
}

bool AIGoalChaseCar::MustTakeConnection(RoadLink *link)
{
    return IsMustTakeLink(link);
}

bool AIGoalChaseCar::RemembersDecisions(RoadLink *link)
{
    return RemembersLinkChoice(link, false, Type == AI_GOAL_GET_AWAY);
}

void AIGoalChaseCar::CommandSpeed(DrivingInformation *info)
{
    CommandRaceSpeed(this, info, GOAL_SPEED_RACE);
}

// In the get-away mode a chasing racer plans its route to the target, along
// its motion or else the other way, ending where the target stands on its
// road segment (at the segment's height). The controller starts on the
// route's first segment and keeps the route's junction steps as decisions it
// does not forget.
void AIGoalChaseCar::OnThink(DrivingInformation *info)
{
    Car *car = info->Owner;
    AICarController *c = GetAIController(car);
    if (Type != AI_GOAL_CHASE_CAR || c == nullptr || Target == nullptr) return;
    if (TheRaceParameters.GameMode != RACE_MODE_GET_AWAY || car->GetDriverKind() != DRIVER_KIND_RACER) return;
    const CarState &body = car->Body;
    bVector2 heading(body.velocity.x, body.velocity.y);
    if (body.speed < 1.0f)
    {
        const bVector3 forward = car->GetForwardVector();
        heading = bVector2(forward.x, forward.y);
    }
    bVector3 goal = Target->Body.position;
    if (const RoadSegment *segment = Target->GetRoadSegment()) goal.z = segment->GetHeight();
    RouteRecord route;
    if (!PlanRoute(&route, body.position, heading, goal, kChaseRouteBudget, true, false) &&
        !PlanRoute(&route, body.position, bVector2(-heading.x, -heading.y), goal, kChaseRouteBudget, true, false))
        return;
    c->SetRoadSegment(route.StartSegment);
    c->TravelDirection = route.StartDirection;
    c->ForgetLinkChoices();
    info->Points.Clear();
    int word = 0;
    for (int i = 0; i < route.ChoiceCount; i++)
    {
        while (word < CONTROLLER_DECISIONS && (c->Decisions[word] & DECISION_IN_USE) != 0)
            word++;
        if (word == CONTROLLER_DECISIONS) break;
        const uint32_t link = route.Choices[i] & ROUTE_CHOICE_LINK_MASK;
        const uint32_t take = (route.Choices[i] & ROUTE_CHOICE_TAKE) != 0 ? 1u : 0u;
        c->Decisions[word] = (link * 2u + take) * 8u | kRouteStepBits;
    }
}

void AIGoalChaseCar::OnRemove(DrivingInformation *info)
{
    AICarController *c = GetAIController(info->Owner);
    if (Type != AI_GOAL_CHASE_CAR || c == nullptr) return;
    for (uint32_t &d : c->Decisions)
        if ((d & DECISION_KEEP) != 0) d &= ~kRouteStepBits;
}

bool AIGoalKeepingToRoad::WantsConnection(RoadLink *link, Car *)
{
    return IsMustTakeLink(link);
}

bool AIGoalKeepingToRoad::MustTakeConnection(RoadLink *link)
{
    return IsMustTakeLink(link);
}

bool AIGoalKeepingToRoad::RemembersDecisions(RoadLink *link)
{
    return RemembersLinkChoice(link, false, false);
}

void AIGoalKeepingToRoad::CommandSpeed(DrivingInformation *info)
{
    CommandRaceSpeed(this, info, GOAL_SPEED_PURSUIT);
}

AIGoalOffsetPursuit::AIGoalOffsetPursuit(Car *target, float distance, float sideOffset, float seconds)
    : AIGoalKeepingToRoad(AI_GOAL_OFFSET_PURSUIT, AI_PLAN_NO_TIME_LIMIT)
{
    Retarget(target, distance, sideOffset, seconds);
}

void AIGoalOffsetPursuit::Retarget(Car *target, float distance, float sideOffset, float seconds)
{
    Target = target;
    Distance = distance;
    SideOffset = sideOffset;
    Timer span;
    EndStamp = gWorldTime.Ticks4000 + span.SetTime(seconds);
}

void AIGoalOffsetPursuit::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIGoalOffsetPursuit");
    World::SnapshotCarRef(stream, &Target);
    stream->Value32(&Distance);
    stream->Value32(&SideOffset);
    AIGoal::DoSnapshot(stream);
    stream->EndBlock();
}

const char *AIGoalOffsetPursuit::GetDescription()
{
    return DescribeWithTarget(AIGoal::GetDescription(), Target);
}


// On a race route the pursuer closes the gap to its place (Distance + 30 m
// behind the target) by the end stamp, and then drops 10 m/s below the
// target; off the route it scales the target's speed by how far it is away.
float AIGoalOffsetPursuit::GetSpeedCap(DrivingInformation *info)
{
    const Car *car = info->Owner;
    if (Target == nullptr || car == nullptr) return kPursuitBaseSpeed;
    const float apart = bDistBetween2D(car->Body.position, Target->Body.position);
    float base = kPursuitBaseSpeed;
    if (Target->GetDriverKind() == DRIVER_KIND_RACER)
        base = apart > kPursuitRacerNearDistance ? kPursuitRacerFar : kPursuitRacerNear;
    const float targetSpeed = Target->Body.speed;
    float cap;
    if (TheTrackPathManager.RaceRouteActive)
    {
        const float ahead = TheTrackPathManager.LoopDistanceDelta(Target->RoadPosition.Distance, car->RoadPosition.Distance);
        const float gap = ahead - (Distance + kPursuitRouteMargin);
        if (gap <= 0.0f) return AI_GOAL_NO_SPEED_CAP;
        const float left = (float)(EndStamp - gWorldTime.Ticks4000) * 0.00025f;
        if (left <= 0.001f) return bMax(targetSpeed - kPursuitDropBack, 0.0f);
        cap = targetSpeed - gap / left;
    }
    else
        cap = kPursuitScale.GetValue(apart) * targetSpeed;
    return bMax(cap, base);
}

void AIGoalRollingRoadblock::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("AIGoalRollingRoadblock");
    World::SnapshotCarRef(stream, &Target);
    stream->Value32(&LateralOffset);
    stream->Value32(&SpeedMargin);
    AIGoal::DoSnapshot(stream);
    stream->EndBlock();
}

const char *AIGoalRollingRoadblock::GetDescription()
{
    return DescribeWithTarget(AIGoal::GetDescription(), Target);
}
