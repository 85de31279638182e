/*
 * Holds the goal and the action of a computer-driven car and decides at a think which action runs.
 * A goal setter either retargets the goal already held or clears it together with the action, then
 * matches the driving line to the goal's route mode. ChooseAction then gets a default action from
 * the goal if none is left, weighs it against a requested type or the goal's candidate, and
 * updates the winner with the shared DrivingInfo. Goal and action are owned raw pointers, so a
 * replacement here calls the end or remove hook before the delete.
 */
#include "ai/controllers/AICarController.h"

#include "ai/actions/AIAction.h"
#include "ai/actions/RacingActions.h"
#include "ai/goals/AIGoals.h"
#include "ai/route/RoadSegmentGeometry.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "cars/ride/DriverInfo.h"
#include "race/world/Car.h"
#include "world/roads/RoadNetwork.h"

void AICarController::SetRoadSegment(RoadSegment *segment)
{
    // Read before CurrentSegment is overwritten. Setting a segment of the same road again makes
    // PreviousRoad equal to the current road; with no segment held it becomes -1.
    PreviousRoad = CurrentSegment != nullptr ? CurrentSegment->GetRoadId() : -1;
    CurrentSegment = segment;
}

float AICarController::GetDistanceOutsideRoad()
{
    if (CurrentSegment == nullptr || Owner == nullptr) return 0.0f;
    return GetSegmentOutsideDistance(CurrentSegment, Owner->Body.position, TravelDirection != 0);
}

bool AICarController::MustTakeConnection(RoadLink *connection)
{
    return Goal != nullptr && Goal->MustTakeConnection(connection);
}

bool AICarController::WantsConnection(RoadLink *connection)
{
    return Goal != nullptr && Goal->WantsConnection(connection, Owner);
}

bool AICarController::RemembersDecisions(RoadLink *connection)
{
    return Goal == nullptr || Goal->RemembersDecisions(connection);
}

bool AICarController::IsEventOld()
{
    return IsEventOlderThan(6.0f);
}

bool AICarController::IsEventOlderThan(float seconds) const
{
    // A stamp never set (no Get Unstuck made yet) is long past: without this
    // the first Get Unstuck could never be made.
    return !IsWorldStampSet(LastEventStamp) || GetWorldStampAge(LastEventStamp) > seconds;
}

// Replaces the current action; the old one ends first.
static void ReplaceAction(AICarController *c, AIAction *next)
{
    // OnEnd runs while CurrentAction still points at the old action. A null next just drops the
    // action.
    if (c->CurrentAction != nullptr)
    {
        c->CurrentAction->OnEnd(&c->DrivingInfo);
        delete c->CurrentAction;
    }
    c->CurrentAction = next;
}

void AICarController::ChooseAction()
{
    if (CurrentAction == nullptr && Goal != nullptr) CurrentAction = Goal->CreateDefaultAction();
    if (CurrentAction != nullptr) CurrentAction->CheckStatus(&DrivingInfo);
    if (CurrentAction == nullptr || CurrentAction->HasEnded())
    {
        // The ended action is dropped first because CreateAction writes straight into
        // CurrentAction. A pending RequestedActionType is not used up here and waits for a later
        // think.
        ReplaceAction(this, nullptr);
        CreateAction(&CurrentAction, AI_ACTION_CHOOSE);
    }
    else if (RequestedActionType != AI_ACTION_CHOOSE)
    {
        AIAction *requested = nullptr;
        CreateAction(&requested, RequestedActionType);
        // Cleared whether or not an action was made, so a type that CreateAction cannot make is
        // not tried again at each think.
        RequestedActionType = AI_ACTION_CHOOSE;
        if (requested != nullptr) ReplaceAction(this, requested);
    }
    else
    {
        AIAction *candidate = nullptr;
        CreateAction(&candidate, AI_ACTION_CHOOSE);
        // A tie keeps the running action: a candidate of priority 3 against a running 3 is
        // deleted, one of priority 4 takes over. Deleting a null candidate does nothing.
        if (candidate != nullptr && candidate->Priority > CurrentAction->Priority)
            ReplaceAction(this, candidate);
        else
            delete candidate;
    }
    if (CurrentAction != nullptr) StartAction(CurrentAction);
}

void AICarController::StartAction(AIAction *action)
{
    action->Update(&DrivingInfo);
}

int AICarController::GetSkill()
{
    // The cast to a signed byte turns 254 into -2 and 255 into -1, the two special skills. A car
    // without driver info has skill 0.
    return Owner != nullptr && Owner->Info != nullptr ? (int8_t)Owner->Info->GetAIType() : 0;
}

bool AICarController::IsGoalTarget(const Car *car) const
{
    return Goal != nullptr && car != nullptr && Goal->GetPursuitTarget() == car;
}

void AICarController::ClearGoal()
{
    // Both pointers are set to null after the delete, so clearing twice, or destroying the
    // controller later, frees nothing a second time.
    if (Goal != nullptr)
    {
        Goal->OnRemove(&DrivingInfo);
        delete Goal;
        Goal = nullptr;
    }
    if (CurrentAction != nullptr)
    {
        CurrentAction->OnEnd(&DrivingInfo);
        delete CurrentAction;
        CurrentAction = nullptr;
    }
}

