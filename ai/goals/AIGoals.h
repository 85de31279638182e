#pragma once
// The goal kinds. Racing: win a road race (1), win a drag race (2), steer the
// human's car in a drag race (3), a rolling start (4). Pursuit: chase a car
// (5) or get away from one (6), pursue a car at an offset (9), a rolling
// roadblock (10). Traffic: a traffic car (7) and an ambient traffic car of a
// cross-traffic emitter (8). Park (11). Their junction rules and speeds are
// in RaceGoals.cpp, ChaseGoals.cpp and TrafficGoals.cpp.
#include "ai/AIPools.h"
#include "ai/goals/AIGoal.h"

// Win road race, win drag race and rolling start share the racers' junction
// rules and speed.
class AIGoalRace : public AIGoal
{
  public:
    using AIGoal::AIGoal;
    bool WantsConnection(RoadLink *link, Car *car) override;
    bool MustTakeConnection(RoadLink *link) override;
    bool RemembersDecisions(RoadLink *link) override;
    void CommandSpeed(DrivingInformation *info) override;
};

class AIGoalWinRoadRace : public AIGoalRace
{
  public:
    AIGoalWinRoadRace() : AIGoalRace(AI_GOAL_WIN_ROAD_RACE, AI_PLAN_NO_TIME_LIMIT) {}
    // The racers' candidates (ChooseRacerAction).
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;
};

class AIGoalWinDragRace : public AIGoalRace
{
  public:
    AIGoalWinDragRace() : AIGoalRace(AI_GOAL_WIN_DRAG_RACE, AI_PLAN_NO_TIME_LIMIT) {}
    // Stuck, an animation crossing ahead, a wall, a hit, a threat ahead.
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;
};

class AIGoalRollingStart : public AIGoalRace
{
  public:
    explicit AIGoalRollingStart(float startSpeed)
        : AIGoalRace(AI_GOAL_ROLLING_START, AI_PLAN_NO_TIME_LIMIT), StartSpeed(startSpeed)
    {
    }
    float GetSpeedCap(DrivingInformation *) override { return StartSpeed; }
    AIAction *ChooseAction(DrivingInformation *, int, int) override { return CreateDefaultAction(); }

    float StartSpeed;  // m/s
};

class AIGoalSteerPlayerInDragRace : public AIGoal
{
  public:
    AIGoalSteerPlayerInDragRace() : AIGoal(AI_GOAL_STEER_PLAYER_IN_DRAG_RACE, AI_PLAN_NO_TIME_LIMIT) {}
    bool WantsConnection(RoadLink *link, Car *car) override;
    bool MustTakeConnection(RoadLink *link) override;
    bool RemembersDecisions(RoadLink *link) override;
    void CommandSpeed(DrivingInformation *info) override;
    // A wall, then a racer that hit the car.
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;
};

// Chase (5) or get away from (6) a car. In the get-away mode a chasing car
// plans its route to the target at each think.
class AIGoalChaseCar : public AIGoal
{
  public:
    AIGoalChaseCar(int type, Car *target) : AIGoal(type, AI_PLAN_NO_TIME_LIMIT), Target(target) {}

    // Block "AIGoalChaseCar": the target car, then the goal's block.
    void DoSnapshot(SnapshotStream *stream) override;
    const char *GetDescription() override;
    Car *GetTargetCar() override { return Target; }
    bool WantsConnection(RoadLink *link, Car *car) override;
    bool MustTakeConnection(RoadLink *link) override;
    bool RemembersDecisions(RoadLink *link) override;
    void CommandSpeed(DrivingInformation *info) override;
    void OnThink(DrivingInformation *info) override;
    void OnRemove(DrivingInformation *info) override;
    // The racers' candidates (ChooseRacerAction).
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;

    Car *Target;
};

