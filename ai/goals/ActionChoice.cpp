// How each goal chooses its car's action: the candidates its tests find, in
// the goal's order, each considered only while the current action is of
// another type and holds no higher priority; the first one found is
// proposed, else the goal's default action.
#include "ai/goals/ActionChoice.h"

#include "ai/AITuning.h"
#include "ai/actions/ClearPath.h"
#include "ai/actions/RacingActions.h"
#include "ai/actions/RecoveryActions.h"
#include "ai/actions/TrafficActions.h"
#include "ai/controllers/AICarController.h"
#include "ai/goals/AIGoals.h"
#include "ai/goals/GoalDecisions.h"
#include "base/WorldTime.h"
#include "control/CarDriver.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Avoidable.h"
#include "race/world/Car.h"

// The candidates' priorities and time limits.
static const int kPassPriority = 100;
static const int kAvoidPriority = 300;
static const int kWallPriority = 300;
static const int kAccidentPriority = 500;
static const int kAnimationPriority = 600;
static const int kStopDrivingPriority = 600;
static const float kUnstuckTimeLimit = 5.0f;
static const float kPassTimeLimit = 5.0f;
// A racer's avoidance lasts this long after the contact it avoids.
static const float kRacerAvoidTime = 2.0f;
// The drag racer's avoid time is the first field of its skill's record.
static const int kDragAvoidTimeField = 1;
static const float kThreatHorizon = 3.0f;

int CheckHitByCar(DrivingInformation *info, Car **car)
{
    const NearbyCar *entry = FindCarInContact(info, AI_HIT_IMPACT_SPEED, true);
    Car *hitter = entry != nullptr ? entry->GetCar() : nullptr;
    if (hitter == nullptr) return AI_CANDIDATE_NONE;
    *car = hitter;
    return AI_HIT_PRIORITY;
}

int CheckTouchingWall(DrivingInformation *info)
{
    return IsTouchingWall(info->Owner) ? kWallPriority : AI_CANDIDATE_NONE;
}

int FindThreatAhead(DrivingInformation *info, Avoidable **car, float *time)
{
    const AICarController *c = GetAIController(info->Owner);
    if (c == nullptr || c->Driver == nullptr) return AI_CANDIDATE_NONE;
    float t = 0.0f;
    Avoidable *threat = FindFirstContact(info, c->Driver->Target, kThreatHorizon, &t);
    if (threat == nullptr) return AI_CANDIDATE_NONE;
    *car = threat;
    *time = t;
    return kAvoidPriority;
}

// Whether a candidate of a type and priority may be proposed over the
// current action.
static bool Considered(int type, int priority, int currentType, int currentPriority)
{
    return currentType != type && currentPriority <= priority;
}

// A Get Unstuck for a stuck car once the last one is old: it reverses for
// the controller's least time; the controller notes when it was made.
static AIAction *TryGetUnstuck(AICarController *c, DrivingInformation *info, int currentType, int currentPriority)
{
    if (!Considered(AI_ACTION_GET_UNSTUCK, AI_STUCK_PRIORITY, currentType, currentPriority) || !c->IsEventOld())
        return nullptr;
    const int priority = StuckTest(info);
    if (priority == AI_CANDIDATE_NONE) return nullptr;
    c->LastEventStamp = gWorldTime.Ticks4000;
    return new AIActionGetUnstuck(priority, kUnstuckTimeLimit, c->GetStuckFactor());
}

// The recoveries and the avoidance racers and pursuers share: stuck, hit by
// a racer, a car in the way (when the chance falls), overturned.
static AIAction *TryRacerRecoveries(AICarController *c, DrivingInformation *info, int currentType, int currentPriority)
{
    if (AIAction *a = TryGetUnstuck(c, info, currentType, currentPriority)) return a;
    Car *hitter = nullptr;
    if (Considered(AI_ACTION_I_JUST_GOT_HIT, AI_HIT_PRIORITY, currentType, currentPriority) &&
        HitTest(info, &hitter) != AI_CANDIDATE_NONE)
        return new AIActionIJustGotHit(AI_HIT_PRIORITY, AI_PLAN_NO_TIME_LIMIT, hitter->AvoidableRecord);
    Avoidable *threat = nullptr;
    float time = 0.0f;
    if (Considered(AI_ACTION_AVOID_AVOIDABLE, kAvoidPriority, currentType, currentPriority) &&
        FindThreatAhead(info, &threat, &time) != AI_CANDIDATE_NONE && c->RollChance(threat->Owner))
        return new AIActionAvoidAvoidable(kAvoidPriority, AI_PLAN_NO_TIME_LIMIT, threat, kRacerAvoidTime, time);
    if (Considered(AI_ACTION_ACCIDENT_RECOVERY, kAccidentPriority, currentType, currentPriority) &&
        OverturnedTest(info->Owner))
        return new AIActionAccidentRecovery(kAccidentPriority, AI_PLAN_NO_TIME_LIMIT);
    return nullptr;
}