// A kind the setter by number cannot make, or a full pool, falls back to an
// ambient traffic car in the slot the pool still has.
AIGoal *AICarController::SetGoal(int type)
{
    ClearGoal();
    // AI_GOAL_GET_AWAY and AI_GOAL_OFFSET_PURSUIT are not in this list and so end as ambient
    // traffic; their own setters take the target they need.
    const bool plain = type == AI_GOAL_WIN_ROAD_RACE || type == AI_GOAL_WIN_DRAG_RACE ||
                       type == AI_GOAL_STEER_PLAYER_IN_DRAG_RACE || type == AI_GOAL_CHASE_CAR ||
                       type == AI_GOAL_BE_TRAFFIC_CAR || type == AI_GOAL_BE_AMBIENT_TRAFFIC_CAR ||
                       type == AI_GOAL_PARK;
    Goal = plain ? CreateGoal(type) : nullptr;
    if (Goal == nullptr) Goal = CreateGoal(AI_GOAL_BE_AMBIENT_TRAFFIC_CAR);
    ApplyRouteMode();
    return Goal;
}

AIGoal *AICarController::SetGoalPark()
{
    return SetGoal(AI_GOAL_PARK);
}

AIGoal *AICarController::SetGoalRollingStart(float startSpeed)
{
    ClearGoal();
    Goal = new AIGoalRollingStart(startSpeed);
    ApplyRouteMode();
    return Goal;
}

AIGoal *AICarController::SetGoalChaseKind(int type, Car *target)
{
    // The cast relies on goals of this kind being AIGoalChaseCar objects. Retargeting keeps the
    // current action running, while the other branch ends it through ClearGoal.
    if (Goal != nullptr && Goal->Type == type)
        static_cast<AIGoalChaseCar *>(Goal)->Target = target;
    else
    {
        ClearGoal();
        Goal = new AIGoalChaseCar(type, target);
    }
    ApplyRouteMode();
    return Goal;
}

AIGoal *AICarController::SetGoalChase(Car *target)
{
    return SetGoalChaseKind(AI_GOAL_CHASE_CAR, target);
}

AIGoal *AICarController::SetGoalGetAwayFrom(Car *target)
{
    return SetGoalChaseKind(AI_GOAL_GET_AWAY, target);
}

AIGoal *AICarController::SetGoalOffsetPursuit(Car *target, float distance, float sideOffset, float seconds)
{
    if (Goal != nullptr && Goal->Type == AI_GOAL_OFFSET_PURSUIT)
    {
        static_cast<AIGoalOffsetPursuit *>(Goal)->Retarget(target, distance, sideOffset, seconds);
        // The action carries its own target and offsets, so they are changed along with the
        // goal's. The type test comes before the cast; the seconds go to the goal alone.
        if (CurrentAction != nullptr && CurrentAction->Type == AI_ACTION_DRIVE_AT_OFFSET)
        {
            AIActionDriveAtOffset *action = static_cast<AIActionDriveAtOffset *>(CurrentAction);
            action->TargetCar = target;
            action->AlongOffset = distance;
            action->LateralOffset = sideOffset;
        }
    }
    else
    {
        ClearGoal();
        Goal = new AIGoalOffsetPursuit(target, distance, sideOffset, seconds);
    }
    ApplyRouteMode();
    return Goal;
}

// The mode in force by the line: none, free (the racing lines 0 and 1) or
// lanes (2..9).
static int RouteModeOfLine(int line)
{
    if (line < 0 || line > 9) return AI_ROUTE_MODE_NONE;
    return line <= 1 ? AI_ROUTE_MODE_FREE : AI_ROUTE_MODE_LANES;
}

void AICarController::ApplyRouteMode()
{
    if (Goal == nullptr) return;
    const int mode = Goal->GetRouteMode(Owner);
    // A line already in the wanted mode is left alone, because SetLane would restart the easing: a
    // car in lane 5 stays there under a lane goal. A lane goal without a segment or owner also
    // leaves the line as it is.
    if (mode == RouteModeOfLine(GetLane())) return;
    if (mode == AI_ROUTE_MODE_FREE)
        SetLane(DRIVING_LINE_RACING);
    else if (mode == AI_ROUTE_MODE_LANES && CurrentSegment != nullptr && Owner != nullptr)
        SetLane(GetNearestSegmentLane(CurrentSegment, Owner->Body.position, DRIVING_LINE_FIRST_LANE, 4));
}

AICarController *GetAIController(const Car *car)
{
    if (car == nullptr || car->Controller == nullptr) return nullptr;
    // The kind is tested before the cast because Controller can also point to controllers of other
    // kinds.
    const int kind = car->ControllerKind;
    if (kind != CONTROLLER_KIND_DRAG && kind != CONTROLLER_KIND_RACE_CAR && kind != CONTROLLER_KIND_TRAFFIC)
        return nullptr;
    return static_cast<AICarController *>(car->Controller);
}

bool AICarController::GetNearbyGap(Car *other, int line, float *gap, float *lateral)
{
    const NearbyCar *entry = DrivingInfo.GetEntryOf(other);
    // On false neither output is written, so the caller must test the result. Once FinishStep has
    // emptied the nearby table there is no entry to answer from.
    if (entry == nullptr || DrivingInfo.GetOwnEntry() == nullptr) return false;
    *gap = -DrivingInfo.GetGap(*entry);
    *lateral = -DrivingInfo.GetRelativeLateral(*entry, line);
    return true;
}