// The goals that keep to their road: they take only the links they must and
// drive by the pursuers' speed rule.
class AIGoalKeepingToRoad : public AIGoal
{
  public:
    using AIGoal::AIGoal;
    bool WantsConnection(RoadLink *link, Car *car) override;
    bool MustTakeConnection(RoadLink *link) override;
    bool RemembersDecisions(RoadLink *link) override;
    void CommandSpeed(DrivingInformation *info) override;
};

// Drives level with a car: Distance metres ahead of it along the road and
// SideOffset across, until the end stamp after which it drops back.
class AIGoalOffsetPursuit : public AIGoalKeepingToRoad
{
  public:
    AIGoalOffsetPursuit(Car *target, float distance, float sideOffset, float seconds);

    // Block "AIGoalOffsetPursuit": the target car, the distance and the side
    // offset, then the goal's block (the end stamp is not kept).
    void DoSnapshot(SnapshotStream *stream) override;
    const char *GetDescription() override;
    Car *GetTargetCar() override { return Target; }
    Car *GetPursuitTarget() override { return Target; }
    float GetSpeedCap(DrivingInformation *info) override;
    // The racers' recoveries and avoidance, else driving at its offset.
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;
    AIAction *CreateDefaultAction() override;
    // New target, distance, side offset and end (now + seconds).
    void Retarget(Car *target, float distance, float sideOffset, float seconds);

    Car *Target;
    float Distance;      // m along the road
    float SideOffset;    // m across
    int32_t EndStamp;    // world ticks
};

// Blocks a car from the front; made only when a snapshot holding one is read.
class AIGoalRollingRoadblock : public AIGoalKeepingToRoad
{
  public:
    AIGoalRollingRoadblock() : AIGoalKeepingToRoad(AI_GOAL_ROLLING_ROADBLOCK, AI_PLAN_NO_TIME_LIMIT) {}

    // Block "AIGoalRollingRoadblock": the target car, the lateral offset and
    // the speed margin, then the goal's block.
    void DoSnapshot(SnapshotStream *stream) override;
    const char *GetDescription() override;
    Car *GetTargetCar() override { return Target; }
    Car *GetPursuitTarget() override { return Target; }
    AIAction *CreateDefaultAction() override;

    Car *Target = nullptr;
    float LateralOffset = 0.0f;  // m
    float SpeedMargin = 0.0f;    // m/s, handed to its action
};

// A traffic car (7), or an ambient one bound to a cross-traffic emitter (8).
class AIGoalTraffic : public AIGoal
{
  public:
    explicit AIGoalTraffic(int type) : AIGoal(type, AI_PLAN_NO_TIME_LIMIT) {}
    bool WantsConnection(RoadLink *link, Car *car) override;
    bool MustTakeConnection(RoadLink *link) override;
    bool RemembersDecisions(RoadLink *link) override;
    void CommandSpeed(DrivingInformation *info) override;
    // The intersection ahead, then a car close ahead in the lane.
    AIAction *ChooseAction(DrivingInformation *info, int currentType, int currentPriority) override;
};

class AIGoalPark : public AIGoalKeepingToRoad
{
  public:
    AIGoalPark() : AIGoalKeepingToRoad(AI_GOAL_PARK, AI_PLAN_NO_TIME_LIMIT) {}
    // Lanes; free routes for a human's car outside drag races.
    int GetRouteMode(Car *car) override;
};

// The size of a slot of "AIGoalSlotPool": the largest goal kind, so that
// every goal fits any slot.
static constexpr int AI_GOAL_SLOT_SIZE =
    LargestSlotSize({sizeof(AIGoalWinRoadRace), sizeof(AIGoalWinDragRace), sizeof(AIGoalRollingStart),
                     sizeof(AIGoalSteerPlayerInDragRace), sizeof(AIGoalChaseCar), sizeof(AIGoalOffsetPursuit),
                     sizeof(AIGoalRollingRoadblock), sizeof(AIGoalTraffic), sizeof(AIGoalPark)});