// The racers' choice: the recoveries, then blocking a racer coming from
// behind (by the class's priority, not in special races), then passing the
// car ahead (when the chance falls).
static AIAction *ChooseRacerAction(AIGoal *goal, DrivingInformation *info, int currentType, int currentPriority)
{
    AICarController *c = GetAIController(info->Owner);
    if (c == nullptr) return goal->CreateDefaultAction();
    if (AIAction *a = TryRacerRecoveries(c, info, currentType, currentPriority)) return a;
    Avoidable *car = nullptr;
    if (currentType != AI_ACTION_BLOCK && !TheRaceParameters.IsSpecialRace())
    {
        const int priority = FindCarToBlock(info, &car);
        if (priority != AI_CANDIDATE_NONE && priority >= currentPriority)
            return new AIActionBlock(priority, AI_PLAN_NO_TIME_LIMIT, car);
    }
    DrivingChoice choice;
    if (Considered(AI_ACTION_PASS, kPassPriority, currentType, currentPriority) &&
        FindCarToPass(info, &car, &choice) != AI_CANDIDATE_NONE && c->RollChance(car->Owner))
        return new AIActionPass(kPassPriority, kPassTimeLimit, car);
    return goal->CreateDefaultAction();
}

AIAction *AIGoal::ChooseAction(DrivingInformation *, int, int)
{
    return CreateDefaultAction();
}

AIAction *AIGoal::CreateDefaultAction()
{
    switch (Type)
    {
    case AI_GOAL_WIN_ROAD_RACE:
    case AI_GOAL_CHASE_CAR:
    case AI_GOAL_GET_AWAY: return new AIActionJustDrive(0, AI_PLAN_NO_TIME_LIMIT);
    case AI_GOAL_ROLLING_START: return new AIActionRollingStart(0, AI_PLAN_NO_TIME_LIMIT);
    case AI_GOAL_PARK: return new AIActionStopDriving(kStopDrivingPriority, AI_PLAN_NO_TIME_LIMIT);
    default: return new AIActionDriveTrafficLane(0, AI_PLAN_NO_TIME_LIMIT);
    }
}

AIAction *AIGoalWinRoadRace::ChooseAction(DrivingInformation *info, int currentType, int currentPriority)
{
    return ChooseRacerAction(this, info, currentType, currentPriority);
}

AIAction *AIGoalChaseCar::ChooseAction(DrivingInformation *info, int currentType, int currentPriority)
{
    return ChooseRacerAction(this, info, currentType, currentPriority);
}

AIAction *AIGoalOffsetPursuit::ChooseAction(DrivingInformation *info, int currentType, int currentPriority)
{
    AICarController *c = GetAIController(info->Owner);
    if (c != nullptr)
        if (AIAction *a = TryRacerRecoveries(c, info, currentType, currentPriority)) return a;
    return CreateDefaultAction();
}

AIAction *AIGoalOffsetPursuit::CreateDefaultAction()
{
    return new AIActionDriveAtOffset(0, AI_PLAN_NO_TIME_LIMIT, Target, Distance, SideOffset);
}

AIAction *AIGoalRollingRoadblock::CreateDefaultAction()
{
    return new AIActionRollingRoadblock(0, AI_PLAN_NO_TIME_LIMIT, Target, LateralOffset, SpeedMargin);
}

// The traffic's choice: the intersection ahead, then a threat close ahead in
// the lane (a human's car in it hears the horn).
AIAction *AIGoalTraffic::ChooseAction(DrivingInformation *info, int currentType, int currentPriority)
{
    TrafficIntersection *intersection = nullptr;
    int value = 0;
    if (currentType != AI_ACTION_OBEY_TRAFFIC_INTERSECTIONS && currentPriority <= AI_INTERSECTION_PRIORITY)
    {
        const int priority = IntersectionTest(info, &intersection, &value);
        if (priority != AI_CANDIDATE_NONE && currentPriority <= priority)
        {
            AIActionObeyTrafficIntersections *a =
                new AIActionObeyTrafficIntersections(priority, AI_PLAN_NO_TIME_LIMIT, intersection);
            if (a != nullptr) a->IntersectionValue = value;
            return a;
        }
    }
    Avoidable *obstacle = nullptr;
    float gap = 0.0f, time = 0.0f;
    if (currentType != AI_ACTION_AVOID_AS_TRAFFIC && currentPriority <= AI_TRAFFIC_OBSTACLE_PRIORITY)
    {
        const int priority = TrafficObstacleTest(info, &obstacle, &gap, &time);
        if (priority != AI_CANDIDATE_NONE && currentPriority <= priority)
        {
            ReactToCar(obstacle->Owner, info);
            return new AIActionAvoidAvoidableAsTraffic(priority, AI_PLAN_NO_TIME_LIMIT, obstacle, time);
        }
    }
    return CreateDefaultAction();
}

AIAction *AIGoalWinDragRace::ChooseAction(DrivingInformation *info, int currentType, int currentPriority)
{
    AICarController *c = GetAIController(info->Owner);
    if (c == nullptr) return CreateDefaultAction();
    if (currentType != AI_ACTION_GET_UNSTUCK && currentPriority <= AI_STUCK_PRIORITY && c->IsEventOld())
    {
        const int priority = StuckTest(info);
        if (priority != AI_CANDIDATE_NONE)
        {
            c->LastEventStamp = gWorldTime.Ticks4000;
            return new AIActionGetUnstuck(priority, kUnstuckTimeLimit, c->GetStuckFactor());
        }
    }
    float animation = 0.0f;
    if (info->Points.FirstType9Index >= 0 && c->GetAnimationPoint(&animation))
    {
        AIActionPickRouteToAvoidAnimation *a =
            new AIActionPickRouteToAvoidAnimation(kAnimationPriority, AI_PLAN_NO_TIME_LIMIT);
        if (a != nullptr) a->CrossingAhead = 0;
        return a;
    }
    if (CheckTouchingWall(info) != AI_CANDIDATE_NONE)
        return new AIActionHitWallDragRace(kWallPriority, AI_PLAN_NO_TIME_LIMIT);
    Car *hitter = nullptr;
    if (CheckHitByCar(info, &hitter) != AI_CANDIDATE_NONE)
        return new AIActionIJustGotHitDragRace(AI_HIT_PRIORITY, AI_PLAN_NO_TIME_LIMIT, hitter->AvoidableRecord);
    Avoidable *threat = nullptr;
    float time = 0.0f;
    if (currentType != AI_ACTION_AVOID_AVOIDABLE && currentPriority <= kAvoidPriority &&
        FindThreatAhead(info, &threat, &time) != AI_CANDIDATE_NONE)
    {
        float avoidTime = 0.0f;
        GetAISkillField(bMax(c->GetSkill(), 0), kDragAvoidTimeField, &avoidTime);
        ReactToCar(threat->Owner, info);
        return new AIActionAvoidAvoidable(kAvoidPriority, AI_PLAN_NO_TIME_LIMIT, threat, avoidTime, time);
    }
    return CreateDefaultAction();
}

AIAction *AIGoalSteerPlayerInDragRace::ChooseAction(DrivingInformation *info, int, int)
{
    if (CheckTouchingWall(info) != AI_CANDIDATE_NONE)
        return new AIActionHitWallDragRace(kWallPriority, AI_PLAN_NO_TIME_LIMIT);
    const NearbyCar *entry = FindCarInContact(info, AI_HIT_IMPACT_SPEED, true);
    if (entry != nullptr && entry->GetAvoidable() != nullptr)
        return new AIActionIJustGotHitDragRace(AI_HIT_PRIORITY, AI_PLAN_NO_TIME_LIMIT, entry->GetAvoidable());
    return CreateDefaultAction();
}
